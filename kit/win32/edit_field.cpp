/*
 * Lays a Win32 EDIT child over the focused edit control and keeps the two in step. Show creates
 * the window when there is none, copies the control's look and text into it and takes the
 * keyboard. What the user types goes back through OnTextChanged, while SubclassProc takes Return,
 * Tab and Escape away from the EDIT window. Callbacks and updates reach the control through
 * LiveControl, which gives it only while it holds the kit's focus. Hide keeps the window for the
 * next Show.
 */
#include "kit/win32/edit_field.h"

#include <algorithm>
#include <vector>

#include "kit/core/controls.h"
#include "kit/win32/common_controls.h"
#include "kit/win32/gdi_text_renderer.h"
#include "kit/win32/paint_manager_ui.h"

namespace DuiLib {

namespace {

// COLORREF holds red in its lowest byte, so 0xFF112233 becomes 0x00332211; the alpha is dropped.
COLORREF ToColorRef(uint32_t argb) {
  return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

std::wstring WindowText(HWND hwnd) {
  int len = GetWindowTextLengthW(hwnd);
  // One extra place for the terminating null. The reported length can exceed the real one, so the
  // string is built from the count actually copied.
  std::vector<wchar_t> buffer(static_cast<size_t>(std::max(len, 0)) + 1);
  int got = GetWindowTextW(hwnd, buffer.data(), static_cast<int>(buffer.size()));
  return std::wstring(buffer.data(), static_cast<size_t>(std::max(got, 0)));
}

}  // namespace

CEditField::CEditField(CPaintManagerUI& manager, CGdiTextRenderer& renderer)
    : manager_(manager), renderer_(renderer) {}

CEditField::~CEditField() {
  if (hwnd_ && IsWindow(hwnd_)) {
    // The subclass goes first, so the messages DestroyWindow sends no longer reach this object
    // while it is being destroyed.
    comctl::RemoveWindowSubclass(hwnd_, SubclassProc, 0);
    DestroyWindow(hwnd_);
  }
}

CEditUI* CEditField::LiveControl() const {
  // The pointer is only compared here, so control_ is not dereferenced before the manager confirms
  // it.
  return control_ && manager_.GetFocus() == control_ ? control_ : nullptr;
}

RECT CEditField::FieldRect(CEditUI* control) const {
  const DpiScale& scale = manager_.GetDpiScale();
  UiRect text = scale.Rect(control->GetPos().Deflate(control->GetTextPadding()));
  // One line, vertically centred like the control's own text.
  int lineHeight = renderer_.GetMetrics(scale.Font(control->GetFontSpec())).Height();
  // A text area from 10 to 50 with a line height of 20 gives a top of 10 + (40 - 20) / 2 = 20 and
  // a bottom of 40. An area no taller than the line is left as it is.
  if (lineHeight > 0 && lineHeight < text.Height()) {
    text.top += (text.Height() - lineHeight) / 2;
    text.bottom = text.top + lineHeight;
  }
  // Padding larger than the control would turn the rectangle inside out; this makes it empty
  // instead.
  return {text.left, text.top, std::max(text.left, text.right), std::max(text.top, text.bottom)};
}

void CEditField::Show(CEditUI* control) {
  HWND parent = manager_.GetPaintWindow();
  if (!control || !parent) return;
  if (!hwnd_ || !IsWindow(hwnd_)) {
    hwnd_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_CLIPSIBLINGS | ES_LEFT | ES_AUTOHSCROLL,
                            0, 0, 0, 0, parent, nullptr, CPaintManagerUI::GetInstance(), nullptr);
    if (!hwnd_) return;
    // Without its subclass the field would not hand Return and Tab back to the kit.
    if (!comctl::SetWindowSubclass(hwnd_, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this))) {
      DestroyWindow(hwnd_);
      hwnd_ = nullptr;
      return;
    }
  }
  control_ = control;
  ApplyLook(control, false);
  SetFieldText(control->GetText());
  RECT r = FieldRect(control);
  SetWindowPos(hwnd_, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
  SetFocus(hwnd_);
  SendMessageW(hwnd_, EM_SETSEL, 0, -1);
}

void CEditField::ApplyLook(CEditUI* control, bool redraw) {
  ApplyFont(control, redraw ? TRUE : FALSE);
  SendMessageW(hwnd_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  if (control->GetMaxChar() > 0) SendMessageW(hwnd_, EM_LIMITTEXT, control->GetMaxChar(), 0);
}

void CEditField::SetFieldText(const std::wstring& text) {
  // The EDIT control sends EN_CHANGE before SetWindowTextW returns, so the flag is up exactly
  // while OnTextChanged has to ignore it.
  settingText_ = true;
  SetWindowTextW(hwnd_, text.c_str());
  settingText_ = false;
}

void CEditField::Update(CEditUI* control) {
  if (!control || !hwnd_ || LiveControl() != control) return;
  ApplyLook(control, true);
  // An equal text is not set again, since that would lose the user's caret and selection.
  if (WindowText(hwnd_) != control->GetText()) {
    SetFieldText(control->GetText());
    const int end = GetWindowTextLengthW(hwnd_);
    SendMessageW(hwnd_, EM_SETSEL, end, end);  // typing goes on after the new text
  }
  Reposition();                          // the font and the padding place the field
  InvalidateRect(hwnd_, nullptr, TRUE);  // the colours are asked for when it repaints
}

void CEditField::Hide() {
  // Cleared first, so messages raised while hiding find no control through LiveControl.
  control_ = nullptr;
  if (!hwnd_) return;
  // Whether shown or not, the field must not keep the keyboard once its control lost the focus:
  // keys typed into it would reach no control.
  const bool hadFocus = GetFocus() == hwnd_;
  if (IsWindowVisible(hwnd_)) ShowWindow(hwnd_, SW_HIDE);
  if (hadFocus) SetFocus(manager_.GetPaintWindow());
}

void CEditField::ApplyFont(CEditUI* control, BOOL redraw) {
  HFONT font = renderer_.GetFont(manager_.GetDpiScale().Font(control->GetFontSpec()));
  // Reposition comes here after each paint, so the font is sent only when its handle differs.
  if (reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)) != font)
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}

void CEditField::ReleaseFont() {
  // A null font puts the field back on the system font, so it no longer uses a handle the renderer
  // is about to delete. A later Reposition or Update gives it the new one.
  if (hwnd_) SendMessageW(hwnd_, WM_SETFONT, 0, FALSE);
}

void CEditField::Reposition() {
  CEditUI* control = LiveControl();
  if (!control || !hwnd_) return;
  ApplyFont(control, TRUE);
  RECT want = FieldRect(control), have;
  GetWindowRect(hwnd_, &have);
  // Screen coordinates become the parent's client coordinates, as FieldRect returns them; the RECT
  // is passed as its two corner points.
  MapWindowPoints(nullptr, manager_.GetPaintWindow(), reinterpret_cast<POINT*>(&have), 2);
  if (!EqualRect(&want, &have))
    SetWindowPos(hwnd_, nullptr, want.left, want.top, want.right - want.left, want.bottom - want.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void CEditField::OnTextChanged() {
  if (settingText_) return;
  if (CEditUI* control = LiveControl()) control->OnEditFieldTextChanged(WindowText(hwnd_));
}

HBRUSH CEditField::OnCtlColor(HDC dc) {
  CEditUI* control = LiveControl();
  // A text colour of 0 counts as unset and takes the default. A background with zero alpha, such
  // as 0x00FF0000, becomes white.
  uint32_t text = control && control->GetTextColor() ? control->GetTextColor() : manager_.GetDefaultFontColor();
  uint32_t back = control && (control->GetBkColor() >> 24) ? control->GetBkColor() : 0xFFFFFFFF;
  COLORREF backRef = ToColorRef(back);
  // The system paints with the brush after this returns, so the field keeps owning it and makes
  // another only when the colour changes.
  if (!background_ || backRef != backgroundColor_) {
    background_.reset(CreateSolidBrush(backRef));
    backgroundColor_ = backRef;
  }
  SetTextColor(dc, ToColorRef(text));
  SetBkColor(dc, backRef);
  return background_.get();
}

LRESULT CALLBACK CEditField::SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR selfPtr) {
  auto* self = reinterpret_cast<CEditField*>(selfPtr);
  try {
    switch (msg) {
      case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
          if (CEditUI* control = self->LiveControl()) control->OnEditFieldReturn();
          return 0;
        }
        if (wParam == VK_TAB) {  // the focus moves on, as from any other control
          self->manager_.OnKeyDown(VK_TAB, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0);
          return 0;
        }
        if (wParam == VK_ESCAPE) {  // the window's, as from any other control
          SendMessageW(self->manager_.GetPaintWindow(), WM_KEYDOWN, wParam, lParam);
          return 0;
        }
        break;
      case WM_CHAR:
        // TranslateMessage posts these characters separately from WM_KEYDOWN, so swallowing the
        // key alone does not stop them.
        if (wParam == L'\r' || wParam == L'\n' || wParam == L'\t' || wParam == 0x1B) return 0;  // would only beep
        break;
      case WM_LBUTTONDOWN: {
        // The EDIT control's own handling places the caret and would undo a selection made before
        // it.
        LRESULT result = comctl::DefSubclassProc(hwnd, msg, wParam, lParam);
        SendMessageW(hwnd, EM_SETSEL, 0, -1);  // a click selects the whole text
        return result;
      }
      case WM_NCDESTROY:
        // The window is going away, perhaps along with its parent. Clearing the handle keeps the
        // destructor off it and lets Show create another.
        comctl::RemoveWindowSubclass(hwnd, SubclassProc, 0);
        self->hwnd_ = nullptr;
        self->control_ = nullptr;
        break;
    }
  } catch (...) {
    // Nothing unwinds into the system's code; the key is simply not handled further.
    return 0;
  }
  return comctl::DefSubclassProc(hwnd, msg, wParam, lParam);
}

}  // namespace DuiLib
