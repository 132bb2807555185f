// Decoded images: 32-bit premultiplied pixels, as every drawing operation of the kit expects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace DuiLib {

// Premultiplied 0xAARRGGBB pixels in top-down rows of `width` pixels.
struct Bitmap {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// Decodes a PNG (8-bit RGB or RGBA; other layouts stb_image can read are converted as well).
// Returns false and leaves `out` untouched when the data is not a readable image.
bool DecodePng(const uint8_t* data, size_t size, Bitmap& out);

// The size of a PNG read from its header, without decoding it. False when it is not one.
bool PngSize(const uint8_t* data, size_t size, int& width, int& height);

// Straight 0xAARRGGBB to premultiplied.
uint32_t Premultiply(uint32_t argb);

}  // namespace DuiLib
