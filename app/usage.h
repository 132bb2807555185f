#pragma once
// "/?": the switches and exit codes, shown in a message box instead of running the installer.
#include <string>

// True when "/?" stands on the command line as a whole argument (between blanks or the line's
// ends); "/?x" or "a/?" are not asking for help.
bool IsUsageRequest(const char* ansiCommandLine);

// The help text in the UI language ("zh_cn" or "en").
std::wstring UsageText(const std::wstring& language);

// Shows the help in a message box and returns the exit code, 0.
int ShowUsage(const std::wstring& language);
