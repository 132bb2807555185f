#pragma once
// The installer's command line: which switches it holds. Portable: no Windows calls.
#include <string>

struct CommandLineOptions {
  bool silent = false;
  std::wstring silentDir;  // the "/D=" folder, only in silent mode
  bool log = false;
  std::wstring logFile;    // the "/LOG=" file; empty with "/LOG" alone (a file of our choosing)
  std::wstring language;   // the "/LANG=" value, as given
};

// The arguments of a whole command line, without the program name in front (in quotation marks
// or not), as Windows hands it to GetCommandLineW.
std::wstring ArgumentsOf(const std::wstring& commandLine);

// Arguments are separated by blanks and tabs; double quotes group blanks into one argument and
// are dropped. "/S" counts only as a whole argument and "/LOG" or "/LOG=<file>" likewise (the
// file may be quoted), "/LANG=<language>" likewise. "/D=" counts only at the start of an argument and takes the rest of the
// line as the folder, further blanks and switches included: it comes last. One pair of double
// quotes around the folder is dropped. Switches are case-sensitive; others are ignored.
CommandLineOptions ParseCommandLine(const std::wstring& arguments);
