#pragma once
// The skin archive (resource "ZIPRES" 105), copied into memory once and handed to the UI kit,
// which reads from the copy while windows exist; the copy lives until the process ends.
#include <windows.h>

// True when the kit has the archive (loaded now or earlier).
bool LoadSkinArchive(HMODULE module);
