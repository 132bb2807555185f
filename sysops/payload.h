#pragma once
// Writing the payload archive (resource type "ZIP", id 104) into a folder.
#include <windows.h>

#include <string>

// Extracts every entry of the module's payload archive into `targetFolder`. True when the archive
// opened, the folder was accepted and the entries were listed, even if single entries failed
// (each failure writes one debugger-output line). False, with nothing written, when the
// resource is missing or unreadable, the archive does not open or the folder is refused.
bool ExtractPayload(const std::wstring& targetFolder, HMODULE module);
