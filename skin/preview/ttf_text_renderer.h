// A text renderer for the preview tool: real glyphs from a TrueType collection (stb_truetype),
// so that a rendered layout shows its Chinese captions roughly as the installer's GDI text does.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <stb/stb_truetype.h>

#include "kit/core/text.h"

namespace skin_preview {

class TtfTextRenderer : public DuiLib::ITextRenderer {
 public:
  // Loads face `faceIndex` of the font file; false when the file cannot be read or parsed.
  bool Load(const std::string& path, int faceIndex = 0);

  DuiLib::FontMetrics GetMetrics(const DuiLib::FontSpec& font) override;
  int MeasureRun(const DuiLib::FontSpec& font, const wchar_t* text, size_t len) override;
  void DrawRun(DuiLib::CCanvas& canvas, const DuiLib::FontSpec& font, const wchar_t* text,
               size_t len, int x, int top, uint32_t argb) override;

 private:
  struct Glyph {
    int width = 0, height = 0, xoff = 0, yoff = 0;  // bitmap and its offset from the pen on the baseline
    std::vector<uint8_t> coverage;
  };
  using GlyphKey = std::tuple<int, int, bool>;  // code point, pixel size, bold

  // Pixels per font unit for a character height of `size` pixels (GDI's negative lfHeight).
  float Scale(int size) const;
  // Advance in pixels, fractional; bold adds the one pixel the emboldening widens a glyph by.
  float Advance(int codePoint, int size, bool bold) const;
  const Glyph& GlyphFor(int codePoint, int size, bool bold);

  std::vector<unsigned char> data_;
  stbtt_fontinfo font_{};
  std::map<GlyphKey, Glyph> glyphs_;
};

}  // namespace skin_preview
