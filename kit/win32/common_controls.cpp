#include "kit/win32/common_controls.h"

namespace DuiLib::comctl {

namespace {

struct Functions {
  decltype(&::InitCommonControlsEx) init = nullptr;
  decltype(&::SetWindowSubclass) setSubclass = nullptr;
  decltype(&::RemoveWindowSubclass) removeSubclass = nullptr;
  decltype(&::DefSubclassProc) defSubclassProc = nullptr;
};

template <typename Fn>
void Find(HMODULE module, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const Functions& Loaded() {
  static const Functions functions = [] {
    Functions f;
    // The manifest's activation context makes this version 6; the module stays for the
    // process's life, as an imported one would.
    HMODULE module = LoadLibraryW(L"comctl32.dll");
    if (!module) return f;
    Find(module, "InitCommonControlsEx", f.init);
    Find(module, "SetWindowSubclass", f.setSubclass);
    Find(module, "RemoveWindowSubclass", f.removeSubclass);
    Find(module, "DefSubclassProc", f.defSubclassProc);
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
