// The kit's window base class: registers the window class, creates the window, routes its
// messages to HandleMessage, runs modal loops and calls OnFinalMessage once the window is gone.
#pragma once

#include <windows.h>

#include "kit/win32/gdi_handles.h"

namespace DuiLib {

// A window's icons: one at the large and one at the small icon size.
struct WindowIcons {
  UniqueIcon big, small;
};
// The icon resource of the instance at both sizes. Safe on any thread: a window's icons can be
// loaded while the window is being created.
WindowIcons LoadWindowIcons(HINSTANCE instance, UINT nRes);

class CWindowWnd {
 public:
  CWindowWnd() = default;
  virtual ~CWindowWnd() = default;
  CWindowWnd(const CWindowWnd&) = delete;
  CWindowWnd& operator=(const CWindowWnd&) = delete;

  HWND GetHWND() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  // Registers the class on first use (a class already registered counts as success) and
  // creates the window; WM_CREATE has been handled when it returns. Null on failure: a window
  // whose creation failed gets no OnFinalMessage, so the object still belongs to the caller.
  HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle,
              int x = CW_USEDEFAULT, int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT,
              int cy = CW_USEDEFAULT, HMENU hMenu = nullptr);

  // Shows the window, disables its owner and pumps messages on the calling thread until the
  // window no longer exists. The result is wParam of the last WM_CLOSE taken from the queue for
  // this window (0 if none); taking it enables and focuses the owner. A WM_QUIT ends the loop
  // and is posted again. The loop never touches the object once the window is gone, so the
  // object may delete itself in OnFinalMessage.
  UINT ShowModal();
  // Posts WM_CLOSE with the code, if the window exists.
  void Close(UINT nRet = IDOK);
  // Centres over the owner (or the work area of the nearest monitor when there is none or it is
  // hidden or minimised), kept inside that monitor's work area.
  void CenterWindow();
  // The icon resource of the kit's instance, at the large and at the small icon size.
  void SetIcon(UINT nRes);
  // Icons loaded before, by LoadWindowIcons; the window keeps them.
  void SetIcons(WindowIcons icons);

  virtual LPCTSTR GetWindowClassName() const = 0;
  // Non-null: the class is a superclass of this system or registered class.
  virtual LPCTSTR GetSuperClassName() const { return nullptr; }
  virtual UINT GetClassStyle() const { return 0; }

 protected:
  // Default: the default window procedure (or the superclass's procedure).
  virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
  // Called after WM_NCDESTROY; the window handle is no longer valid.
  virtual void OnFinalMessage(HWND hWnd);

  HWND m_hWnd = nullptr;
  bool m_bCreating = false;  // inside Create: a destruction now is a failed creation

 private:
  bool RegisterWindowClass();
  bool RegisterSuperclass();
  static LRESULT CALLBACK WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK SuperclassProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT Route(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, WNDPROC fallback);

  WNDPROC m_OldWndProc = DefWindowProcW;
  UniqueIcon m_bigIcon, m_smallIcon;
};

}  // namespace DuiLib
