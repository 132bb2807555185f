#pragma once
// The skin archive (resource "ZIPRES" 105), handed to the UI kit once, which reads its entries
// from the program's image.
#include <windows.h>

// True when the kit has the archive (loaded now or earlier).
bool LoadSkinArchive(HMODULE module);
