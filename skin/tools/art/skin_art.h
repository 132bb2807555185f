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
  int width = 0;   // in pixels
  int height = 0;
  int scale = 1;   // pixels per design unit: 2 for the 2x copy of another image
};

// The name of the 2x copy of an image: "@2x" before the extension ("close.png" ->
// "close@2x.png"). The UI kit looks for it under the same rule.
std::string twoTimesName(const std::string& name);

// Every image of the skin archive: the designs in a fixed order, then the 2x copy of each that
// the designs do not already hold (install_bg@2x.png is the 2x copy of install_bg.png).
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
