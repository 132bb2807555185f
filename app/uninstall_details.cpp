#include "app/uninstall_details.h"

#include "base/path.h"
#include "sysops/folder_size.h"

unsigned long InstalledSizeKb(const std::wstring& folder, const std::vector<std::wstring>& leftOut) {
  unsigned long long bytes = FolderFilesBytes(folder);
  for (const std::wstring& name : leftOut) {
    const unsigned long long size = FileBytes(JoinPath(folder, name));
    bytes -= size < bytes ? size : bytes;
  }
  const unsigned long long kb = (bytes + 1023) / 1024;
  return kb > 0xFFFFFFFFull ? 0xFFFFFFFFul : static_cast<unsigned long>(kb);
}
