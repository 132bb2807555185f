// The tooltip of a kit window: one tool, following the control under the pointer.
#pragma once

#include <windows.h>

#include <string>

#include "kit/core/ui_types.h"
#include "kit/win32/gdi_handles.h"

namespace DuiLib {

class CTooltip {
 public:
  // `dpi`: the owner's display; the tip's width and font follow its scale.
  CTooltip(HWND owner, int dpi) : owner_(owner), dpi_(dpi) {}
  ~CTooltip();
  CTooltip(const CTooltip&) = delete;
  CTooltip& operator=(const CTooltip&) = delete;

  // Shows `text` while the pointer rests in `toolRect` (client coordinates); "<n>" in the text is
  // a line break. An empty text removes the tool.
  void Track(const std::wstring& text, const UiRect& toolRect);
  void Remove();
  HWND GetHWND() const { return tip_; }

 private:
  bool EnsureWindow();
  // The system makes the tip's font for the system DPI; another display scale needs its own.
  void ScaleFont();

  HWND owner_;
  int dpi_;
  UniqueFont font_;
  HWND tip_ = nullptr;
  bool active_ = false;
  std::wstring text_;
  UiRect rect_;
};

// "<n>" becomes a line break.
std::wstring TooltipText(const std::wstring& text);

}  // namespace DuiLib
