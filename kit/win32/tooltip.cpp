#include "kit/win32/tooltip.h"

#include "kit/core/dpi_scale.h"
#include "kit/win32/common_controls.h"
#include "kit/win32/dpi.h"

namespace DuiLib {

namespace {

constexpr UINT_PTR kToolId = 1;
constexpr int kMaxTipWidth = 300;

TOOLINFOW ToolInfo(HWND owner) {
  TOOLINFOW ti = {};
  ti.cbSize = TTTOOLINFOW_V2_SIZE;  // accepted by every comctl32 version
  ti.hwnd = owner;
  ti.uId = kToolId;
  return ti;
}

}  // namespace

std::wstring TooltipText(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // For "a<n>b" the match at index 1 moves i to 3 and the loop's increment to 4, the "b". Near
    // the end compare sees fewer than three characters and cannot match.
    if (text.compare(i, 3, L"<n>") == 0) {
      out += L"\r\n";
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

CTooltip::~CTooltip() {
  // The window goes first; font_ is released only afterwards, when the members are destroyed, so
  // the tip never holds a deleted font.
  if (tip_ && IsWindow(tip_)) DestroyWindow(tip_);
}

bool CTooltip::EnsureWindow() {
  if (tip_ && IsWindow(tip_)) return true;
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
  if (!comctl::InitCommonControlsEx(&icc)) return false;
  tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner_, nullptr,
                         nullptr, nullptr);
  if (!tip_) return false;
  SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, DpiScale(dpi_).Length(kMaxTipWidth));
  ScaleFont();
  active_ = false;
  return true;
}

void CTooltip::ScaleFont() {
  const int systemDpi = SystemDpi();
  if (dpi_ == systemDpi) return;
  LOGFONTW lf = {};
  HFONT current = reinterpret_cast<HFONT>(SendMessageW(tip_, WM_GETFONT, 0, 0));
  if (!current || !GetObjectW(current, sizeof(lf), &lf)) return;
  // A height of -12 at a system DPI of 96 becomes -18 for a display at 144.
  lf.lfHeight = MulDiv(lf.lfHeight, dpi_, systemDpi);
  font_.reset(CreateFontIndirectW(&lf));
  if (font_) SendMessageW(tip_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
}

void CTooltip::Track(const std::wstring& text, const UiRect& toolRect) {
  if (text.empty()) {
    Remove();
    return;
  }
  if (active_ && text == text_ && toolRect == rect_) return;
  if (!EnsureWindow()) return;
  Remove();
  std::wstring shown = TooltipText(text);
  TOOLINFOW ti = ToolInfo(owner_);
  ti.uFlags = TTF_SUBCLASS;  // the tooltip watches the owner's mouse messages for its timing
  ti.rect = {toolRect.left, toolRect.top, toolRect.right, toolRect.bottom};
  ti.lpszText = &shown[0];
  active_ = SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)) != FALSE;
  text_ = text;
  rect_ = toolRect;
}

void CTooltip::Remove() {
  if (!active_ || !tip_) return;
  TOOLINFOW ti = ToolInfo(owner_);
  SendMessageW(tip_, TTM_POP, 0, 0);
  SendMessageW(tip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  active_ = false;
  text_.clear();
}

}  // namespace DuiLib
