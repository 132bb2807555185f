// Start records of the stand-in programs that the sample payload ships. Each program appends one
// line per start to "<its own file name>.log" beside itself, so that tests can see who started it,
// with which arguments and in which folder.
#pragma once

#include <string>

namespace quor_stub {

// The command line as the program received it, without the program's own name.
std::wstring ArgumentsOfCommandLine(const wchar_t* commandLine);

// Appends "args=<arguments> cwd=<current folder>" and a line end, in UTF-8, to the log file.
// A log that cannot be written is skipped: the program's behaviour must not depend on it.
void AppendStartRecord();

}  // namespace quor_stub
