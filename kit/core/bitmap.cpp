/*
 * Decodes PNG data from memory with stb_image and turns it into premultiplied pixels. The
 * implementation of stb_image is compiled here, so no other source file of the program may define
 * STB_IMAGE_IMPLEMENTATION as well.
 */
#include "kit/core/bitmap.h"

#include <climits>
#include <memory>
#include <utility>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace DuiLib {

namespace {

// Rounded division by 255 without dividing. For c = 200 and a = 128, t is 25728 and the result 100
// (exactly 100.39).
uint32_t MulDiv255(uint32_t c, uint32_t a) {
  uint32_t t = c * a + 128;
  return (t + (t >> 8)) >> 8;
}

struct StbiFree {
  void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

}  // namespace

uint32_t Premultiply(uint32_t argb) {
  uint32_t a = argb >> 24;
  if (a == 255) return argb;
  if (a == 0) return 0;
  uint32_t r = MulDiv255((argb >> 16) & 0xFF, a);
  uint32_t g = MulDiv255((argb >> 8) & 0xFF, a);
  uint32_t b = MulDiv255(argb & 0xFF, a);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

bool DecodePng(const uint8_t* data, size_t size, Bitmap& out) {
  // stb_image takes the length as an int; a larger size would be cut by the cast.
  if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) return false;
  int w = 0, h = 0, channels = 0;
  std::unique_ptr<stbi_uc, StbiFree> rgba(
      stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4));
  if (!rgba || w <= 0 || h <= 0) return false;

  Bitmap bmp;
  bmp.width = w;
  bmp.height = h;
  bmp.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  const stbi_uc* p = rgba.get();
  for (uint32_t& px : bmp.pixels) {
    // stb_image delivers the bytes as R, G, B, A.
    uint32_t straight = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    px = Premultiply(straight);
    p += 4;
  }
  out = std::move(bmp);
  return true;
}

bool PngSize(const uint8_t* data, size_t size, int& width, int& height) {
  if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) return false;
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels) || w <= 0 || h <= 0) return false;
  width = w;
  height = h;
  return true;
}

}  // namespace DuiLib
