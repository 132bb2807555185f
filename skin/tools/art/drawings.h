// The drawing of each skin image. Every function paints a whole image onto a transparent
// canvas of the image's size; sizes and cell layouts are listed in skin_art.cpp.
#pragma once

#include "art/canvas.h"
#include "art/text.h"

namespace quor::art {

// The skin's palette, shared by all images so that greys and blues agree.
namespace palette {
inline const Color kButtonBlue = rgb(0x4190E4);
inline const Color kButtonBluePushed = rgb(0x2174CB);
inline const Color kButtonDisabled = rgb(0xDDDDDD);
inline const Color kAccent = rgb(0x1966FE);
inline const Color kAccentHover = rgb(0x5C92FE);
inline const Color kAccentTint = rgb(0xE8F0FF);
inline const Color kAccentTintHover = rgb(0xD5E3FF);
inline const Color kProgress = rgb(0x4897F9);
inline const Color kLink = rgb(0x4892EF);
inline const Color kControlFrame = rgb(0xBAC1CB);
inline const Color kFieldFrame = rgb(0xDCDFE5);
inline const Color kGlyphGrey = rgb(0x8C8C8C);
inline const Color kGlyphDark = rgb(0x222222);
inline const Color kCaptionGrey = rgb(0x888888);
inline const Color kWhite = rgb(0xFFFFFF);
}  // namespace palette

// Buttons and fields.
void drawBlueButtonStrip(Canvas& c);                     // btn_ikonw.png
void drawLightButtonStrip(Canvas& c);                    // btn_common_button1.png
// btn.install.detail.png, btn.install.quick.png and their translations.
void drawModeSwitchStrip(Canvas& c, const Font& font, const wchar_t* caption, bool backToQuick);
void drawSearchFieldStrip(Canvas& c);                    // bg_search.png
void drawInputFrame(Canvas& c);                          // input.png
void drawProgressTrack(Canvas& c);
void drawProgressFill(Canvas& c);
void drawScrollTrack(Canvas& c);
void drawScrollThumb(Canvas& c, float opacity);
void drawTooltipSeparator(Canvas& c);

// Glyphs of the two title bars.
void drawMinimiseGlyph(Canvas& c, Color color);
void drawCloseGlyph(Canvas& c, Color color);
void drawPopupCloseStrip(Canvas& c);                     // btn_close.png

// Radio marks and check boxes; `scale` 1 is the 16 x 16 design, 2 its @2x copy.
enum class MarkState { Normal, Hover, Selected, SelectedHover };
void drawRadio(Canvas& c, float ox, float scale, MarkState state);
void drawCheckbox(Canvas& c, float ox, float scale, MarkState state);

// The brand column.
void drawBrandBackground(Canvas& c, float scale);        // install_bg*.png, 132 x 300 units
void drawLogo(Canvas& c);                                // logo_72.png
void drawWordmark(Canvas& c, const Font& font);          // brand@2x.png

}  // namespace quor::art
