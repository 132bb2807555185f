#pragma once
// The uninstall entry's values beside the nine of the registration step: what Windows' program
// list reads for the folder, the size and its "Change" and "Repair" buttons.
#include <string>
#include <vector>

// The size of the files in `folder` in KB, rounded up, leaving out the files named in `leftOut`
// (each a name in the folder). At most 0xFFFFFFFF, the most a DWORD value holds.
unsigned long InstalledSizeKb(const std::wstring& folder, const std::vector<std::wstring>& leftOut);

// "InstallLocation" (the folder), "EstimatedSize" (InstalledSizeKb), and "NoModify" and
// "NoRepair" (1: there is nothing to modify or repair), below the uninstall key.
void WriteUninstallDetails(const std::wstring& uninstallKey, const std::wstring& folder,
                           const std::vector<std::wstring>& leftOut);
