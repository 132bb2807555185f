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

struct Font::Data {
  std::vector<unsigned char> bytes;
  stbtt_fontinfo info{};
};

std::optional<Font> Font::load(const std::string& path, int index) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  auto data = std::make_shared<Data>();
  data->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
    total += advance;
    if (i + 1 < text.size())
      total += stbtt_GetCodepointKernAdvance(&data_->info, static_cast<int>(text[i]),
                                             static_cast<int>(text[i + 1]));
  }
  return total * scale(emPx);
}

void Font::draw(Canvas& canvas, const std::u32string& text, float x, int baseline, float emPx,
                const Paint& paint, float embolden) const {
  const stbtt_fontinfo* info = &data_->info;
  float s = scale(emPx);
  float pen = x;
  for (size_t i = 0; i < text.size(); ++i) {
    int cp = static_cast<int>(text[i]);
    float penFloor = std::floor(pen);
    float shift = pen - penFloor;
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBoxSubpixel(info, cp, s, s, shift, 0, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    if (w > 0 && h > 0) {
      // A bold stroke is the union of the glyph and copies shifted right by up to `embolden`.
      int extra = static_cast<int>(std::ceil(embolden));
      int maskWidth = w + extra + 1;
      std::vector<uint8_t> mask(static_cast<size_t>(maskWidth) * h, 0);
      std::vector<uint8_t> glyph(static_cast<size_t>(w + 1) * h, 0);
      int copies = embolden > 0 ? std::max(2, static_cast<int>(std::ceil(embolden * 2)) + 1) : 1;
      for (int c = 0; c < copies; ++c) {
        float offset = copies > 1 ? embolden * c / (copies - 1) : 0;
        float sub = shift + offset;
        int whole = static_cast<int>(std::floor(sub));
        sub -= whole;
        std::fill(glyph.begin(), glyph.end(), 0);
        int gx0, gy0, gx1, gy1;
        stbtt_GetCodepointBitmapBoxSubpixel(info, cp, s, s, sub, 0, &gx0, &gy0, &gx1, &gy1);
        int gw = std::min(gx1 - gx0, w + 1), gh = std::min(gy1 - gy0, h);
        stbtt_MakeCodepointBitmapSubpixel(info, glyph.data(), gw, gh, w + 1, s, s, sub, 0, cp);
        for (int gy = 0; gy < gh; ++gy) {
          for (int gx = 0; gx < gw; ++gx) {
            int mx = gx + gx0 - x0 + whole, my = gy + gy0 - y0;
            if (mx < 0 || mx >= maskWidth || my < 0 || my >= h) continue;
            uint8_t& m = mask[static_cast<size_t>(my) * maskWidth + mx];
            m = std::max(m, glyph[static_cast<size_t>(gy) * (w + 1) + gx]);
          }
        }
      }
      canvas.blendMask(mask, maskWidth, h, static_cast<int>(penFloor) + x0, baseline + y0, paint);
    }
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(info, cp, &advance, &bearing);
    pen += advance * s;
    if (i + 1 < text.size())
      pen += stbtt_GetCodepointKernAdvance(info, cp, static_cast<int>(text[i + 1])) * s;
  }
}

}  // namespace quor::art
