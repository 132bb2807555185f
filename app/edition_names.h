#pragma once
// Names that depend on the edition: Client selects the client's, every other mode the server's.
#include <string>

#include "sysops/install_mode.h"

// The edition's program file name, "quor_client.exe" or "quor_server.exe".
const wchar_t* ProgramName(InstallMode mode);

// Its application-path key below HKEY_LOCAL_MACHINE: the preparation reads it, the installation
// writes it.
std::wstring AppPathsKey(InstallMode mode);
