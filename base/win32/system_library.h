// Libraries loaded at first use rather than imported: a program that needs one only on some paths
// does not pay for loading it at start.
#pragma once

#include <windows.h>

#include <string>

#include "base/path.h"

// The system folder, without a trailing separator; empty when it cannot be told.
inline std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH];
  const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  return n == 0 || n >= MAX_PATH ? std::wstring() : std::wstring(folder, n);
}

// The library from the system folder only (never the program's own folder, which may hold a
// planted copy), or the one already loaded; null when it cannot be loaded. It stays loaded for
// the process's life, as an imported one would.
inline HMODULE LoadSystemLibrary(const wchar_t* name) {
  if (HMODULE loaded = GetModuleHandleW(name)) return loaded;
  const std::wstring folder = SystemFolder();
  return folder.empty() ? nullptr : LoadLibraryW(JoinPath(folder, name).c_str());
}

// The library's function of that name as type Fn; null when the library or the function is
// missing, so the caller can skip what needs it.
template <typename Fn>
Fn FindFunction(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// The same, into a member of a table of functions.
template <typename Fn>
void BindFunction(HMODULE module, const char* name, Fn& fn) {
  fn = FindFunction<Fn>(module, name);
}
