#pragma once
// The installation folder against this machine: its drive, the payload's longest name, and what
// of it exists already.
#include <windows.h>

#include <string>

#include "app/folder_rules.h"

// The text rules of folder_rules.h with the longest name the installation writes below the folder
// (the payload's longest entry, the program, the version marker), that its drive exists, that no
// part of it is a file, and that a file can be written where it is or would be made. The wizard
// asks before it leaves the folder's page, the installation again before it touches anything.
FolderProblem CheckInstallFolder(const std::wstring& folder, HMODULE payloadModule);

// True only when the system says the path does not exist; a path it cannot look at counts as
// existing, so that nothing of it is ever taken for ours.
bool IsMissing(const std::wstring& path);

// The outermost folder of `folder` that does not exist yet (creating `folder` creates it and
// everything below), or empty when `folder` exists.
std::wstring FirstMissingFolder(const std::wstring& folder);
