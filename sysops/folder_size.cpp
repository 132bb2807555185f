#include "sysops/folder_size.h"

#include <windows.h>

#include "base/path.h"
#include "base/win32/unique_handle.h"

namespace {

unsigned long long SizeOf(const WIN32_FIND_DATAW& entry) {
  // Widened before the shift, since a 32-bit value can't be shifted by 32; high 1 and low 5 give
  // 4294967301.
  return (static_cast<unsigned long long>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
}

// Matches just "." and "..", so a folder named "..data" still counts; walking into "." would list
// the same folder again without end.
bool IsDotEntry(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

}  // namespace

unsigned long long FolderFilesBytes(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  FindHandle listing(FindFirstFileW(JoinPath(folder, L"*.*").c_str(), &entry));
  if (!listing.valid()) return 0;
  unsigned long long total = 0;
  do {
    if (IsDotEntry(entry.cFileName) || (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      total += FolderFilesBytes(JoinPath(folder, entry.cFileName));
    } else {
      total += SizeOf(entry);
    }
  } while (FindNextFileW(listing.get(), &entry));
  return total;
}

unsigned long long FileBytes(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return 0;
  }
  return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}
