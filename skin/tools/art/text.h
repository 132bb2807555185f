// Glyph rendering for the few captions that are baked into the skin's images.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "art/canvas.h"

struct stbtt_fontinfo;

namespace quor::art {

// The CJK font the captions are drawn with (Debian package fonts-wqy-microhei). It is read only
// while the images are generated; the installer ships the finished PNG files.
inline constexpr const char* kCaptionFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class Font {
 public:
  // Face `index` of a TrueType file or collection; nothing if the file is missing or unreadable.
  static std::optional<Font> load(const std::string& path, int index = 0);

  // Sizes are em sizes in pixels, the way Windows sizes a font.
  float advance(const std::u32string& text, float emPx) const;
  float ascent(float emPx) const;

  // Draws `text` with its pen starting at x on the row boundary `baseline`, all in the canvas's
  // design units. `embolden` widens every stroke by that many units, for a bold look from a
  // regular face.
  void draw(Canvas& canvas, const std::u32string& text, float x, int baseline, float emPx,
            const Paint& paint, float embolden = 0) const;

 private:
  struct Data;
  explicit Font(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
  float scale(float emPx) const;
  std::shared_ptr<const Data> data_;
};

}  // namespace quor::art
