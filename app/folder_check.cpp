#include "app/folder_check.h"

#include <algorithm>

#include "base/path.h"
#include "base/win32/unique_handle.h"
#include "sysops/payload.h"
#include "base/decimal.h"

namespace {

// The longest entry name of the module's payload archive, 0 when it cannot be read (the
// extraction then fails on its own).
size_t LongestPayloadEntryName(HMODULE module) {
  const PayloadArchive payload(module);
  ZipArchive* archive = payload.get();
  if (!archive) return 0;
  size_t longest = 0;
  ArchiveEntry count;
  if (GetArchiveEntry(archive, -1, &count) == kZipOk) {
    for (int32_t i = 0; i < count.index; ++i) {
      ArchiveEntry entry;
      if (GetArchiveEntry(archive, i, &entry) == kZipOk) longest = std::max(longest, entry.name.size());
    }
  }
  return longest;
}

std::wstring ParentOf(const std::wstring& path) {
  size_t end = path.find_last_not_of(L"\\/");
  if (end == std::wstring::npos) return {};
  size_t separator = path.find_last_of(L"\\/", end);
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

// Whether a file can be made in the folder: a hidden probe that goes again when its handle closes.
bool CanWriteInto(const std::wstring& folder) {
  const std::wstring probe = JoinPath(folder, L".quor-rds-probe-" + DecimalText(GetCurrentProcessId()));
  UniqueHandle file(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  return file.valid() || GetLastError() == ERROR_FILE_EXISTS;
}

// What the system says of the innermost part of the folder that is there (the folder itself when
// it exists): a file, where a folder must be, or a folder nothing can be written into.
FolderProblem CheckFolderPlace(const std::wstring& folder) {
  for (std::wstring path = folder; !path.empty(); path = ParentOf(path)) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) continue;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return FolderProblem::kBelowFile;
    return CanWriteInto(path) ? FolderProblem::kNone : FolderProblem::kNotWritable;
  }
  return FolderProblem::kNone;  // nothing of it can be looked at: the extraction reports it
}

}  // namespace

FolderProblem CheckInstallFolder(const std::wstring& folder, HMODULE payloadModule, size_t extraUnits) {
  const size_t longest = extraUnits + std::max({LongestPayloadEntryName(payloadModule), wcslen(L"quor_server.exe"),
                                                wcslen(L"quor_client.exe"), wcslen(L"version.txt")});
  FolderProblem problem = CheckFolderText(folder, longest);
  if (problem != FolderProblem::kNone) return problem;
  const std::wstring root = DriveRootOf(folder);
  if (!root.empty() && GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR) return FolderProblem::kNoDrive;
  return CheckFolderPlace(folder);
}

FolderProblem ResolveInstallFolder(const std::wstring& text, HMODULE payloadModule, size_t extraUnits,
                                   std::wstring& folder) {
  folder = text;
  if (IsDevicePath(text)) return FolderProblem::kDevicePath;
  // The text's own form first: a relative one would be resolved against the current folder.
  FolderProblem problem = CheckFolderText(text, 0);
  if (problem != FolderProblem::kNone && problem != FolderProblem::kTooLong) return problem;
  wchar_t full[kMaxPathUnits + 1] = {};
  const DWORD n = GetFullPathNameW(text.c_str(), kMaxPathUnits + 1, full, nullptr);
  if (n == 0) return FolderProblem::kRelative;
  if (n > kMaxPathUnits) return FolderProblem::kTooLong;
  folder.assign(full, n);
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  return CheckInstallFolder(folder, payloadModule, extraUnits);
}

bool IsMissing(const std::wstring& path) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  // Read at once, before another system call can replace it.
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::wstring FirstMissingFolder(const std::wstring& folder) {
  if (!IsMissing(folder)) return {};
  std::wstring outermost = folder;
  // When only C:\a exists, C:\a\b\c climbs to C:\a\b and stops there. The size test ends the climb
  // at a bare drive such as "C:", which is no folder to create.
  for (std::wstring parent = ParentOf(outermost); parent.size() > 3 && IsMissing(parent);
       parent = ParentOf(parent))
    outermost = parent;
  return outermost;
}
