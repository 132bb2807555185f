// The tooltip of a kit window: one tool, following the control under the pointer.
#pragma once

#include <windows.h>

#include <string>

#include "kit/core/ui_types.h"

namespace DuiLib {

class CTooltip {
 public:
  explicit CTooltip(HWND owner) : owner_(owner) {}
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

  HWND owner_;
  HWND tip_ = nullptr;
  bool active_ = false;
  std::wstring text_;
  UiRect rect_;
};

// "<n>" becomes a line break.
std::wstring TooltipText(const std::wstring& text);

}  // namespace DuiLib
