/*
 * Feeds arbitrary text to the attribute list parser and checks each pair: the name is not empty
 * and holds no '=' or space, the value no quote. The number and colour parsers only have to
 * return.
 */
#include <cstddef>
#include <cstdint>

#include "kit/core/values.h"
#include "tests/kit/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = FuzzText(data, size);
  for (const auto& item : DuiLib::ParseAttributeList(text)) {
    FUZZ_CHECK(!item.first.empty());
    FUZZ_CHECK(item.first.find_first_of(L"= ") == std::wstring::npos);
    FUZZ_CHECK(item.second.find(L'"') == std::wstring::npos);
  }
  // The other value syntaxes read the same kind of text.
  int numbers[4];
  DuiLib::ParseIntList(text, numbers, 4);
  DuiLib::ParseColor(text, true);
  DuiLib::ParseInt(text);
  return 0;
}
