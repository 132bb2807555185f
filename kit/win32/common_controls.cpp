#include "kit/win32/common_controls.h"

#include "base/win32/system_library.h"

namespace DuiLib::comctl {

namespace {

struct Functions {
  decltype(&::InitCommonControlsEx) init = nullptr;
  decltype(&::SetWindowSubclass) setSubclass = nullptr;
  decltype(&::RemoveWindowSubclass) removeSubclass = nullptr;
  decltype(&::DefSubclassProc) defSubclassProc = nullptr;
};

const Functions& Loaded() {
  static const Functions functions = [] {
    Functions f;
    // The manifest's activation context makes this version 6; the module stays for the
    // process's life, as an imported one would.
    HMODULE module = LoadLibraryW(L"comctl32.dll");
    if (!module) return f;
    BindFunction(module, "InitCommonControlsEx", f.init);
    BindFunction(module, "SetWindowSubclass", f.setSubclass);
    BindFunction(module, "RemoveWindowSubclass", f.removeSubclass);
    BindFunction(module, "DefSubclassProc", f.defSubclassProc);
    return f;
  }();
  return functions;
}

}  // namespace

bool InitCommonControlsEx(const INITCOMMONCONTROLSEX* classes) {
  const Functions& f = Loaded();
  return f.init && f.init(classes);
}

bool SetWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data) {
  const Functions& f = Loaded();
  return f.setSubclass && f.setSubclass(hwnd, proc, id, data);
}

bool RemoveWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id) {
  const Functions& f = Loaded();
  return f.removeSubclass && f.removeSubclass(hwnd, proc, id);
}

LRESULT DefSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const Functions& f = Loaded();
  return f.defSubclassProc ? f.defSubclassProc(hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace DuiLib::comctl
