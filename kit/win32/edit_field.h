// The real EDIT window that is placed over a focused CEditUI while the user types in it.
#pragma once

#include <windows.h>

#include <string>

#include "kit/win32/gdi_handles.h"

namespace DuiLib {

class CEditUI;
class CPaintManagerUI;
class CGdiTextRenderer;

class CEditField {
 public:
  CEditField(CPaintManagerUI& manager, CGdiTextRenderer& renderer);
  ~CEditField();
  CEditField(const CEditField&) = delete;
  CEditField& operator=(const CEditField&) = delete;

  // Places the field over the control with its font, colours, text and limit, selects all of
  // the text and gives it the keyboard focus.
  void Show(CEditUI* control);
  void Hide();
  // The control's text, limit, font or colours changed: a field shown for it follows at once.
  void Update(CEditUI* control);
  HWND GetHWND() const { return hwnd_; }
  bool IsShown() const { return control_ != nullptr; }
  // Follows the control after a layout pass or a change of scale.
  void Reposition();
  // Lets go of the font before the renderer's fonts are made again for a new scale.
  void ReleaseFont();

  // Messages the parent window receives for the field.
  void OnTextChanged();                     // EN_CHANGE
  HBRUSH OnCtlColor(HDC dc);                // WM_CTLCOLOREDIT

 private:
  // The control, while it is still the focused control of the window (it may be gone).
  CEditUI* LiveControl() const;
  RECT FieldRect(CEditUI* control) const;
  void ApplyLook(CEditUI* control, bool redraw);  // font, margins and limit
  void SetFieldText(const std::wstring& text);
  // The control's font at the window's scale.
  void ApplyFont(CEditUI* control, BOOL redraw);
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self);

  CPaintManagerUI& manager_;
  CGdiTextRenderer& renderer_;
  HWND hwnd_ = nullptr;
  CEditUI* control_ = nullptr;
  bool settingText_ = false;  // our own SetWindowText is no user change
  UniqueBrush background_;
  COLORREF backgroundColor_ = CLR_INVALID;
};

}  // namespace DuiLib
