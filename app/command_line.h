#pragma once
// The installer's command line: which switches it holds. Portable: no Windows calls.
#include <string>

#include "app/edition.h"

struct CommandLineOptions {
  bool silent = false;
  bool passive = false;    // the wizard's window with the progress only; never with "/S"
  std::wstring silentDir;  // the "/D=" folder, only with "/S" or "/PASSIVE"
  bool log = false;
  std::wstring logFile;    // the "/LOG=" file; empty with "/LOG" alone (a file of our choosing)
  std::wstring language;   // the "/LANG=" value, as given
  InstallMode edition = Unset;  // "/EDITION="
  bool editionRefused = false;  // "/EDITION=" named no edition: the run must end before it starts
  std::wstring editionText;     // what followed "/EDITION=", for the log
};

// The arguments of a whole command line, without the program name in front (in quotation marks
// or not), as Windows hands it to GetCommandLineW.
std::wstring ArgumentsOf(const std::wstring& commandLine);

// Arguments are separated by blanks and tabs; double quotes group blanks into one argument and
// are dropped. "/S", "/PASSIVE", "/LOG", "/LOG=<file>" (the file may be quoted),
// "/LANG=<language>" and "/EDITION=server|client" (the value in any letter case) count only as
// whole arguments; with "/S", "/PASSIVE" counts for nothing. "/D=" counts only at the start of an argument and takes the rest of the
// line as the folder, further blanks and switches included: it comes last. One pair of double
// quotes around the folder is dropped. Switches are case-sensitive; others are ignored.
CommandLineOptions ParseCommandLine(const std::wstring& arguments);
