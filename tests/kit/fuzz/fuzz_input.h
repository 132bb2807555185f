// Turns fuzzer bytes into the wide text the parsers take: decoded as UTF-8, so both ASCII
// markup and malformed sequences reach them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/utf8.h"
#include "kit/core/xml.h"

inline std::wstring FuzzText(const uint8_t* data, size_t size) {
  std::wstring text;
  const char* bytes = reinterpret_cast<const char*>(data);
  AppendUtf8(bytes, bytes + size, text);
  return text;
}

// Stops the run the way a sanitizer finding does, so a broken invariant counts as a finding.
#define FUZZ_CHECK(condition) \
  do {                        \
    if (!(condition)) __builtin_trap(); \
  } while (0)
