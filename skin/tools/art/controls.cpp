// Buttons, fields, scroll bars, title-bar glyphs, radio marks and check boxes.
#include <string>

#include "art/drawings.h"
#include "skin/mode_switch_captions.h"

namespace quor::art {
namespace {

// A rounded rectangle with a one-pixel frame: the frame colour fills the whole shape and the
// fill covers it one pixel in, so both edges sit exactly on pixel boundaries.
void framedBox(Canvas& c, float x0, float y0, float x1, float y1, float radius, Color frame,
               Color fill, float frameWidth = 1) {
  c.fill(roundRect(x0, y0, x1, y1, radius), frame);
  c.fill(roundRect(x0 + frameWidth, y0 + frameWidth, x1 - frameWidth, y1 - frameWidth,
                   radius - frameWidth * 0.5f),
         fill);
}

// A down- or up-pointing chevron whose points lie on pixel centres, so its strokes stay sharp.
void chevron(Canvas& c, float left, float midY, bool pointsUp, Color color) {
  float dy = pointsUp ? -2.0f : 2.0f;
  c.fill(polyline({{left + 0.5f, midY - dy}, {left + 4.5f, midY + dy}, {left + 8.5f, midY - dy}},
                  1.3f),
         color);
}

}  // namespace

void drawBlueButtonStrip(Canvas& c) {
  const Color fills[] = {palette::kButtonBlue, palette::kButtonBlue, palette::kButtonBluePushed,
                         palette::kButtonDisabled};
  for (int cell = 0; cell < 4; ++cell) {
    float ox = cell * 160.0f;
    c.fill(roundRect(ox, 0, ox + 160, 44, 4), fills[cell]);
  }
}

void drawLightButtonStrip(Canvas& c) {
  struct Look {
    Color frame, fill;
  };
  const Look looks[] = {
      {rgb(0xB7C3D3), rgb(0xFAFBFD)},                          // normal: near-white, blue-grey frame
      {rgb(0x8DB6EC), rgb(0xE6F0FD)},                          // hot: light blue
      {palette::kButtonBluePushed, palette::kButtonBlue},      // pushed: blue, white text
      {rgb(0xD2D2D2), rgb(0xEDEDED)},                          // grey
  };
  for (int cell = 0; cell < 4; ++cell) {
    float ox = cell * 97.0f;
    framedBox(c, ox, 0, ox + 97, 28, 3, looks[cell].frame, looks[cell].fill);
  }
}

void drawModeSwitchStrip(Canvas& c, const Font& font, const wchar_t* caption, bool backToQuick) {
  using namespace quor::skin;
  const std::u32string text(caption, caption + std::char_traits<wchar_t>::length(caption));
  const Color inks[] = {palette::kCaptionGrey, palette::kLink, palette::kButtonBluePushed,
                        rgb(0xC8C8C8)};
  for (int cell = 0; cell < 4; ++cell) {
    float ox = cell * static_cast<float>(kModeSwitchCellWidth);
    c.fill(rect(ox, 0, ox + kModeSwitchCellWidth, kModeSwitchCellHeight), palette::kWhite);
    chevron(c, ox + 1, 7.5f, backToQuick, inks[cell]);
    font.draw(c, text, ox + kModeSwitchCaptionX, kModeSwitchCaptionBaseline,
              kModeSwitchCaptionEm, solid(inks[cell]));
  }
}

void drawSearchFieldStrip(Canvas& c) {
  struct Look {
    Color frame, fill;
  };
  // Four 190-pixel states side by side; the installer's edit box uses the first.
  const Look looks[] = {{palette::kFieldFrame, palette::kWhite},
                        {rgb(0xB4CDEF), palette::kWhite},
                        {palette::kLink, palette::kWhite},
                        {rgb(0xE3E3E3), rgb(0xF5F5F5)}};
  for (int cell = 0; cell < 4; ++cell) {
    float ox = cell * 190.0f;
    framedBox(c, ox, 0, ox + 190, 28, 2, looks[cell].frame, looks[cell].fill);
  }
}

void drawInputFrame(Canvas& c) {
  framedBox(c, 0, 0, 40, 30, 2, palette::kFieldFrame, palette::kWhite);
}

void drawProgressTrack(Canvas& c) { c.fill(roundRect(0, 0, 406, 9, 2), rgb(0xE6EBF2)); }

void drawProgressFill(Canvas& c) { c.fill(roundRect(0, 0, 9, 9, 2), palette::kProgress); }

// The scroll bar is sliced 4 pixels at top and bottom and repeated in between, so every row
// from 4 to 35 must be the same.
void drawScrollTrack(Canvas& c) { c.fill(roundRect(0, 0, 10, 40, 4), rgb(0x5A6B85, 0.08f)); }

void drawScrollThumb(Canvas& c, float opacity) {
  c.fill(roundRect(2, 1, 8, 39, 3), rgb(0x5A6B85, opacity));
}

void drawTooltipSeparator(Canvas& c) {
  Color line = rgb(0xD9DDE3);
  c.fill(rect(0, 0, 200, 1), linear({0, 0}, {200, 0},
                                    {{0, withAlpha(line, 0)},
                                     {0.2f, line},
                                     {0.8f, line},
                                     {1, withAlpha(line, 0)}}));
}

void drawMinimiseGlyph(Canvas& c, Color color) { c.fill(rect(8, 14, 20, 15), color); }

void drawCloseGlyph(Canvas& c, Color color) {
  c.fill(segment({9.5f, 9.5f}, {18.5f, 18.5f}, 1.4f), color);
  c.fill(segment({18.5f, 9.5f}, {9.5f, 18.5f}, 1.4f), color);
}

void drawPopupCloseStrip(Canvas& c) {
  struct Look {
    Color ground, glyph;
  };
  // White on the popup's blue title bar: a soft lighter plate when hot, a darker one pressed.
  const Look looks[] = {{rgb(0xFFFFFF, 0), rgb(0xFFFFFF, 0.92f)},
                        {rgb(0xFFFFFF, 0.22f), rgb(0xFFFFFF)},
                        {rgb(0x0B3C85, 0.25f), rgb(0xFFFFFF)},
                        {rgb(0xFFFFFF, 0), rgb(0xFFFFFF, 0.45f)}};
  for (int cell = 0; cell < 4; ++cell) {
    float ox = cell * 19.0f;
    if (looks[cell].ground.a > 0) c.fill(roundRect(ox + 1, 1, ox + 18, 18, 3), looks[cell].ground);
    c.fill(segment({ox + 5.5f, 5.5f}, {ox + 13.5f, 13.5f}, 1.4f), looks[cell].glyph);
    c.fill(segment({ox + 13.5f, 5.5f}, {ox + 5.5f, 13.5f}, 1.4f), looks[cell].glyph);
  }
}

void drawRadio(Canvas& c, float ox, float s, MarkState state) {
  Vec2 centre{ox + 8 * s, 8 * s};
  bool selected = state == MarkState::Selected || state == MarkState::SelectedHover;
  Color ring = state == MarkState::Normal     ? palette::kControlFrame
               : state == MarkState::Hover    ? palette::kAccentHover
                                              : palette::kAccent;
  c.fill(circle(centre, 7.5f * s), ring);
  c.fill(circle(centre, 6.5f * s), palette::kWhite);
  if (selected)
    c.fill(circle(centre, 3.5f * s),
           state == MarkState::SelectedHover ? palette::kAccentHover : palette::kAccent);
}

void drawCheckbox(Canvas& c, float ox, float s, MarkState state) {
  struct Look {
    Color frame, fill;
  };
  const Look looks[] = {{palette::kControlFrame, palette::kWhite},
                        {palette::kAccentHover, palette::kWhite},
                        {palette::kAccent, palette::kAccentTint},
                        {palette::kAccentHover, palette::kAccentTintHover}};
  const Look& look = looks[static_cast<int>(state)];
  framedBox(c, ox + 1 * s, 1 * s, ox + 15 * s, 15 * s, 2 * s, look.frame, look.fill, s);
  if (state == MarkState::Selected || state == MarkState::SelectedHover)
    c.fill(polyline({{ox + 4.5f * s, 8 * s}, {ox + 7 * s, 10.5f * s}, {ox + 11.5f * s, 5.5f * s}},
                    1.6f * s),
           look.frame);
}

}  // namespace quor::art
