#pragma once
// Whether a folder text can be an installation folder. Portable: the text alone decides; whether
// its drive exists is asked of the system elsewhere (folder_check.h).
#include <cstddef>
#include <string>

enum class FolderProblem {
  kNone,
  kEmpty,
  kRelative,   // not a full path: "QUOR", "..\x", "\x", "C:x", or a "." or ".." part
  kDriveRoot,  // "C:\" or a share's root: the product gets a folder of its own
  kTooLong,    // a file path built below it would pass the system's limit (base/path.h)
  kNoDrive,    // its drive does not exist (found by folder_check)
  kBelowFile,  // a part of it is a file, so no folder can be made there (found by folder_check)
  kNotWritable,  // nothing can be written where it is or would be made (found by folder_check)
};

// `longestName`: the longest name the installation appends below the folder (the longest
// payload entry, the program, the version marker).
FolderProblem CheckFolderText(const std::wstring& folder, size_t longestName);

// A short English text for the log.
const wchar_t* FolderProblemText(FolderProblem problem);

// "X:\" for a folder with a drive letter, else empty (a network path).
std::wstring DriveRootOf(const std::wstring& folder);

// `folder` with the product's own folder name below it: the silent "/D=" folder becomes
// "<folder>\QUOR-RDS", with no doubled separator when the folder ends in one.
std::wstring ProductFolderBelow(const std::wstring& folder);
