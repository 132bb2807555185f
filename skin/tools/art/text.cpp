/*
 * Loads a font through stb_truetype, measures text and draws it onto a Canvas. Font::advance and
 * Font::draw walk the text alike, adding each code point's advance and the kerning to the next, so
 * a measured width matches the pen's travel. For each glyph, draw has rasterize build a coverage
 * mask at the canvas's real pixel size and passes it to blendMask for clipping and colouring. Text
 * is handled one code point at a time, with no shaping or line breaks.
 */
#include "art/text.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace quor::art {

// `info` points into `bytes`, so the bytes must live as long as it does and must not change after
// stbtt_InitFont.
struct Font::Data {
  std::vector<unsigned char> bytes;
  stbtt_fontinfo info{};
};

std::optional<Font> Font::load(const std::string& path, int index) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  auto data = std::make_shared<Data>();
  data->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // `index` selects a font within a collection file; a negative offset means there is none at that
  // index.
  int offset = stbtt_GetFontOffsetForIndex(data->bytes.data(), index);
  if (offset < 0 || !stbtt_InitFont(&data->info, data->bytes.data(), offset)) return std::nullopt;
  return Font(std::move(data));
}

float Font::scale(float emPx) const {
  return stbtt_ScaleForMappingEmToPixels(&data_->info, emPx);
}

float Font::ascent(float emPx) const {
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&data_->info, &ascent, &descent, &gap);
  return ascent * scale(emPx);
}

float Font::advance(const std::u32string& text, float emPx) const {
  float total = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&data_->info, static_cast<int>(text[i]), &advance, &bearing);
    // Sums in font units and scales once at the end. Kerning belongs to a pair, so the last
    // character adds none.
    total += advance;
    if (i + 1 < text.size())
      total += stbtt_GetCodepointKernAdvance(&data_->info, static_cast<int>(text[i]),
                                             static_cast<int>(text[i + 1]));
  }
  return total * scale(emPx);
}

namespace {

// A glyph's coverage, positioned relative to the pen on the baseline.
struct GlyphMask {
  // y runs downwards, so `top` is negative for a glyph that rises above the baseline.
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> coverage;
};

// Rasterises a glyph with the pen `shift` pixels right of a pixel boundary. A bold stroke is
// the union of copies of the glyph shifted right by up to `embolden` pixels.
GlyphMask rasterize(const stbtt_fontinfo* info, int cp, float scale, float shift, float embolden) {
  struct Copy {
    float shift;
    int left, top, right, bottom;
  };
  // Spaces the copies at most half a pixel apart: an embolden of 0.6 gives 3 copies, at 0, 0.3 and
  // 0.6.
  const int count = embolden > 0 ? 1 + static_cast<int>(std::ceil(embolden * 2)) : 1;
  std::vector<Copy> copies;
  GlyphMask mask;
  int right = 0, bottom = 0;
  for (int i = 0; i < count; ++i) {
    float offset = shift + (count > 1 ? embolden * i / (count - 1) : 0.0f);
    // Only the fraction goes to the rasteriser; the whole pixels move the box instead. An offset
    // of 1.3 becomes a shift of 0.3 and a box one pixel further right.
    float whole = std::floor(offset);
    Copy copy{offset - whole, 0, 0, 0, 0};
    stbtt_GetCodepointBitmapBoxSubpixel(info, cp, scale, scale, copy.shift, 0, &copy.left,
                                        &copy.top, &copy.right, &copy.bottom);
    // The mask returned here has no coverage, which draw takes as nothing to composite.
    if (copy.right <= copy.left || copy.bottom <= copy.top) return mask;  // blank glyph
    copy.left += static_cast<int>(whole);
    copy.right += static_cast<int>(whole);
    // Seeds the union from the first copy; starting from zeros would stretch the box to the pen
    // position.
    if (i == 0) {
      mask.left = copy.left, mask.top = copy.top, right = copy.right, bottom = copy.bottom;
    }
    mask.left = std::min(mask.left, copy.left);
    mask.top = std::min(mask.top, copy.top);
    right = std::max(right, copy.right);
    bottom = std::max(bottom, copy.bottom);
    copies.push_back(copy);
  }
  mask.width = right - mask.left;
  mask.height = bottom - mask.top;
  mask.coverage.assign(static_cast<size_t>(mask.width) * mask.height, 0);
  for (const Copy& copy : copies) {
    int w = copy.right - copy.left, h = copy.bottom - copy.top;
    std::vector<uint8_t> glyph(static_cast<size_t>(w) * h, 0);
    stbtt_MakeCodepointBitmapSubpixel(info, glyph.data(), w, h, w, scale, scale, copy.shift, 0,
                                      cp);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Moves the pixel from the copy's own box into the union box.
        size_t at = static_cast<size_t>(y + copy.top - mask.top) * mask.width +
                    (x + copy.left - mask.left);
        // The maximum, not the sum, keeps overlapping copies within 255 and leaves soft edges from
        // building up.
        mask.coverage[at] = std::max(mask.coverage[at], glyph[static_cast<size_t>(y) * w + x]);
      }
    }
  }
  return mask;
}

}  // namespace

void Font::draw(Canvas& canvas, const std::u32string& text, float x, int baseline, float emPx,
                const Paint& paint, float embolden) const {
  const stbtt_fontinfo* info = &data_->info;
  // Glyphs are rasterised at the canvas's own pixel size, not enlarged.
  const int pixelsPerUnit = canvas.scale();
  const float s = scale(emPx * pixelsPerUnit);
  const int baselinePx = baseline * pixelsPerUnit;
  float pen = x * pixelsPerUnit;
  for (size_t i = 0; i < text.size(); ++i) {
    const int cp = static_cast<int>(text[i]);
    // Splits the pen so glyphs keep their subpixel position: at 10.3 the glyph is rasterised with
    // a shift of 0.3 and placed from pixel 10.
    const float penFloor = std::floor(pen);
    GlyphMask mask = rasterize(info, cp, s, pen - penFloor, embolden * pixelsPerUnit);
    if (!mask.coverage.empty())
      canvas.blendMask(mask.coverage, mask.width, mask.height,
                       static_cast<int>(penFloor) + mask.left, baselinePx + mask.top, paint);
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(info, cp, &advance, &bearing);
    // Runs for blank glyphs too, so spaces still take up room. Emboldening does not widen the
    // step.
    pen += advance * s;
    if (i + 1 < text.size())
      pen += stbtt_GetCodepointKernAdvance(info, cp, static_cast<int>(text[i + 1])) * s;
  }
}

}  // namespace quor::art
