#include "sysops/registration.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "base/path.h"
#include "base/win32/com.h"
#include "base/win32/system_library.h"
#include "base/win32/unique_handle.h"

namespace {

constexpr DWORD kDesktopBufferChars = 256;

// The installation's COM work (shortcuts, a program started through the shell) runs on its
// worker in the multithreaded apartment: it needs no window, so a silent run makes none (under
// Wine a single-threaded one's hidden window loads the display driver and connects to the X
// server). The shell link object is registered for both kinds of apartment, and starting a
// program involves no shell extension that would want a window's thread.
constexpr ComApartment kWorkerApartment = ComApartment::kMultiThreaded;

using WdcRunTaskAsInteractiveUserFn = HRESULT(WINAPI*)(LPCWSTR commandLine, LPCWSTR folder, DWORD reserved);

// The "Desktop" value of the user's Shell Folders key; empty when it cannot be read.
std::wstring UserDesktopFolder() {
  RegKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                    0, KEY_QUERY_VALUE, key.receive()) != ERROR_SUCCESS) {
    return {};
  }
  wchar_t buffer[kDesktopBufferChars] = {};
  DWORD bytes = sizeof buffer - sizeof(wchar_t);  // room kept for a terminator the value may lack
  DWORD type = 0;
  if (RegQueryValueExW(key.get(), L"Desktop", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes) !=
      ERROR_SUCCESS) {
    return {};
  }
  return buffer;
}

// Starts the program through wdc.dll, loaded from the system folder only. False when that is not
// available or reports failure.
bool RunAsInteractiveUser(const std::wstring& program, const std::wstring& workingFolder) {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExW(&version) || version.dwMajorVersion < 6) return false;
#pragma GCC diagnostic pop
  LoadedLibrary wdc(LoadLibraryExW(L"wdc.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  if (!wdc.get()) return false;
  auto run = FindFunction<WdcRunTaskAsInteractiveUserFn>(wdc.get(), "WdcRunTaskAsInteractiveUser");
  if (!run) return false;
  // Quoted: a path with blanks would otherwise start C:\Program.exe.
  const std::wstring commandLine = L"\"" + program + L"\" -i";
  if (!FitsPathLimit(commandLine)) return false;
  return run(commandLine.c_str(), workingFolder.c_str(), 0) == 0;
}

// Opens the key and creates it only if that fails. `key` must be empty on entry, because receive()
// hands out the handle's address without closing what it holds.
bool OpenOrCreateHklmKey(const std::wstring& keyPath, RegKey& key) {
  return RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_WRITE, key.receive()) == ERROR_SUCCESS ||
         RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                         nullptr, key.receive(), nullptr) == ERROR_SUCCESS;
}

}  // namespace

bool WriteHklmString(const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& text) {
  RegKey key;
  if (!OpenOrCreateHklmKey(keyPath, key)) return false;
  // REG_SZ data include the terminator and are counted in bytes: "abc" gives (3 + 1) * 2 = 8.
  const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  return RegSetValueExW(key.get(), valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        bytes) == ERROR_SUCCESS;
}

bool WriteHklmDword(const std::wstring& keyPath, const std::wstring& valueName, unsigned long value) {
  RegKey key;
  if (!OpenOrCreateHklmKey(keyPath, key)) return false;
  const DWORD data = value;
  return RegSetValueExW(key.get(), valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                        sizeof data) == ERROR_SUCCESS;
}

bool CreateShortcut(const Shortcut& shortcut, const std::wstring& linkPath) {
  for (const std::wstring* path : {&shortcut.target, &shortcut.workingFolder, &shortcut.icon, &linkPath})
    if (!FitsPathLimit(*path)) return false;
  ComInit com(kWorkerApartment);
  if (!com.ok()) return false;
  ComPtr<IShellLinkW> link;
  if (FAILED(CreateComInstance(CLSID_ShellLink, IID_IShellLinkW, link.receive()))) {
    return false;
  }
  ComPtr<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, file.receive()))) return false;
  link->SetPath(shortcut.target.c_str());
  if (!shortcut.workingFolder.empty()) link->SetWorkingDirectory(shortcut.workingFolder.c_str());
  if (!shortcut.icon.empty()) link->SetIconLocation(shortcut.icon.c_str(), 0);
  if (!shortcut.description.empty()) link->SetDescription(shortcut.description.c_str());
  return SUCCEEDED(file->Save(linkPath.c_str(), TRUE));
}

std::wstring CommonProgramsFolder() {
  wchar_t path[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_PROGRAMS, FALSE)) return {};
  return path;
}

bool RunsAsLocalSystem() {
  UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.receive())) return false;
  alignas(TOKEN_USER) BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE] = {};
  DWORD size = 0;
  if (!GetTokenInformation(token.get(), TokenUser, buffer, sizeof buffer, &size)) return false;
  return IsWellKnownSid(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, WinLocalSystemSid) != FALSE;
}

std::wstring DesktopFolder(bool localSystem) {
  if (!localSystem) return UserDesktopFolder();
  wchar_t path[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_DESKTOPDIRECTORY, FALSE)) return {};
  return path;
}

std::wstring CreateDesktopShortcut(const Shortcut& link, const std::wstring& linkName) {
  const std::wstring desktop = DesktopFolder(RunsAsLocalSystem());
  if (desktop.empty()) return {};
  // UTF-16 all the way: a detour through the ANSI code page would lose the name wherever that
  // code page lacks the Chinese characters.
  const std::wstring linkPath = JoinPath(desktop, linkName);
  return CreateShortcut(link, linkPath) ? linkPath : std::wstring();
}

LaunchResult LaunchAsInteractiveUser(const std::wstring& program, const std::wstring& workingFolder) {
  if (!FitsPathLimit(program) || !FitsPathLimit(workingFolder)) return LaunchResult::kPathTooLong;
  ComInit com(kWorkerApartment);
  if (RunAsInteractiveUser(program, workingFolder)) return LaunchResult::kInteractiveUser;
  // ShellExecuteW's result is a number above 32 on success, not a real handle.
  const auto started = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", program.c_str(), L"-i", workingFolder.c_str(), SW_SHOWNORMAL));
  return started > 32 ? LaunchResult::kShell : LaunchResult::kShellFailed;
}
