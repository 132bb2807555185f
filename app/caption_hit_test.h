#pragma once
// The hit test of the installer's frameless windows: inside the caption band given by the layout,
// a press on anything but a button, scroll bar or rich edit drags the window.
#include <windows.h>

#include "kit/win32/paint_manager_ui.h"

LRESULT CaptionHitTest(HWND window, DuiLib::CPaintManagerUI& pm, LPARAM screenPoint);
