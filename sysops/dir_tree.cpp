#include "sysops/dir_tree.h"

#include <windows.h>

#include <vector>

#include "base/path.h"
#include "base/win32/unique_handle.h"

namespace {

// "." and every name beginning with ".." ("..", "..data") are never walked into or copied.
bool IsSkippedName(const wchar_t* name) {
  return (name[0] == L'.' && name[1] == L'\0') || (name[0] == L'.' && name[1] == L'.');
}

bool IsReparsePoint(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool IsDirectory(DWORD attributes) { return attributes & FILE_ATTRIBUTE_DIRECTORY; }

std::vector<std::wstring> SplitAtBackslashes(const std::wstring& path) {
  std::vector<std::wstring> tokens;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find(L'\\', start);
    if (end == std::wstring::npos) end = path.size();
    if (end > start) tokens.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return tokens;
}

// The absolute form of a folder with separators as backslashes and no trailing separator, for
// comparing two folders.
std::wstring ComparableFolder(const std::wstring& folder) {
  std::wstring full(MAX_PATH, L'\0');
  DWORD n = GetFullPathNameW(folder.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (n >= full.size()) {
    full.resize(n);
    n = GetFullPathNameW(folder.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (n == 0 || n >= full.size()) full = folder;
  else full.resize(n);
  while (!full.empty() && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  return full;
}

// Whether `inner` is `outer` or lies below it; file names compare without regard to case.
bool IsSameOrInside(const std::wstring& inner, const std::wstring& outer) {
  const std::wstring a = ComparableFolder(inner);
  const std::wstring b = ComparableFolder(outer);
  if (a.size() < b.size()) return false;
  if (CompareStringOrdinal(a.c_str(), static_cast<int>(b.size()), b.c_str(), static_cast<int>(b.size()),
                           TRUE) != CSTR_EQUAL) {
    return false;
  }
  return a.size() == b.size() || a[b.size()] == L'\\';
}

// The listing pattern of a folder; empty when it would pass the path limit, and then the folder
// cannot be walked.
std::wstring ListingPattern(const std::wstring& folder) {
  std::wstring pattern = JoinPath(folder, L"*.*");
  return FitsPathLimit(pattern) ? pattern : std::wstring();
}

bool CopyTree(const std::wstring& source, const std::wstring& destination) {
  const std::wstring pattern = ListingPattern(source);
  if (pattern.empty() || !CreateDirectoryPath(destination)) return false;
  WIN32_FIND_DATAW entry;
  FindHandle listing(FindFirstFileW(pattern.c_str(), &entry));
  if (!listing.valid()) return true;  // a missing or unreadable source has nothing to copy
  do {
    if (IsSkippedName(entry.cFileName) || IsReparsePoint(entry.dwFileAttributes)) continue;
    const std::wstring from = JoinPath(source, entry.cFileName);
    const std::wstring to = JoinPath(destination, entry.cFileName);
    if (!FitsPathLimit(from) || !FitsPathLimit(to)) return false;
    const bool copied = IsDirectory(entry.dwFileAttributes) ? CopyTree(from, to)
                                                           : CopyFileW(from.c_str(), to.c_str(), FALSE);
    if (!copied) return false;
  } while (FindNextFileW(listing.get(), &entry));
  return true;
}

// Read-only keeps a file or folder from being deleted; hidden and system are taken with it, so
// that nothing the installer put there (an entry's own attributes included) makes a clean-up stop.
constexpr DWORD kKeepingAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// Never on a link: Wine changes a link's target rather than the link.
void ClearKeepingAttributes(const std::wstring& path, DWORD attributes) {
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kKeepingAttributes) && !IsReparsePoint(attributes))
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

void NoteStuck(std::wstring* stuck, const std::wstring& path) {
  if (stuck && stuck->empty()) *stuck = path;
}

bool DeleteTree(const std::wstring& folder, DWORD attributes, std::wstring* stuck);

// Empties `folder`, stopping at the first file that cannot be deleted.
bool DeleteContent(const std::wstring& folder, std::wstring* stuck) {
  const std::wstring pattern = ListingPattern(folder);
  if (pattern.empty()) {
    NoteStuck(stuck, folder);
    return false;
  }
  WIN32_FIND_DATAW entry;
  FindHandle listing(FindFirstFileW(pattern.c_str(), &entry));
  if (!listing.valid()) return true;
  do {
    if (IsSkippedName(entry.cFileName)) continue;
    const std::wstring path = JoinPath(folder, entry.cFileName);
    if (!FitsPathLimit(path)) {
      NoteStuck(stuck, path);
      return false;
    }
    if (IsDirectory(entry.dwFileAttributes)) {
      // A folder link is removed as itself; its target is never listed. A sub-folder that stays
      // makes the final removal of this folder fail.
      if (IsReparsePoint(entry.dwFileAttributes)) {
        if (!RemoveDirectoryW(path.c_str())) NoteStuck(stuck, path);
      } else {
        DeleteTree(path, entry.dwFileAttributes, stuck);
      }
      continue;
    }
    ClearKeepingAttributes(path, entry.dwFileAttributes);
    if (!DeleteFileW(path.c_str())) {
      NoteStuck(stuck, path);
      return false;
    }
  } while (FindNextFileW(listing.get(), &entry));
  return true;
}

bool DeleteTree(const std::wstring& folder, DWORD attributes, std::wstring* stuck) {
  if (IsReparsePoint(attributes)) {
    if (RemoveDirectoryW(folder.c_str())) return true;
    NoteStuck(stuck, folder);
    return false;
  }
  ClearKeepingAttributes(folder, attributes);
  if (!DeleteContent(folder, stuck)) return false;
  if (RemoveDirectoryW(folder.c_str())) return true;
  NoteStuck(stuck, folder);
  return false;
}

// Whether anything is there, as the shell's PathFileExists tells it (which would load the shell's
// libraries, and the window system with them, into a silent installation).
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

bool CreateDirectoryPath(const std::wstring& path) {
  if (!FitsPathLimit(path)) return false;
  if (Exists(path)) return true;
  const std::vector<std::wstring> tokens = SplitAtBackslashes(path);
  const bool network = path.compare(0, 2, L"\\\\") == 0;
  std::wstring level = network ? L"\\\\" : L"";
  size_t i = 0;
  if (network && tokens.size() >= 2) level += tokens[i++] + L"\\";  // the server is no level
  for (; i < tokens.size(); ++i) {
    level += tokens[i] + L"\\";
    if (!Exists(level) && !CreateDirectoryW(level.c_str(), nullptr)) return false;
  }
  return true;
}

bool CopyDirectoryTree(const std::wstring& source, const std::wstring& destination) {
  if (source.empty() || destination.empty()) return false;
  if (!FitsPathLimit(source) || !FitsPathLimit(destination)) return false;
  // Copying into itself would descend into the copy being made until the path is too long.
  if (IsSameOrInside(destination, source)) return false;
  return CopyTree(source, destination);
}

bool DeleteDirectoryTree(const std::wstring& folder, std::wstring* stuck) {
  if (stuck) stuck->clear();
  if (folder.empty()) return false;  // the listing pattern would name the current drive's root
  if (!FitsPathLimit(folder)) {
    NoteStuck(stuck, folder);
    return false;
  }
  return DeleteTree(folder, GetFileAttributesW(folder.c_str()), stuck);
}

MoveResult MoveDirectoryTree(const std::wstring& source, const std::wstring& destination) {
  if (!CopyDirectoryTree(source, destination)) return MoveResult::kNotCopied;
  return DeleteDirectoryTree(source) ? MoveResult::kMoved : MoveResult::kSourceKept;
}
