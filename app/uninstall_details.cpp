#include "app/uninstall_details.h"

#include "base/path.h"
#include "sysops/folder_size.h"
#include "sysops/registration.h"

unsigned long InstalledSizeKb(const std::wstring& folder, const std::vector<std::wstring>& leftOut) {
  unsigned long long bytes = FolderFilesBytes(folder);
  for (const std::wstring& name : leftOut) {
    const unsigned long long size = FileBytes(JoinPath(folder, name));
    bytes -= size < bytes ? size : bytes;
  }
  const unsigned long long kb = (bytes + 1023) / 1024;
  return kb > 0xFFFFFFFFull ? 0xFFFFFFFFul : static_cast<unsigned long>(kb);
}

void WriteUninstallDetails(const std::wstring& uninstallKey, const std::wstring& folder,
                           const std::vector<std::wstring>& leftOut) {
  WriteHklmString(uninstallKey, L"InstallLocation", folder);
  WriteHklmDword(uninstallKey, L"EstimatedSize", InstalledSizeKb(folder, leftOut));
  WriteHklmDword(uninstallKey, L"NoModify", 1);
  WriteHklmDword(uninstallKey, L"NoRepair", 1);
}
