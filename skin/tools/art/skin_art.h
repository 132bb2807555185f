// The catalogue of the skin's PNG images and their rendering, shared by the generator program
// and by the test that keeps the committed images equal to what the generator draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "art/text.h"

namespace quor::art {

struct SkinImage {
  std::string name;
  int width = 0;
  int height = 0;
};

// Every image of the skin archive, in a fixed order.
const std::vector<SkinImage>& skinImages();

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // straight alpha, row-major
  bool opaque() const;
};

// Draws the named image of the catalogue; an unknown name gives an empty result.
Pixels renderSkinImage(const std::string& name, const Font& captionFont);

// PNG bytes: RGB when every pixel is opaque, RGBA otherwise. The same pixels always give the
// same bytes.
std::vector<uint8_t> encodePng(const Pixels& pixels);

}  // namespace quor::art
