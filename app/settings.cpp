#include "app/settings.h"

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "base/path.h"

namespace {

constexpr wchar_t kSection[] = L"Settings";
constexpr wchar_t kProductFolder[] = L"QUOR-RDS";
constexpr wchar_t kFileName[] = L"config.ini";
constexpr DWORD kValueUnits = 260;        // so a value comes back cut to 259 units

// The application-data folder, or empty when the shell cannot say.
std::wstring AppDataFolder() {
  wchar_t path[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE)) return {};
  return path;
}

bool PathExists(const std::wstring& path) { return PathFileExistsW(path.c_str()) != FALSE; }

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

void WriteSetting(const std::wstring& key, const std::wstring& value) {
  std::wstring appData = AppDataFolder();
  if (appData.empty()) return;
  std::wstring folder = JoinPath(appData, kProductFolder);
  std::wstring file = JoinPath(folder, kFileName);
  if (!FitsPathLimit(file)) return;
  if (!PathExists(folder) && !CreateDirectoryW(folder.c_str(), nullptr)) return;
  WritePrivateProfileStringW(kSection, key.c_str(), value.c_str(), file.c_str());
}

std::wstring ReadInstallModeSetting() { return ReadSetting(L"QUOR-RDS", L"Default"); }
