#pragma once
// The start-up decisions that depend only on their inputs: the command line, the remembered
// edition and the system locale.
#include <string>

#include "sysops/install_mode.h"

struct CommandLineOptions {
  bool silent = false;
  std::wstring silentDir;  // everything after "/D=", unchanged; only in silent mode
};

// "/S" anywhere (case-sensitive, plain substring) selects silent mode; then "/D=" anywhere gives
// the folder: the rest of the line, blanks, quotes and further switches included. The bytes are
// in the system ANSI code page.
CommandLineOptions ParseCommandLine(const char* ansiCommandLine);

// Exactly "Server" or "Client"; anything else (the "Default" of a missing value included) is Unset.
InstallMode InstallModeFromSetting(const std::wstring& text);

// Taiwan, PRC, Hong Kong, Singapore and Macao: the locales that get the Chinese title and UI.
bool IsChineseSystemLocale(unsigned long lcid);
std::wstring WindowTitleForLocale(unsigned long lcid);
