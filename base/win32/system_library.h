// Libraries loaded at first use rather than imported: a program that needs one only on some paths
// does not pay for loading it at start.
#pragma once

#include <windows.h>

#include <string>

#include "base/path.h"

// The library from the system folder only (never the program's own folder, which may hold a
// planted copy), or the one already loaded; null when it cannot be loaded. It stays loaded for
// the process's life, as an imported one would.
inline HMODULE LoadSystemLibrary(const wchar_t* name) {
  if (HMODULE loaded = GetModuleHandleW(name)) return loaded;
  wchar_t folder[MAX_PATH];
  UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  return LoadLibraryW(JoinPath(std::wstring(folder, n), name).c_str());
}

// Points fn at the library's function of that name; leaves it null when the library or the
// function is missing, so the caller can skip what needs it.
template <typename Fn>
void BindFunction(HMODULE module, const char* name, Fn& fn) {
  if (module) fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
