// The captions drawn into the images of the custom-installation switch ("btn.install.detail",
// "btn.install.quick"), one pair per language, and where in each 92 x 15 cell they stand. The
// art tool draws them; the wizard's fit check measures them as the kit would draw them.
#pragma once

namespace quor::skin {

struct ModeSwitchCaptions {
  const char* language;  // "" for the layouts' own images; else the folder of the translation
  const wchar_t* custom;  // btn.install.detail: opens the custom-folder panel
  const wchar_t* back;    // btn.install.quick: back to the default installation
};

inline constexpr ModeSwitchCaptions kModeSwitchCaptions[] = {
    {"", L"自定义安装", L"返回默认安装"},
    {"en", L"Custom setup", L"Default setup"},
};

inline constexpr int kModeSwitchCellWidth = 92;
inline constexpr int kModeSwitchCellHeight = 15;
inline constexpr int kModeSwitchCaptionX = 14;  // after the chevron
inline constexpr int kModeSwitchCaptionBaseline = 12;
inline constexpr int kModeSwitchCaptionEm = 12;  // pixels: the layouts' default font

}  // namespace quor::skin
