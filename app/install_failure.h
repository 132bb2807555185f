#pragma once
// Why an installation failed, and its line in the log. The popup's text comes from popup_texts.h.
#include <string>

#include "app/folder_rules.h"

enum class FailureKind {
  kFilesNotPlaced,    // the product's files could not be put in place (no finer reason known)
  kInstallerDamaged,  // the payload or the skin archive does not match the digest the build stored
  kNoSpace,           // the drive has less free space than the installation needs
  kFileInUse,         // another program holds a file that has to be replaced
  kFolderUnusable,    // the installation folder is refused
  kNotRegistered,     // the registry entries could not be written
  kNoShortcuts,       // a shortcut could not be made
};

struct InstallFailure {
  FailureKind kind = FailureKind::kFilesNotPlaced;
  std::wstring file;                    // kFileInUse: the file's name in the installation folder;
                                        // kNoShortcuts: the folder the shortcut goes in
  unsigned long long bytesNeeded = 0;   // kNoSpace
  FolderProblem folderProblem = FolderProblem::kNone;  // kFolderUnusable
};

// One English line for the log.
std::wstring FailureLogText(const InstallFailure& failure);

// A size as the popup shows it: "12.3 MB", "1.50 GB".
std::wstring SizeText(unsigned long long bytes);
