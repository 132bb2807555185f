#pragma once
// The installation log asked for with "/LOG" or "/LOG=<file>": one UTF-8 line per event, with the
// time. Writing it never changes what the installer does: a log that cannot be written is
// reported once on the debugger output and then left alone. Any thread may write.
#include <string>

// Starts the log in `file`, or, with an empty text, in a file named after the program and the
// time in the user's temporary folder. Without this call every LogLine does nothing.
void OpenInstallLog(const std::wstring& file);

void LogLine(const std::wstring& text);
