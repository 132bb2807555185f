/*
 * Finds the DPI to draw at by asking the newest Windows function first and stepping down when it
 * is absent or answers 0. A window tries its own DPI, then its monitor's, then the screen's.
 * Functions looked up at run time are kept in statics, so each lookup is made once per process.
 */
#include "kit/win32/dpi.h"

#include "base/win32/system_library.h"

namespace DuiLib {

namespace {

// 96 is the DPI of 100% scaling, used when there is no screen DC or no usable value.
int ScreenDpi() {
  HDC dc = GetDC(nullptr);
  if (!dc) return 96;
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

// GetDpiForMonitor lives in shcore.dll (Windows 8.1 and later); only the system folder is searched.
int MonitorDpi(HWND hwnd) {
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const GetDpiForMonitorFn getDpiForMonitor = [] {
    HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return FindFunction<GetDpiForMonitorFn>(shcore, "GetDpiForMonitor");
  }();
  // 0 means "no answer" and sends WindowDpi on to ScreenDpi.
  if (!getDpiForMonitor) return 0;
  constexpr int kEffectiveDpi = 0;
  UINT x = 0, y = 0;
  HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
  if (FAILED(getDpiForMonitor(monitor, kEffectiveDpi, &x, &y))) return 0;
  return static_cast<int>(y);
}

}  // namespace

int WindowDpi(HWND hwnd) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const GetDpiForWindowFn getDpiForWindow =
      FindFunction<GetDpiForWindowFn>(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
  if (getDpiForWindow && hwnd) {
    if (const UINT dpi = getDpiForWindow(hwnd)) return static_cast<int>(dpi);
  }
  if (hwnd) {
    if (const int dpi = MonitorDpi(hwnd)) return dpi;
  }
  return ScreenDpi();
}

int SystemDpi() {
  using GetDpiForSystemFn = UINT(WINAPI*)();
  static const GetDpiForSystemFn getDpiForSystem =
      FindFunction<GetDpiForSystemFn>(LoadSystemLibrary(L"user32.dll"), "GetDpiForSystem");  // maybe not loaded yet
  if (getDpiForSystem) {
    if (const UINT dpi = getDpiForSystem()) return static_cast<int>(dpi);
  }
  return ScreenDpi();
}

int DpiForNewWindow(HWND hwnd) {
  HWND owner = hwnd ? GetWindow(hwnd, GW_OWNER) : nullptr;
  // A null hwnd has no owner, stays null and ends at ScreenDpi.
  return WindowDpi(owner ? owner : hwnd);
}

}  // namespace DuiLib
