// comctl32, loaded at its first use instead of with the program: Wine spends some 25 ms of every
// start loading it (its window classes, its themes) before the first frame, and only a shown edit
// field or a tooltip needs it.
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace DuiLib::comctl {

// The comctl32 functions of the same names. Without comctl32 they fail (false); DefSubclassProc
// then falls back to DefWindowProc, though no subclass can have been set.
bool InitCommonControlsEx(const INITCOMMONCONTROLSEX* classes);
bool SetWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data);
bool RemoveWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id);
LRESULT DefSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace DuiLib::comctl
