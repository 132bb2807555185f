/*
 * Builds the registry key from the program's file name, so both follow the same choice of edition.
 */
#include "app/edition_names.h"

const wchar_t* ProgramName(InstallMode mode) {
  return mode == Client ? L"quor_client.exe" : L"quor_server.exe";
}

std::wstring AppPathsKey(InstallMode mode) {
  return std::wstring(L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + ProgramName(mode);
}
