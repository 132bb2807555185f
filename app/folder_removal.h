#pragma once
// Taking away a folder the installer made, after a failure or a quit.
#include <string>

// Deletes the folder and everything in it; when something stays, the install log and the debugger
// output name it. True when the folder is gone.
bool RemoveCreatedFolder(const std::wstring& folder);
