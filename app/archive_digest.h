#pragma once
// Whether the program still carries the archives its build packed: the payload ("ZIP" 104) and
// the skin ("ZIPRES" 105) against the CRC-32 and size of each that the build stored in the
// resource "DIGEST" 106. A download cut short or damaged on the way fails here, before anything is
// written, and not half-way through an installation.
#include <windows.h>

// False when an archive differs from its digest, or an archive or the digest is missing.
bool ArchivesIntact(HMODULE module);
