#include "sysops/undo_records.h"

#include "base/win32/unique_handle.h"

SavedHklmValue SaveHklmValue(const std::wstring& keyPath, const std::wstring& valueName) {
  SavedHklmValue saved;
  saved.keyPath = keyPath;
  saved.valueName = valueName;
  RegKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_QUERY_VALUE, key.receive()) != ERROR_SUCCESS)
    return saved;
  saved.keyExisted = true;
  DWORD bytes = 0;
  if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &saved.type, nullptr, &bytes) != ERROR_SUCCESS)
    return saved;
  saved.data.resize(bytes);
  if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &saved.type, saved.data.data(), &bytes) !=
      ERROR_SUCCESS)
    return saved;
  saved.data.resize(bytes);
  saved.valueExisted = true;
  return saved;
}

bool RestoreHklmValue(const SavedHklmValue& saved) {
  if (!saved.keyExisted) {
    // The key was made by the write; what it holds now is ours alone.
    const LSTATUS status = RegDeleteKeyW(HKEY_LOCAL_MACHINE, saved.keyPath.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }
  RegKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, saved.keyPath.c_str(), 0, KEY_SET_VALUE, key.receive()) != ERROR_SUCCESS)
    return false;
  if (!saved.valueExisted) {
    const LSTATUS status = RegDeleteValueW(key.get(), saved.valueName.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }
  return RegSetValueExW(key.get(), saved.valueName.c_str(), 0, saved.type, saved.data.data(),
                        static_cast<DWORD>(saved.data.size())) == ERROR_SUCCESS;
}

bool SaveSmallFile(const std::wstring& path, SavedFile& saved, DWORD limit) {
  saved = SavedFile{};
  saved.path = path;
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.get(), &info) || info.nFileSizeHigh != 0 || info.nFileSizeLow > limit)
    return false;
  saved.bytes.resize(info.nFileSizeLow);
  DWORD read = 0;
  if (!saved.bytes.empty() &&
      (!ReadFile(file.get(), saved.bytes.data(), info.nFileSizeLow, &read, nullptr) || read != info.nFileSizeLow))
    return false;
  saved.existed = true;
  saved.attributes = info.dwFileAttributes;
  saved.writeTime = info.ftLastWriteTime;
  return true;
}

bool RestoreSmallFile(const SavedFile& saved) {
  SetFileAttributesW(saved.path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!saved.existed) return DeleteFileW(saved.path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
  UniqueHandle file(CreateFileW(saved.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  if (!saved.bytes.empty() &&
      (!WriteFile(file.get(), saved.bytes.data(), static_cast<DWORD>(saved.bytes.size()), &written, nullptr) ||
       written != saved.bytes.size()))
    return false;
  SetFileTime(file.get(), nullptr, nullptr, &saved.writeTime);
  file.reset();
  return SetFileAttributesW(saved.path.c_str(), saved.attributes) != 0;
}
