#include "kit/win32/window_wnd.h"

#include <map>
#include <mutex>

#include "kit/win32/paint_manager_ui.h"

namespace DuiLib {

namespace {

bool RegisteredOrExists(ATOM atom) {
  // The last error is read straight after the failed registration, before another call can replace
  // it.
  return atom != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The procedures of the classes that superclasses are based on, by the superclass's atom, so
// that the messages that come before WM_NCCREATE reach the base procedure too.
std::mutex g_superProcsLock;
std::map<ATOM, WNDPROC> g_superProcs;

WNDPROC SuperProcOf(HWND hWnd) {
  ATOM atom = static_cast<ATOM>(GetClassLongPtrW(hWnd, GCW_ATOM));
  std::lock_guard<std::mutex> lock(g_superProcsLock);
  auto it = g_superProcs.find(atom);
  // A class that is not in the map gets default handling.
  return it != g_superProcs.end() ? it->second : DefWindowProcW;
}

}  // namespace

bool CWindowWnd::RegisterWindowClass() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = GetClassStyle();
  wc.lpfnWndProc = WndProc;
  wc.hInstance = CPaintManagerUI::GetInstance();
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = GetWindowClassName();
  return RegisteredOrExists(RegisterClassExW(&wc));
}

bool CWindowWnd::RegisterSuperclass() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  HINSTANCE instance = CPaintManagerUI::GetInstance();
  // System classes are looked up first, then those registered by the kit's instance.
  if (!GetClassInfoExW(nullptr, GetSuperClassName(), &wc) &&
      !GetClassInfoExW(instance, GetSuperClassName(), &wc))
    return false;
  // Set before registering, so a second object of the same class, whose registration reports that
  // the class exists, still forwards to the base procedure.
  m_OldWndProc = wc.lpfnWndProc;
  wc.lpfnWndProc = SuperclassProc;
  wc.hInstance = instance;
  wc.lpszClassName = GetWindowClassName();
  ATOM atom = RegisterClassExW(&wc);
  if (!atom) return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  std::lock_guard<std::mutex> lock(g_superProcsLock);
  g_superProcs[atom] = m_OldWndProc;
  return true;
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x,
                        int y, int cx, int cy, HMENU hMenu) {
  if (m_hWnd) return nullptr;  // one window per object
  bool registered = GetSuperClassName() ? RegisterSuperclass() : RegisterWindowClass();
  if (!registered) return nullptr;
  // If creation fails after WM_NCCREATE, WM_NCDESTROY arrives inside CreateWindowExW; Route reads
  // this flag then and leaves out OnFinalMessage, so the object is still alive when the flag is
  // cleared below.
  m_bCreating = true;
  HWND hwnd = CreateWindowExW(dwExStyle, GetWindowClassName(), pstrName, dwStyle, x, y, cx, cy,
                              hwndParent, hMenu, CPaintManagerUI::GetInstance(), this);
  m_bCreating = false;
  return hwnd;
}

UINT CWindowWnd::ShowModal() {
  // Only locals from here on: the object may be gone when the window is.
  const HWND hwnd = m_hWnd;
  if (!hwnd || !IsWindow(hwnd)) return 0;
  const HWND owner = GetWindow(hwnd, GW_OWNER);
  // Captures the owner handle by value, and can run twice: once at WM_CLOSE and again after the
  // loop.
  auto releaseOwner = [owner] {
    if (!owner) return;
    EnableWindow(owner, TRUE);
    SetFocus(owner);
  };

  UINT result = 0;
  ShowWindow(hwnd, SW_SHOWNORMAL);
  if (owner) EnableWindow(owner, FALSE);
  MSG msg;
  bool quit = false;
  while (IsWindow(hwnd)) {
    // The null filter takes messages for all windows of this thread, so the others keep working
    // during the modal loop.
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      quit = true;
      break;
    }
    if (got == -1) break;
    // The owner is enabled before the message is dispatched: were it still disabled when this
    // window is destroyed, the system would activate some other window. Close(IDOK) arrives here
    // with wParam 1, which becomes the result.
    if (msg.hwnd == hwnd && msg.message == WM_CLOSE) {
      result = static_cast<UINT>(msg.wParam);
      releaseOwner();
    }
    if (!CPaintManagerUI::TranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  // Covers a window that was destroyed without a queued WM_CLOSE, and the loop's early exits.
  releaseOwner();
  // An enclosing message loop needs its own WM_QUIT to end; msg still holds the exit code of the
  // one taken here.
  if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
  return result;
}

void CWindowWnd::Close(UINT nRet) {
  // Posted rather than sent, because ShowModal picks up the result only from messages it takes
  // from the queue.
  if (m_hWnd && IsWindow(m_hWnd)) PostMessageW(m_hWnd, WM_CLOSE, nRet, 0);
}

void CWindowWnd::CenterWindow() {
  if (!m_hWnd || (GetWindowLongW(m_hWnd, GWL_STYLE) & WS_CHILD)) return;
  RECT window;
  GetWindowRect(m_hWnd, &window);
  const int w = window.right - window.left, h = window.bottom - window.top;

  HWND owner = GetWindow(m_hWnd, GW_OWNER);
  bool overOwner = owner && IsWindowVisible(owner) && !IsIconic(owner);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(overOwner ? owner : m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT work = monitor.rcWork;
  RECT centre = work;
  if (overOwner) GetWindowRect(owner, &centre);

  // An owner spanning 100 to 900 and a window 300 wide give 500 - 150 = 350.
  int x = (centre.left + centre.right) / 2 - w / 2;
  int y = (centre.top + centre.bottom) / 2 - h / 2;
  // Inside the work area; a window larger than it keeps its top-left corner visible.
  if (x + w > work.right) x = work.right - w;
  if (y + h > work.bottom) y = work.bottom - h;
  // Left and top are corrected last so that they win: with a work area from 0 to 1000 and a width
  // of 1200, x is first pulled to -200 and then set to 0.
  if (x < work.left) x = work.left;
  if (y < work.top) y = work.top;
  SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

WindowIcons LoadWindowIcons(HINSTANCE instance, UINT nRes) {
  auto load = [&](int cx, int cy) {
    return UniqueIcon(static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(nRes), IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR)));
  };
  WindowIcons icons;
  icons.big = load(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  icons.small = load(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
  return icons;
}

void CWindowWnd::SetIcon(UINT nRes) {
  if (m_hWnd) SetIcons(LoadWindowIcons(CPaintManagerUI::GetResourceDll(), nRes));
}

void CWindowWnd::SetIcons(WindowIcons icons) {
  if (!m_hWnd) return;
  // The small one first: a window given a large icon and no small one makes itself a small copy
  // of the large one (from the program's resource), which the small one would then replace.
  if (icons.small) {
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icons.small.get()));
    m_smallIcon = std::move(icons.small);
  }
  if (icons.big) {
    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icons.big.get()));
    m_bigIcon = std::move(icons.big);
  }
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // m_OldWndProc is DefWindowProcW unless RegisterSuperclass replaced it, so this one call serves
  // both kinds of class.
  return CallWindowProcW(m_OldWndProc, m_hWnd, uMsg, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND) {}

LRESULT CALLBACK CWindowWnd::WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return Route(hWnd, uMsg, wParam, lParam, DefWindowProcW);
}

LRESULT CALLBACK CWindowWnd::SuperclassProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The base procedure is looked up by class atom, because the object may not be attached to the
  // window yet.
  return Route(hWnd, uMsg, wParam, lParam, SuperProcOf(hWnd));
}

LRESULT CWindowWnd::Route(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, WNDPROC fallback) {
  CWindowWnd* self;
  if (uMsg == WM_NCCREATE) {
    self = static_cast<CWindowWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    if (self) {
      // CreateWindowExW has not returned yet, so the handle is stored here for handlers that run
      // during creation.
      self->m_hWnd = hWnd;
      SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
  } else {
    self = reinterpret_cast<CWindowWnd*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  }
  // Reached by messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, by those after the
  // link is cut, and by windows created without an object.
  if (!self) return CallWindowProcW(fallback, hWnd, uMsg, wParam, lParam);

  LRESULT result = 0;
  try {
    result = self->HandleMessage(uMsg, wParam, lParam);
  } catch (...) {
    // Nothing may unwind through the system's code: refuse creation, else default handling.
    if (uMsg == WM_NCCREATE) result = FALSE;
    else if (uMsg == WM_CREATE) result = -1;
    else result = CallWindowProcW(fallback, hWnd, uMsg, wParam, lParam);
  }
  // Runs after HandleMessage, so the handler still sees a valid m_hWnd during WM_NCDESTROY.
  if (uMsg == WM_NCDESTROY) {
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
    self->m_hWnd = nullptr;
    self->m_bigIcon.reset();
    self->m_smallIcon.reset();
    // A window whose creation failed gets no final message: Create returns none and the
    // caller still owns the object.
    if (!self->m_bCreating) {
      try {
        self->OnFinalMessage(hWnd);  // may delete the object
      } catch (...) {
      }
    }
  }
  // The result is a local, since the object may no longer exist at this point.
  return result;
}

}  // namespace DuiLib
