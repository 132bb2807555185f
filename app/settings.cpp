#include "app/settings.h"

#include <windows.h>
#include <shlobj.h>

#include "base/path.h"

namespace {

constexpr wchar_t kSection[] = L"Settings";
constexpr wchar_t kProductFolder[] = L"QUOR-RDS";
constexpr wchar_t kFileName[] = L"config.ini";
constexpr DWORD kValueUnits = 260;        // so a value comes back cut to 259 units

// A drive's or a share's full path, as the shell names the folder.
bool IsFullPath(const wchar_t* path) {
  return (path[0] != L'\0' && path[1] == L':' && path[2] == L'\\') || (path[0] == L'\\' && path[1] == L'\\');
}

// The per-user setting that the shell answers CSIDL_APPDATA from, expanded; empty without one.
// Asking the shell itself loads it and the window system with it, which a silent installation
// has no need of until its shortcut steps.
std::wstring AppDataSetting() {
  wchar_t value[MAX_PATH] = {};
  DWORD size = sizeof(value) - sizeof(wchar_t);
  DWORD type = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                   L"AppData", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, value, &size) != ERROR_SUCCESS)
    return {};
  std::wstring path = value;
  if (type == REG_EXPAND_SZ) {
    wchar_t expanded[MAX_PATH] = {};
    const DWORD n = ExpandEnvironmentStringsW(value, expanded, MAX_PATH);
    if (n == 0 || n > MAX_PATH) return {};
    path = expanded;
  }
  return IsFullPath(path.c_str()) ? path : std::wstring();
}

// The application-data folder, or empty when the shell cannot say.
std::wstring AppDataFolder() {
  std::wstring setting = AppDataSetting();
  if (!setting.empty()) return setting;
  wchar_t path[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE)) return {};
  return path;
}

bool PathExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

std::wstring ReadSetting(const std::wstring& key, const std::wstring& defaultValue) {
  std::wstring appData = AppDataFolder();
  if (appData.empty()) return defaultValue;
  std::wstring file = JoinPath(JoinPath(appData, kProductFolder), kFileName);
  // A settings path must fit the 260-unit buffer the product uses; with a longer one, reads fall
  // back to their default and writes are dropped.
  if (!FitsPathLimit(file) || !PathExists(file)) return defaultValue;

  wchar_t value[kValueUnits] = {};
  GetPrivateProfileStringW(kSection, key.c_str(), defaultValue.c_str(), value, kValueUnits,
                           file.c_str());
  return value;
}

bool WriteSetting(const std::wstring& key, const std::wstring& value) {
  std::wstring appData = AppDataFolder();
  if (appData.empty()) return false;
  std::wstring folder = JoinPath(appData, kProductFolder);
  std::wstring file = JoinPath(folder, kFileName);
  if (!FitsPathLimit(file)) return false;
  if (!PathExists(folder) && !CreateDirectoryW(folder.c_str(), nullptr)) return false;
  return WritePrivateProfileStringW(kSection, key.c_str(), value.c_str(), file.c_str()) != FALSE;
}

std::wstring ReadInstallModeSetting() { return ReadSetting(L"QUOR-RDS", L"Default"); }

std::wstring StoreWizardSettings(const std::wstring& language) {
  // The value read after a successful write is the one written: only a failed write reads back.
  const std::wstring inEffect = WriteSetting(L"Language", language) ? language : ReadSetting(L"Language", language);
  if (ReadSetting(L"PeerForward", L"Default") != L"off") WriteSetting(L"PeerForward", L"on");
  return inEffect;
}
