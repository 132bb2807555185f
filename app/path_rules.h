#pragma once
// Small text rules for installation folders.
#include <string>

// Replaces each pair of consecutive backslashes by one, searching on after the kept one, so a run
// of n backslashes becomes ceil(n/2). A leading "\\" (a network path) is kept as it is.
void CollapseDoubledBackslashes(std::wstring& path);

// Whether two folders name the same place for the purpose of moving the prepared files: equal
// apart from the case of ASCII letters and trailing backslashes.
bool IsSameFolder(const std::wstring& a, const std::wstring& b);

// The uninstaller's command line as Windows runs it: in quotation marks when it holds a blank.
std::wstring QuoteIfBlank(const std::wstring& path);
