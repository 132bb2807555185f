// Fonts and text: measuring, wrapping, drawing plain text, and laying out html-style text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/core/bitmap.h"
#include "kit/core/html_text.h"
#include "kit/core/ui_types.h"

namespace DuiLib {

class CCanvas;

struct FontMetrics {
  int ascent = 0, descent = 0;
  int aveCharWidth = 0;  // tab stops are 8 of these; 0: the width of "x" is used instead
  int Height() const { return ascent + descent; }
};

// Turns font specs into metrics and pixels. The Win32 host implements it with GDI; tests and
// tools use CStandInTextRenderer.
class ITextRenderer {
 public:
  virtual ~ITextRenderer() = default;
  virtual FontMetrics GetMetrics(const FontSpec& font) = 0;
  // Advance width of a run that holds no tabs and no line breaks.
  virtual int MeasureRun(const FontSpec& font, const wchar_t* text, size_t len) = 0;
  // Draws one line with its top-left at x,top.
  virtual void DrawRun(CCanvas& canvas, const FontSpec& font, const wchar_t* text, size_t len,
                       int x, int top, uint32_t argb) = 0;
};

// Deterministic metrics: ascent = size*4/5 rounded, descent = size - ascent + 2, advance size/2
// for code points below U+2E80 and size from there on. Each visible glyph is drawn as a box of
// full coverage inset by 1 pixel from its cell, so tests can find text by its pixels.
class CStandInTextRenderer : public ITextRenderer {
 public:
  FontMetrics GetMetrics(const FontSpec& font) override;
  int MeasureRun(const FontSpec& font, const wchar_t* text, size_t len) override;
  void DrawRun(CCanvas& canvas, const FontSpec& font, const wchar_t* text, size_t len, int x,
               int top, uint32_t argb) override;
};

// Characters from U+2E80 on (CJK and the scripts after it) may break a line anywhere.
bool IsBreakAnywhere(uint32_t codePoint);

// One line of wrapped text: [start, start+length) of the text, without its line break and
// without the blanks at which it was wrapped; width with tabs expanded.
struct TextLine {
  size_t start = 0, length = 0;
  int width = 0;
};

// Splits at CR LF, LF and lone CR; with `wrap` and width > 0 also wraps at `width` where the
// Unicode line-breaking algorithm allows it (line_break.h): CJK between characters but never
// before closing or after opening punctuation, other text at blanks and hyphens, and a word
// longer than a line at the character that no longer fits. An empty text is one empty line; a final line break adds no line.
std::vector<TextLine> WrapText(ITextRenderer& r, const FontSpec& f, const std::wstring& text,
                               int width, bool wrap);

// Width of a line with tab stops every 8 average character widths from the line's start.
int MeasureLine(ITextRenderer& r, const FontSpec& f, const wchar_t* text, size_t len);

// Size of the text as DrawPlainText would lay it out in a rectangle `width` wide. With
// kTextSingleLine the text is one line and its line breaks are not drawn; otherwise it is split
// at line breaks and, with kTextWordBreak, wrapped.
UiSize MeasureText(ITextRenderer& r, const FontSpec& f, const std::wstring& text, int width,
                   unsigned style);

// Draws plain text inside `rect` (clipped to it) with the alignment bits of `style`. Text is
// opaque: the alpha byte of `argb` is not used. kTextEndEllipsis ends a line that is too wide
// with "...".
void DrawPlainText(CCanvas& c, ITextRenderer& r, const FontSpec& f, const std::wstring& text,
                   const UiRect& rect, uint32_t argb, unsigned style);

// Html-style text: measured first, then placed as a whole. Each line is moved by the horizontal
// alignment; the vertical alignment moves the whole block.
struct HtmlStyle {
  FontSpec defaultFont;
  std::function<const FontSpec*(int index)> fontAt;              // {f N}; may return null
  std::function<const Bitmap*(const std::wstring& file)> imageAt;  // {i ...}; may return null
  uint32_t textColor = 0xFF000000, linkColor = 0xFF0000FF, linkHoverColor = 0xFFD3215F;
  uint32_t selectedBkColor = 0xFFBAE4FF;  // background of {s} text
  int hoverLink = -1;                     // drawn in linkHoverColor and underlined
};

// Rectangles of the links as placed (cut to the layout rectangle): a link broken over lines has
// one rectangle per line. Every link is recorded; a control that keeps only a few clickable
// filters by linkIndexOfRect. `size` is the size of the laid-out block.
struct HtmlLayout {
  std::vector<UiRect> linkRects;
  std::vector<int> linkIndexOfRect;
  UiSize size;
};

// Lays out (and, with drawInto, draws) html runs in `rect`. Wraps at the rectangle's width
// unless `style` has kTextSingleLine or lacks kTextWordBreak; in single-line mode explicit line
// breaks and paragraphs are ignored.
HtmlLayout LayoutHtmlText(ITextRenderer& r, const std::vector<HtmlRun>& runs, const HtmlStyle& s,
                          const UiRect& rect, unsigned style, CCanvas* drawInto);

}  // namespace DuiLib
