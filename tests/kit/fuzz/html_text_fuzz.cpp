/*
 * Parses arbitrary markup and checks the runs: no link index below -1, no empty text run, and no
 * more characters of text than the input had.
 */
#include <cstddef>
#include <cstdint>

#include "kit/core/html_text.h"
#include "tests/kit/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = FuzzText(data, size);
  size_t characters = 0;
  for (const DuiLib::HtmlRun& run : DuiLib::ParseHtmlText(text)) {
    FUZZ_CHECK(run.linkIndex >= -1);
    if (run.kind == DuiLib::HtmlRun::kText) {
      FUZZ_CHECK(!run.text.empty());
      characters += run.text.size();
    }
  }
  FUZZ_CHECK(characters <= text.size());
  return 0;
}
