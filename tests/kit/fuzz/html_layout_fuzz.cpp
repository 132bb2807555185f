// Html-style text from bytes, laid out and drawn with the stand-in renderer: wrapped at a few
// widths, on one line, and aligned every way.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit/core/canvas.h"
#include "kit/core/html_text.h"
#include "kit/core/text.h"
#include "tests/kit/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<DuiLib::HtmlRun> runs = DuiLib::ParseHtmlText(FuzzText(data, size));
  DuiLib::CStandInTextRenderer renderer;
  DuiLib::HtmlStyle style;
  // Only font 0 exists. Markup such as "{f 5}" gets null, which the layout has to cope with. The
  // font is static so that the returned pointer outlives the call.
  style.fontAt = [](int index) -> const DuiLib::FontSpec* {
    static const DuiLib::FontSpec font;
    return index == 0 ? &font : nullptr;
  };
  // No image is ever found, so image runs are laid out without a bitmap.
  style.imageAt = [](const std::wstring&) -> const DuiLib::Bitmap* { return nullptr; };
  std::vector<uint32_t> pixels(80 * 40);
  const unsigned styles[] = {
      DuiLib::kTextLeft | DuiLib::kTextTop | DuiLib::kTextWordBreak,
      DuiLib::kTextCenter | DuiLib::kTextVCenter | DuiLib::kTextWordBreak,
      DuiLib::kTextRight | DuiLib::kTextBottom | DuiLib::kTextSingleLine,
  };
  for (int width : {0, 1, 37, 80, 4000}) {
    for (unsigned textStyle : styles) {
      DuiLib::CCanvas canvas(pixels.data(), 80, 40, 80);
      // The left edge lies outside the canvas. Width 0 gives a right edge of -3 and so an empty
      // rectangle, while 4000 reaches far beyond the 80 pixels and depends on clipping.
      const DuiLib::UiRect rect{-3, 2, width - 3, 38};
      const DuiLib::HtmlLayout layout = DuiLib::LayoutHtmlText(renderer, runs, style, rect, textStyle, &canvas);
      // The two lists are parallel: each rectangle needs the index of its link.
      FUZZ_CHECK(layout.linkRects.size() == layout.linkIndexOfRect.size());
      FUZZ_CHECK(layout.size.cx >= 0 && layout.size.cy >= 0);
    }
  }
  return 0;
}
