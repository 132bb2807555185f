/*
 * Gives the shared state its starting values: no edition, not silent, exit code 0.
 */
#include "app/globals.h"

InstallMode g_installMode = Unset;
bool g_bSilent = false;
std::wstring g_sSilentDir;
unsigned char* g_pSkinArchiveData = nullptr;
int g_nExitCode = 0;
