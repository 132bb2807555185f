// The DPI of a window's display. Per-monitor DPI functions are newer than Windows 7, so they are
// looked up at run time; where they are missing the system DPI serves.
#pragma once

#include <windows.h>

namespace DuiLib {

// The window's DPI as the system scales it for this process: its monitor's DPI when the process
// is per-monitor aware, the system DPI otherwise.
int WindowDpi(HWND hwnd);
// The DPI the system's own fonts and metrics are made for.
int SystemDpi();
// A window that is owned takes its owner's scale (it is shown over its owner).
int DpiForNewWindow(HWND hwnd);

}  // namespace DuiLib
