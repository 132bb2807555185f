/*
 * Builds the table of skin images, renders one by name and encodes pixels as PNG. The hand-listed
 * images and the mode-switch strips for each language form the designs, and a derived pass adds
 * doubled copies where no design has the name. Each list is a function-local static built from the
 * one below it on first use, so no initialisation call is needed. Rendering looks the name up,
 * gives the entry's drawing a canvas in design units and returns RGBA bytes, which the encoder
 * shrinks to RGB when no pixel is transparent.
 */
#include "art/skin_art.h"

#include <functional>

#include "art/drawings.h"
#include "skin/mode_switch_captions.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace quor::art {
namespace {

using Draw = std::function<void(Canvas&, const Font&)>;

// The image size is in output pixels, while the drawing works in design units, which are the
// pixels divided by the image's scale.
struct Entry {
  SkinImage image;
  Draw draw;
};

// The scale here enlarges the mark's own geometry and leaves the canvas scale alone, so it has to
// agree with the listed size: scale 2 goes with 32 x 32.
Draw marks(void (*mark)(Canvas&, float, float, MarkState), float scale, MarkState state) {
  return [=](Canvas& c, const Font&) { mark(c, 0, scale, state); };
}

// The custom-installation switch in every language: "btn.install.detail.png" and
// "btn.install.quick.png", the translations in the language's folder ("en/...").
std::vector<Entry> modeSwitchEntries() {
  std::vector<Entry> list;
  for (const quor::skin::ModeSwitchCaptions& captions : quor::skin::kModeSwitchCaptions) {
    // An empty language gives names without a folder. The first character is read directly, so the
    // pointer must not be null.
    const std::string folder = *captions.language ? std::string(captions.language) + "/" : "";
    const int width = 4 * quor::skin::kModeSwitchCellWidth, height = quor::skin::kModeSwitchCellHeight;
    // The lambdas copy these pointers and are kept in static lists, so the caption text must
    // outlive every later rendering.
    const wchar_t* custom = captions.custom;
    const wchar_t* back = captions.back;
    list.push_back({{folder + "btn.install.detail.png", width, height},
                    [custom](Canvas& c, const Font& f) { drawModeSwitchStrip(c, f, custom, false); }});
    list.push_back({{folder + "btn.install.quick.png", width, height},
                    [back](Canvas& c, const Font& f) { drawModeSwitchStrip(c, f, back, true); }});
  }
  return list;
}

const std::vector<Entry>& catalogue() {
  using S = MarkState;
  // Strip widths must match the cell steps in the drawings, for example 388 = 4 x 97 and 760 = 4 x
  // 190; a narrower canvas would cut off the last cells.
  static const std::vector<Entry> entries = {
      {{"btn_ikonw.png", 640, 44}, [](Canvas& c, const Font&) { drawBlueButtonStrip(c); }},
      {{"btn_common_button1.png", 388, 28},
       [](Canvas& c, const Font&) { drawLightButtonStrip(c); }},
      {{"min.png", 28, 28},
       [](Canvas& c, const Font&) { drawMinimiseGlyph(c, palette::kGlyphGrey); }},
      {{"min_hover.png", 28, 28},
       [](Canvas& c, const Font&) { drawMinimiseGlyph(c, palette::kGlyphDark); }},
      {{"close.png", 28, 28},
       [](Canvas& c, const Font&) { drawCloseGlyph(c, palette::kGlyphGrey); }},
      {{"close_hover.png", 28, 28},
       [](Canvas& c, const Font&) { drawCloseGlyph(c, palette::kGlyphDark); }},
      {{"radio_noselected.png", 16, 16}, marks(drawRadio, 1, S::Normal)},
      {{"radio_selected.png", 16, 16}, marks(drawRadio, 1, S::Selected)},
      {{"noselected.png", 16, 16}, marks(drawCheckbox, 1, S::Normal)},
      {{"selected.png", 16, 16}, marks(drawCheckbox, 1, S::Selected)},
      {{"bg_search.png", 760, 28}, [](Canvas& c, const Font&) { drawSearchFieldStrip(c); }},
      {{"input.png", 40, 30}, [](Canvas& c, const Font&) { drawInputFrame(c); }},
      {{"progress.inst.bg.png", 406, 9}, [](Canvas& c, const Font&) { drawProgressTrack(c); }},
      {{"progress.inst.fg.png", 9, 9}, [](Canvas& c, const Font&) { drawProgressFill(c); }},
      {{"vscrollbar.bg.png", 10, 40}, [](Canvas& c, const Font&) { drawScrollTrack(c); }},
      {{"vscrollbar.fg.normal.png", 10, 40},
       [](Canvas& c, const Font&) { drawScrollThumb(c, 0.26f); }},
      {{"vscrollbar.fg.hover.png", 10, 40},
       [](Canvas& c, const Font&) { drawScrollThumb(c, 0.40f); }},
      {{"vscrollbar.fg.pushed.png", 10, 40},
       [](Canvas& c, const Font&) { drawScrollThumb(c, 0.55f); }},
      {{"install_bg@2x.png", 264, 600},
       [](Canvas& c, const Font&) { drawBrandBackground(c, 2); }},
      {{"logo_72.png", 72, 72}, [](Canvas& c, const Font&) { drawLogo(c); }},
      {{"brand@2x.png", 100, 24}, [](Canvas& c, const Font& f) { drawWordmark(c, f); }},
      // Not used by the layouts, kept in the archive as companions of the images above.
      {{"imagelist.checkbox.png", 64, 16},
       [](Canvas& c, const Font&) {
         const S states[] = {S::Normal, S::Hover, S::Selected, S::SelectedHover};
         // Cell i starts at x = 16 * i, so the last one covers 48 to 64, the full width of the
         // strip.
         for (int i = 0; i < 4; ++i) drawCheckbox(c, i * 16.0f, 1, states[i]);
       }},
      {{"install_bg.png", 132, 300}, [](Canvas& c, const Font&) { drawBrandBackground(c, 1); }},
      {{"install_bg@3x.png", 396, 900},
       [](Canvas& c, const Font&) { drawBrandBackground(c, 3); }},
      {{"noselected@2x.png", 32, 32}, marks(drawCheckbox, 2, S::Normal)},
      {{"radio_hover.png", 16, 16}, marks(drawRadio, 1, S::Hover)},
      {{"radio_hover@2x.png", 32, 32}, marks(drawRadio, 2, S::Hover)},
      {{"radio_noselected@2x.png", 32, 32}, marks(drawRadio, 2, S::Normal)},
      {{"radio_selected@2x.png", 32, 32}, marks(drawRadio, 2, S::Selected)},
      {{"select@2x.png", 32, 32}, marks(drawCheckbox, 2, S::Selected)},
      {{"selected_hover.png", 16, 16}, marks(drawCheckbox, 1, S::SelectedHover)},
      {{"selected_hover@2x.png", 32, 32}, marks(drawCheckbox, 2, S::SelectedHover)},
      {{"tip.sep.png", 200, 1}, [](Canvas& c, const Font&) { drawTooltipSeparator(c); }},
      // Read by the failure popup's close button: a white glyph for its blue title bar.
      {{"btn_close.png", 76, 19}, [](Canvas& c, const Font&) { drawPopupCloseStrip(c); }},
  };
  return entries;
}

// Callback for stb; the context is the output vector, and appending keeps the earlier bytes if
// data comes in pieces.
void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// Every design: the catalogue's and the switch's in each language.
const std::vector<Entry>& designs() {
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> list = catalogue();
    std::vector<Entry> switches = modeSwitchEntries();
    list.insert(list.end(), switches.begin(), switches.end());
    return list;
  }();
  return entries;
}

// The designs, then a 2x entry for each design whose 2x name no design takes: the same drawing
// on a canvas of twice the pixels.
const std::vector<Entry>& allEntries() {
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> list = designs();
    auto designed = [&](const std::string& name) {
      for (const Entry& e : designs())
        if (e.image.name == name) return true;
      return false;
    };
    // Walks the designs and not the growing list, so push_back cannot invalidate the iteration and
    // a derived entry is never doubled again.
    for (const Entry& e : designs()) {
      const std::string name = twoTimesName(e.image.name);
      if (designed(name)) continue;
      Entry twice = e;
      // Pixels and scale double together, so a 16 x 16 design becomes 32 x 32 at scale 2 and its
      // drawing still sees 16 x 16 units.
      twice.image = SkinImage{name, e.image.width * 2, e.image.height * 2, 2};
      list.push_back(std::move(twice));
    }
    return list;
  }();
  return entries;
}

}  // namespace

std::string twoTimesName(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name + "@2x";
  return name.substr(0, dot) + "@2x" + name.substr(dot);
}

const std::vector<SkinImage>& skinImages() {
  static const std::vector<SkinImage> images = [] {
    std::vector<SkinImage> list;
    for (const Entry& e : allEntries()) list.push_back(e.image);
    return list;
  }();
  return images;
}

// Checks each fourth byte, the alpha; an empty image counts as opaque.
bool Pixels::opaque() const {
  for (size_t i = 3; i < rgba.size(); i += 4)
    if (rgba[i] != 255) return false;
  return true;
}

// Takes the first entry with exactly this name; an unknown name gives an empty Pixels.
Pixels renderSkinImage(const std::string& name, const Font& captionFont) {
  for (const Entry& e : allEntries()) {
    if (e.image.name != name) continue;
    Canvas canvas(e.image.width / e.image.scale, e.image.height / e.image.scale, e.image.scale);
    e.draw(canvas, captionFont);
    return {e.image.width, e.image.height, canvas.toRgba8()};
  }
  return {};
}

std::vector<uint8_t> encodePng(const Pixels& pixels) {
  std::vector<uint8_t> data = pixels.rgba;
  int channels = 4;
  if (pixels.opaque()) {
    channels = 3;
    // Packs in place from the front. The write position never passes the read position, so nothing
    // is overwritten before it is read: pixel 2 moves from bytes 8-10 to 6-8.
    for (size_t src = 0, dst = 0; src < data.size(); src += 4, dst += 3)
      for (int c = 0; c < 3; ++c) data[dst + c] = data[src + c];
    data.resize(data.size() / 4 * 3);
  }
  // A global setting of stb, which must be set before the write call that reads it.
  stbi_write_png_compression_level = 9;
  std::vector<uint8_t> png;
  // The last argument is the row length in bytes, without padding, so it must use the channel
  // count left after packing.
  stbi_write_png_to_func(appendBytes, &png, pixels.width, pixels.height, channels, data.data(),
                         pixels.width * channels);
  return png;
}

}  // namespace quor::art
