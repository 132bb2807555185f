// skin_gen_images: draws every PNG image of the installer's skin into a folder.
//
//   skin_gen_images <output-folder> [caption-font]
//
// The committed skin/images/ folder is this program's output; rebuild it with the target
// `skin_images` after changing the artwork.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "art/skin_art.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s <output-folder> [caption-font]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const std::string fontPath = argc == 3 ? argv[2] : quor::art::kCaptionFontPath;
  auto font = quor::art::Font::load(fontPath);
  if (!font) {
    std::fprintf(stderr, "cannot read the caption font %s\n", fontPath.c_str());
    return 1;
  }
  for (const quor::art::SkinImage& image : quor::art::skinImages()) {
    std::vector<uint8_t> png = quor::art::encodePng(quor::art::renderSkinImage(image.name, *font));
    const std::string path = folder + "/" + image.name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());  // "en/"
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
