#include "app/edition_switch.h"

#include "app/install_log.h"
#include "base/path.h"
#include "base/win32/unique_handle.h"

namespace {

constexpr DWORD kLongestLinkBytes = 1 << 20;  // a shell link is a few kilobytes

// The values of an open key, all of them, or false when one cannot be read.
bool ReadAllValues(HKEY key, std::vector<std::wstring>& names, std::vector<DWORD>& types,
                   std::vector<std::vector<BYTE>>& data) {
  DWORD count = 0, longestName = 0, longestData = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName, &longestData,
                       nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  for (DWORD i = 0; i < count; ++i) {
    std::wstring name(longestName + 1, L'\0');
    std::vector<BYTE> bytes(longestData);
    DWORD nameUnits = longestName + 1, size = longestData, type = 0;
    if (RegEnumValueW(key, i, name.data(), &nameUnits, nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS)
      return false;
    name.resize(nameUnits);
    bytes.resize(size);
    names.push_back(name);
    types.push_back(type);
    data.push_back(bytes);
  }
  return true;
}

bool ReadWholeFile(const std::wstring& path, std::vector<char>& bytes) {
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size;
  if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > kLongestLinkBytes) return false;
  bytes.resize(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  return ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size();
}

void WriteWholeFile(const std::wstring& path, const std::vector<char>& bytes) {
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (file) WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

bool IsEditionRegistered(const Edition& edition) {
  RegKey key;
  return RegOpenKeyExW(HKEY_LOCAL_MACHINE, AppPathsKey(edition).c_str(), 0, KEY_QUERY_VALUE, key.receive()) ==
         ERROR_SUCCESS;
}

OtherEditionCleanup::OtherEditionCleanup(const Edition& other, std::wstring startMenuFolder,
                                         std::wstring desktopFolder)
    : m_sAppPathsKey(AppPathsKey(other)) {
  if (!startMenuFolder.empty()) {
    m_links.push_back(JoinPath(startMenuFolder, other.linkName));
    m_links.push_back(JoinPath(startMenuFolder, other.uninstallLinkName));
  }
  if (!desktopFolder.empty()) m_links.push_back(JoinPath(desktopFolder, other.linkName));
}

bool OtherEditionCleanup::Remove() {
  bool removed = RemoveAppPathsKey();
  for (const std::wstring& link : m_links) removed = RemoveLink(link) && removed;
  return removed;
}

bool OtherEditionCleanup::RemoveAppPathsKey() {
  RegKey key;
  const LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, m_sAppPathsKey.c_str(), 0, KEY_READ, key.receive());
  if (opened == ERROR_FILE_NOT_FOUND) return true;  // that edition is not registered
  std::vector<std::wstring> names;
  std::vector<DWORD> types;
  std::vector<std::vector<BYTE>> data;
  // Nothing is taken away that could not be put back.
  if (opened != ERROR_SUCCESS || !ReadAllValues(key.get(), names, types, data)) return false;
  key.reset();
  if (RegDeleteKeyW(HKEY_LOCAL_MACHINE, m_sAppPathsKey.c_str()) != ERROR_SUCCESS) {
    LogLine(L"the other edition's key " + m_sAppPathsKey + L" could not be removed");
    return false;
  }
  for (size_t i = 0; i < names.size(); ++i) m_keyValues.push_back({names[i], types[i], data[i]});
  m_bKeyRemoved = true;
  LogLine(L"removed the other edition's key " + m_sAppPathsKey);
  return true;
}

bool OtherEditionCleanup::RemoveLink(const std::wstring& path) {
  if (!FitsPathLimit(path) || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  SavedFile saved{path, {}};
  if (!ReadWholeFile(path, saved.bytes) || !DeleteFileW(path.c_str())) {
    LogLine(L"the other edition's link " + path + L" could not be removed");
    return false;
  }
  m_removedLinks.push_back(std::move(saved));
  LogLine(L"removed the other edition's link " + path);
  return true;
}

void OtherEditionCleanup::Restore() {
  if (m_bKeyRemoved) {
    RegKey key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_sAppPathsKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, key.receive(), nullptr) == ERROR_SUCCESS) {
      for (const SavedValue& value : m_keyValues)
        RegSetValueExW(key.get(), value.name.c_str(), 0, value.type, value.data.data(),
                       static_cast<DWORD>(value.data.size()));
    }
    m_bKeyRemoved = false;
    LogLine(L"put back the other edition's key " + m_sAppPathsKey);
  }
  for (const SavedFile& link : m_removedLinks) {
    WriteWholeFile(link.path, link.bytes);
    LogLine(L"put back the other edition's link " + link.path);
  }
  m_removedLinks.clear();
}
