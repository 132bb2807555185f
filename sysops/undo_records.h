#pragma once
// What a write is about to replace, kept so that the write can be undone exactly: a registry
// value below HKEY_LOCAL_MACHINE (with whether its key existed) and a small file (a shortcut).
#include <windows.h>

#include <string>
#include <vector>

struct SavedHklmValue {
  std::wstring keyPath;
  std::wstring valueName;
  bool keyExisted = false;
  bool valueExisted = false;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// The value as it is now (in the view the installer writes, as WriteHklmString does).
SavedHklmValue SaveHklmValue(const std::wstring& keyPath, const std::wstring& valueName);

// Puts the value back as saved: its old type and bytes, or no value when there was none, and no
// key when the key did not exist and holds nothing else now. True when that is the state.
bool RestoreHklmValue(const SavedHklmValue& saved);

struct SavedFile {
  std::wstring path;
  bool existed = false;
  DWORD attributes = 0;
  FILETIME writeTime{};
  std::string bytes;
};

// A file of at most `limit` bytes as it is now; `existed` false when there is none. False when
// it exists but cannot be read whole (nothing that cannot be put back may be replaced).
bool SaveSmallFile(const std::wstring& path, SavedFile& saved, DWORD limit = 1 << 20);

// Writes the saved bytes, attributes and time back, or deletes the file when there was none.
bool RestoreSmallFile(const SavedFile& saved);
