#pragma once
// The uninstall entry's "EstimatedSize": what Windows' program list shows as the product's size.
#include <string>
#include <vector>

// The size of the files in `folder` in KB, rounded up, leaving out the files named in `leftOut`
// (each a name in the folder). At most 0xFFFFFFFF, the most a DWORD value holds.
unsigned long InstalledSizeKb(const std::wstring& folder, const std::vector<std::wstring>& leftOut);
