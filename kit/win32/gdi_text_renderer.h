// Text with GDI: fonts in the face "微软雅黑" (or a stand-in face with Chinese glyphs where it is
// missing), rendered as grey-scale coverage and blended onto the kit's canvas, so text also
// works on windows with per-pixel alpha.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "kit/core/text.h"
#include "kit/win32/gdi_handles.h"

namespace DuiLib {

// The face every kit font is created with, chosen once per process: "微软雅黑" when it is
// installed, else an installed face with Chinese glyphs.
const std::wstring& KitFontFace();

// Renders every character of the texts once in its font, with a renderer of its own: the system
// keeps the fonts it made and the glyphs it rendered, which a window's first paint of these
// texts then finds ready. For a worker.
void WarmUpGlyphs(const std::vector<ShownText>& texts);

// A font's description, as a map key.
using FontKey = std::tuple<std::wstring, int, bool, bool, bool>;

// Not thread-safe: each paint manager owns one, used on its window's thread.
class CGdiTextRenderer : public ITextRenderer {
 public:
  CGdiTextRenderer();

  FontMetrics GetMetrics(const FontSpec& font) override;
  int MeasureRun(const FontSpec& font, const wchar_t* text, size_t len) override;
  void DrawRun(CCanvas& canvas, const FontSpec& font, const wchar_t* text, size_t len, int x,
               int top, uint32_t argb) override;

  // The GDI font for a font description (owned by the renderer), e.g. for a real edit field.
  HFONT GetFont(const FontSpec& font);
  // Drops every font made so far (a new display scale needs other sizes).
  void ClearFonts() { fonts_.clear(); }

 private:
  struct CachedFont {
    UniqueFont font;
    TEXTMETRICW metrics = {};
  };
  CachedFont& Lookup(const FontSpec& font);

  std::map<FontKey, CachedFont> fonts_;
  DibSection measure_;  // a 1 x 1 section the fonts are measured in
  DibSection scratch_;  // glyphs are rendered white on black here
};

}  // namespace DuiLib
