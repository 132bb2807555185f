/*
 * Parses arbitrary image descriptions and checks that the result is empty exactly when the text
 * is.
 */
#include <cstddef>
#include <cstdint>

#include "kit/core/image_desc.h"
#include "tests/kit/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = FuzzText(data, size);
  const auto items = DuiLib::ParseImageDescription(text, L"{LANG}", L"{SKIN}x");
  FUZZ_CHECK(items.empty() == text.empty());
  return 0;
}
