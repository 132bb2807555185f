/*
 * Measures and draws text with stb_truetype. Load has to succeed first, because everything else
 * reads the face it parsed. Measuring and drawing both step by Advance, so a run ends where its
 * measured width says, while the bitmaps come from GlyphFor, which rasterises a glyph once and
 * keeps it.
 */
#include "skin/preview/ttf_text_renderer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "kit/core/canvas.h"

namespace skin_preview {

using DuiLib::FontMetrics;
using DuiLib::FontSpec;

bool TtfTextRenderer::Load(const std::string& path, int faceIndex) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // font_ points into this buffer instead of copying it, so data_ must stay unchanged for as long
  // as the font is used.
  data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const int offset = stbtt_GetFontOffsetForIndex(data_.data(), faceIndex);
  return offset >= 0 && stbtt_InitFont(&font_, data_.data(), offset) != 0;
}

float TtfTextRenderer::Scale(int size) const {
  // The lower bound of 1 keeps a zero or negative size from giving a zero or mirrored scale.
  return stbtt_ScaleForMappingEmToPixels(&font_, static_cast<float>(std::max(size, 1)));
}

FontMetrics TtfTextRenderer::GetMetrics(const FontSpec& font) {
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&font_, &ascent, &descent, &lineGap);
  const float scale = Scale(font.size);
  FontMetrics m;
  m.ascent = static_cast<int>(std::ceil(ascent * scale));
  // The font states its descent as a negative number, hence the sign. Rounding up leaves room for
  // partial pixels: -410 units at 16 / 2048 give 3.2 and so 4.
  m.descent = static_cast<int>(std::ceil(-descent * scale));
  m.aveCharWidth = static_cast<int>(std::lround(Advance('x', font.size, font.bold)));
  return m;
}

float TtfTextRenderer::Advance(int codePoint, int size, bool bold) const {
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&font_, codePoint, &advance, &bearing);
  return advance * Scale(size) + (bold ? 1.0f : 0.0f);
}

int TtfTextRenderer::MeasureRun(const FontSpec& font, const wchar_t* text, size_t len) {
  float width = 0;
  for (size_t i = 0; i < len; ++i) width += Advance(static_cast<int>(text[i]), font.size, font.bold);
  // Rounded once at the end so that errors do not add up: ten advances of 7.4 give 74, not 70.
  return static_cast<int>(std::lround(width));
}

// The returned reference stays valid when more glyphs are added, since map entries do not move. A
// glyph without ink, such as a space, is cached with empty coverage.
const TtfTextRenderer::Glyph& TtfTextRenderer::GlyphFor(int codePoint, int size, bool bold) {
  const GlyphKey key{codePoint, size, bold};
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;

  Glyph g;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  const float scale = Scale(size);
  stbtt_GetCodepointBitmapBox(&font_, codePoint, scale, scale, &x0, &y0, &x1, &y1);
  const int w = x1 - x0, h = y1 - y0;
  if (w > 0 && h > 0) {
    std::vector<uint8_t> plain(static_cast<size_t>(w) * h);
    stbtt_MakeCodepointBitmap(&font_, plain.data(), w, h, w, scale, scale, codePoint);
    // Bold: the glyph laid over itself one pixel to the right, as GDI's synthetic bold looks.
    g.width = bold ? w + 1 : w;
    g.height = h;
    g.coverage.assign(static_cast<size_t>(g.width) * h, 0);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint8_t c = plain[static_cast<size_t>(y) * w + x];
        uint8_t& here = g.coverage[static_cast<size_t>(y) * g.width + x];
        // Taking the maximum instead of a sum keeps overlapping coverage within a byte. The extra
        // column makes x + 1 valid at the right edge.
        here = std::max(here, c);
        if (bold) {
          uint8_t& right = g.coverage[static_cast<size_t>(y) * g.width + x + 1];
          right = std::max(right, c);
        }
      }
    }
  }
  g.xoff = x0;
  g.yoff = y0;
  return glyphs_.emplace(key, std::move(g)).first->second;
}

void TtfTextRenderer::DrawRun(DuiLib::CCanvas& canvas, const FontSpec& font, const wchar_t* text,
                              size_t len, int x, int top, uint32_t argb) {
  const int baseline = top + GetMetrics(font).ascent;
  float pen = static_cast<float>(x);
  for (size_t i = 0; i < len; ++i) {
    const int cp = static_cast<int>(text[i]);
    const Glyph& g = GlyphFor(cp, font.size, font.bold);
    if (!g.coverage.empty()) {
      // Only the drawing position is rounded; pen keeps its fraction for the next glyph.
      canvas.BlendMask(g.coverage.data(), g.width, g.height, g.width,
                       static_cast<int>(std::lround(pen)) + g.xoff, baseline + g.yoff, argb);
    }
    pen += Advance(cp, font.size, font.bold);
  }
  if (font.underline) {
    const int right = static_cast<int>(std::lround(pen));
    // One pixel high, leaving one row free below the baseline row boundary, and as wide as the
    // advances.
    canvas.FillRect(DuiLib::UiRect{x, baseline + 1, right, baseline + 2}, argb);
  }
}

}  // namespace skin_preview
