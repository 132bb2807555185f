#include "app/folder_removal.h"

#include <windows.h>

#include "app/install_log.h"
#include "sysops/dir_tree.h"

bool RemoveCreatedFolder(const std::wstring& folder) {
  std::wstring stuck;
  if (DeleteDirectoryTree(folder, &stuck)) return true;
  const std::wstring text = L"the folder " + folder + L" could not be removed: " + stuck + L" stays";
  LogLine(text);
  OutputDebugStringW((L"QUOR-RDS setup: " + text + L"\n").c_str());
  return false;
}
