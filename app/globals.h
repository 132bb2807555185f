#pragma once
// Process-wide installer state, written before the workers start (the install mode is then
// written only by the window's thread) and read by the workers.
#include <string>

#include "sysops/install_mode.h"

extern InstallMode g_installMode;
extern bool g_bSilent;
extern std::wstring g_sSilentDir;
// The memory copy of the skin archive that the UI kit reads while windows exist.
extern unsigned char* g_pSkinArchiveData;
// What the process returns: a silent installation whose files could not be put in place ends
// with 1, so that unattended deployments can see it; everything else ends with 0.
extern int g_nExitCode;
