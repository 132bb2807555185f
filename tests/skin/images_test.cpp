// The skin's PNG images: the committed files are the complete set, decode to the sizes and cell
// layouts the layouts slice them by, carry the colours and transparency the windows rely on,
// and are exactly what the artwork generator draws today.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "art/skin_art.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

const std::filesystem::path kImagesDir = std::filesystem::path(QUOR_SKIN_SOURCE_DIR) / "images";

// How the ground of an image must look where it is not painted.
enum class Ground {
  Opaque,       // every pixel opaque
  ClearCorner,  // the top-left pixel of every cell fully transparent
  Any,
};

struct Expected {
  const char* name;
  int width, height;
  int cells;  // equal cells side by side
  Ground ground;
};

const Expected kImages[] = {
    {"btn_ikonw.png", 640, 44, 4, Ground::ClearCorner},
    {"btn_common_button1.png", 388, 28, 4, Ground::ClearCorner},
    {"btn.install.detail.png", 368, 15, 4, Ground::Opaque},
    {"btn.install.quick.png", 368, 15, 4, Ground::Opaque},
    // The English words of the two above, in the language's folder.
    {"en/btn.install.detail.png", 368, 15, 4, Ground::Opaque},
    {"en/btn.install.quick.png", 368, 15, 4, Ground::Opaque},
    {"min.png", 28, 28, 1, Ground::ClearCorner},
    {"min_hover.png", 28, 28, 1, Ground::ClearCorner},
    {"close.png", 28, 28, 1, Ground::ClearCorner},
    {"close_hover.png", 28, 28, 1, Ground::ClearCorner},
    {"radio_noselected.png", 16, 16, 1, Ground::ClearCorner},
    {"radio_selected.png", 16, 16, 1, Ground::ClearCorner},
    {"noselected.png", 16, 16, 1, Ground::ClearCorner},
    {"selected.png", 16, 16, 1, Ground::ClearCorner},
    {"bg_search.png", 760, 28, 4, Ground::Any},
    {"input.png", 40, 30, 1, Ground::Any},
    {"progress.inst.bg.png", 406, 9, 1, Ground::Any},
    {"progress.inst.fg.png", 9, 9, 1, Ground::Any},
    {"vscrollbar.bg.png", 10, 40, 1, Ground::ClearCorner},
    {"vscrollbar.fg.normal.png", 10, 40, 1, Ground::ClearCorner},
    {"vscrollbar.fg.hover.png", 10, 40, 1, Ground::ClearCorner},
    {"vscrollbar.fg.pushed.png", 10, 40, 1, Ground::ClearCorner},
    {"install_bg@2x.png", 264, 600, 1, Ground::Opaque},
    {"logo_72.png", 72, 72, 1, Ground::ClearCorner},
    {"brand@2x.png", 100, 24, 1, Ground::ClearCorner},
    {"imagelist.checkbox.png", 64, 16, 4, Ground::ClearCorner},
    {"install_bg.png", 132, 300, 1, Ground::Opaque},
    {"install_bg@3x.png", 396, 900, 1, Ground::Opaque},
    {"noselected@2x.png", 32, 32, 1, Ground::ClearCorner},
    {"radio_hover.png", 16, 16, 1, Ground::ClearCorner},
    {"radio_hover@2x.png", 32, 32, 1, Ground::ClearCorner},
    {"radio_noselected@2x.png", 32, 32, 1, Ground::ClearCorner},
    {"radio_selected@2x.png", 32, 32, 1, Ground::ClearCorner},
    {"select@2x.png", 32, 32, 1, Ground::ClearCorner},
    {"selected_hover.png", 16, 16, 1, Ground::ClearCorner},
    {"selected_hover@2x.png", 32, 32, 1, Ground::ClearCorner},
    {"tip.sep.png", 200, 1, 1, Ground::Any},
    {"btn_close.png", 76, 19, 4, Ground::ClearCorner},
};

struct Image {
  int width = 0, height = 0, channels = 0;
  std::vector<uint8_t> rgba;

  const uint8_t* at(int x, int y) const {
    return &rgba[(static_cast<size_t>(y) * width + x) * 4];
  }
  int alpha(int x, int y) const { return at(x, y)[3]; }
  bool sameRows(int a, int b) const {
    return std::equal(at(0, a), at(0, a) + width * 4, at(0, b));
  }
  bool sameColumns(int a, int b) const {
    for (int y = 0; y < height; ++y)
      if (!std::equal(at(a, y), at(a, y) + 4, at(b, y))) return false;
    return true;
  }
};

std::optional<Image> load(const std::string& name) {
  Image image;
  const std::string path = (kImagesDir / name).string();
  uint8_t* data = stbi_load(path.c_str(), &image.width, &image.height, &image.channels, 4);
  if (!data) return std::nullopt;
  image.rgba.assign(data, data + static_cast<size_t>(image.width) * image.height * 4);
  stbi_image_free(data);
  return image;
}

Image loadOrFail(const std::string& name) {
  std::optional<Image> image = load(name);
  if (!image) ADD_FAILURE() << name << " does not decode";
  return image.value_or(Image{});
}

// Each image of the table with its 2x copy: twice the size, the same cells and ground.
std::vector<Expected> WithTwoTimesCopies() {
  static std::vector<std::string> names;  // owns the copies' names for the table's pointers
  std::vector<Expected> all(std::begin(kImages), std::end(kImages));
  names.clear();
  names.reserve(std::size(kImages));
  for (const Expected& e : kImages) names.push_back(quor::art::twoTimesName(e.name));
  for (size_t i = 0; i < std::size(kImages); ++i) {
    const Expected& e = kImages[i];
    all.push_back({names[i].c_str(), e.width * 2, e.height * 2, e.cells, e.ground});
  }
  return all;
}

TEST(SkinImages, FolderHoldsExactlyTheListedImagesAndTheir2xCopies) {
  std::set<std::string> expected, present, generated;
  for (const Expected& e : WithTwoTimesCopies()) expected.insert(e.name);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kImagesDir))
    if (!entry.is_directory()) present.insert(entry.path().lexically_relative(kImagesDir).generic_string());
  for (const quor::art::SkinImage& image : quor::art::skinImages()) generated.insert(image.name);
  // Six designs are the 2x copies of others (noselected@2x.png of noselected.png, ...).
  EXPECT_EQ(expected.size(), 70u);
  EXPECT_EQ(present, expected);
  EXPECT_EQ(generated, expected);
}

TEST(SkinImages, EachDecodesToItsSizeWithItsGround) {
  for (const Expected& e : WithTwoTimesCopies()) {
    SCOPED_TRACE(e.name);
    std::optional<Image> image = load(e.name);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, e.width);
    EXPECT_EQ(image->height, e.height);
    if (image->width != e.width || image->height != e.height) continue;
    const int cellWidth = e.width / e.cells;
    bool opaque = true;
    for (size_t i = 3; i < image->rgba.size(); i += 4) opaque = opaque && image->rgba[i] == 255;
    switch (e.ground) {
      case Ground::Opaque:
        EXPECT_TRUE(opaque);
        break;
      case Ground::ClearCorner:
        EXPECT_EQ(image->channels, 4);
        for (int cell = 0; cell < e.cells; ++cell)
          EXPECT_EQ(image->alpha(cell * cellWidth, 0), 0) << "cell " << cell;
        break;
      case Ground::Any:
        break;
    }
  }
}

// Centre pixels that the windows' look depends on: the large buttons' states, the selected
// radio mark, the selected check box's frame and the progress bar's fill.
TEST(SkinImages, KeyColoursMatch) {
  struct Probe {
    const char* name;
    int x, y;
    uint32_t rgb;
  };
  const Probe probes[] = {
      {"btn_ikonw.png", 80, 22, 0x4190E4},  {"btn_ikonw.png", 240, 22, 0x4190E4},
      {"btn_ikonw.png", 400, 22, 0x2174CB}, {"btn_ikonw.png", 560, 22, 0xDDDDDD},
      {"radio_selected.png", 8, 8, 0x1966FE}, {"selected.png", 1, 8, 0x1966FE},
      {"progress.inst.fg.png", 4, 4, 0x4897F9},
  };
  for (const Probe& p : probes) {
    // The 2x copy shows the same colour at the same place of the design.
    for (int scale : {1, 2}) {
      const std::string name = scale == 1 ? p.name : quor::art::twoTimesName(p.name);
      SCOPED_TRACE(name + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
      Image image = loadOrFail(name);
      if (image.rgba.empty()) continue;
      const uint8_t* px = image.at(p.x * scale, p.y * scale);
      const int want[] = {static_cast<int>(p.rgb >> 16), static_cast<int>((p.rgb >> 8) & 0xFF),
                          static_cast<int>(p.rgb & 0xFF)};
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(px[c], want[c], 2) << "channel " << c;
      EXPECT_EQ(px[3], 255);
    }
  }
}

TEST(SkinImages, BlueButtonCornersAreRoundedAndSemiTransparent) {
  Image image = loadOrFail("btn_ikonw.png");
  ASSERT_EQ(image.width, 640);
  for (int cell = 0; cell < 4; ++cell) {
    SCOPED_TRACE("cell " + std::to_string(cell));
    const int left = cell * 160, right = left + 159;
    for (int x : {left, right})
      for (int y : {0, 43}) EXPECT_EQ(image.alpha(x, y), 0);
    // Along the rounded edge of the top-left corner coverage falls off smoothly.
    const int edge = image.alpha(left + 1, 0);
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 255);
    EXPECT_EQ(image.alpha(left + 80, 22), 255);
  }
}

// The images that are sliced keep a uniform middle: the scroll bar's rows between its 4-pixel
// caps are repeated, the progress fill's columns between its 2-pixel ends are stretched.
TEST(SkinImages, SlicedMiddlesAreUniform) {
  for (const char* name : {"vscrollbar.bg.png", "vscrollbar.fg.normal.png",
                           "vscrollbar.fg.hover.png", "vscrollbar.fg.pushed.png"}) {
    SCOPED_TRACE(name);
    Image image = loadOrFail(name);
    if (image.height != 40) continue;
    for (int y = 5; y < 36; ++y) EXPECT_TRUE(image.sameRows(4, y)) << "row " << y;
    EXPECT_FALSE(image.sameRows(4, 0)) << "the cap is not rounded";
  }
  Image fill = loadOrFail("progress.inst.fg.png");
  ASSERT_EQ(fill.width, 9);
  for (int x = 3; x < 7; ++x) EXPECT_TRUE(fill.sameColumns(2, x)) << "column " << x;
}

TEST(SkinImages, ScrollThumbGetsMoreOpaqueByState) {
  const int normal = loadOrFail("vscrollbar.fg.normal.png").alpha(5, 20);
  const int hover = loadOrFail("vscrollbar.fg.hover.png").alpha(5, 20);
  const int pushed = loadOrFail("vscrollbar.fg.pushed.png").alpha(5, 20);
  EXPECT_GT(normal, 0);
  EXPECT_LT(normal, hover);
  EXPECT_LT(hover, pushed);
  EXPECT_LT(pushed, 255);
}

// The committed files are the generator's output: a change to the artwork code without
// regenerating (cmake --build <dir> --target skin_images) fails here, and so does a hand edit.
TEST(SkinImages, CommittedFilesEqualAFreshRendering) {
  std::optional<quor::art::Font> font = quor::art::Font::load(quor::art::kCaptionFontPath);
  ASSERT_TRUE(font.has_value()) << "the caption font " << quor::art::kCaptionFontPath
                                << " is missing (package fonts-wqy-microhei)";
  for (const quor::art::SkinImage& entry : quor::art::skinImages()) {
    SCOPED_TRACE(entry.name);
    quor::art::Pixels fresh = quor::art::renderSkinImage(entry.name, *font);
    Image committed = loadOrFail(entry.name);
    ASSERT_EQ(committed.width, fresh.width);
    ASSERT_EQ(committed.height, fresh.height);
    size_t differing = 0;
    for (size_t i = 0; i < fresh.rgba.size(); i += 4)
      if (!std::equal(&fresh.rgba[i], &fresh.rgba[i] + 4, &committed.rgba[i])) ++differing;
    EXPECT_EQ(differing, 0u) << "pixels differ from the generator's drawing";
    EXPECT_EQ(committed.channels, fresh.opaque() ? 3 : 4);
  }
}

}  // namespace
