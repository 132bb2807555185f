#pragma once
// How much the files of a folder take, for the size that Windows' program list shows.
#include <string>

// The sizes of the files below `folder` added up, sub-folders included. Links (reparse points)
// are not followed, and neither files nor folders that cannot be listed count.
unsigned long long FolderFilesBytes(const std::wstring& folder);

// A file's size, or 0 when it is missing or not a file.
unsigned long long FileBytes(const std::wstring& path);
