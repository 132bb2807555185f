#include "app/folder_rules.h"

#include <vector>

#include "base/path.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

bool HasDrivePrefix(const std::wstring& folder) {
  return folder.size() >= 2 && IsDriveLetter(folder[0]) && folder[1] == L':';
}

bool IsNetworkPath(const std::wstring& folder) {
  return folder.size() >= 2 && IsSeparator(folder[0]) && IsSeparator(folder[1]);
}

// The non-empty parts of `folder` from `from` on.
std::vector<std::wstring> PartsOf(const std::wstring& folder, size_t from) {
  std::vector<std::wstring> parts;
  std::wstring part;
  // Goes one step past the end so that the last part is stored too. Doubled or trailing separators
  // only produce empty parts, which are left out.
  for (size_t i = from; i <= folder.size(); ++i) {
    if (i == folder.size() || IsSeparator(folder[i])) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += folder[i];
    }
  }
  return parts;
}

}  // namespace

FolderProblem CheckFolderText(const std::wstring& folder, size_t longestName) {
  if (folder.empty()) return FolderProblem::kEmpty;
  std::vector<std::wstring> parts;
  size_t rootParts = 0;  // the parts that only name the root: none for a drive, server and share
  if (HasDrivePrefix(folder)) {
    // "C:" alone passes here and is reported as a drive root below; "C:x" depends on the drive's
    // current folder and is refused.
    if (folder.size() > 2 && !IsSeparator(folder[2])) return FolderProblem::kRelative;
    parts = PartsOf(folder, 2);
  } else if (IsNetworkPath(folder)) {
    parts = PartsOf(folder, 2);
    rootParts = 2;
  } else {
    return FolderProblem::kRelative;
  }
  for (const std::wstring& part : parts)
    if (part == L"." || part == L"..") return FolderProblem::kRelative;
  // C:\a has 1 part against 0 and passes; \\server\share has 2 against 2 and is only a root.
  if (parts.size() <= rootParts) return FolderProblem::kDriveRoot;
  // folder, separator and name: a longer path fits no system buffer
  if (folder.size() + 1 + longestName > kMaxPathUnits) return FolderProblem::kTooLong;
  return FolderProblem::kNone;
}

const wchar_t* FolderProblemText(FolderProblem problem) {
  switch (problem) {
    case FolderProblem::kNone: return L"usable";
    case FolderProblem::kEmpty: return L"empty";
    case FolderProblem::kRelative: return L"not a full path";
    case FolderProblem::kDriveRoot: return L"a drive or share root";
    case FolderProblem::kTooLong: return L"too long for the files below it";
    case FolderProblem::kNoDrive: return L"on a drive that does not exist";
    case FolderProblem::kBelowFile: return L"below a file";
    case FolderProblem::kNotWritable: return L"not writable";
  }
  return L"?";
}

std::wstring DriveRootOf(const std::wstring& folder) {
  if (!HasDrivePrefix(folder)) return {};
  return folder.substr(0, 2) + L"\\";
}

std::wstring ProductFolderBelow(const std::wstring& folder) {
  // "C:\" becomes C:\QUOR-RDS, and "C:\a" becomes C:\a\QUOR-RDS.
  const bool endsInSeparator = !folder.empty() && IsSeparator(folder.back());
  return folder + (endsInSeparator ? L"QUOR-RDS" : L"\\QUOR-RDS");
}
