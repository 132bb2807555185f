#pragma once
// Making the installed product known to Windows and starting it.
#include <string>

#include "sysops/install_mode.h"

// Sets a REG_SZ value below HKEY_LOCAL_MACHINE, creating the key when it is missing. An empty
// value name sets the key's default value.
bool WriteHklmString(const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& text);

// Sets a REG_DWORD value below HKEY_LOCAL_MACHINE, creating the key when it is missing.
bool WriteHklmDword(const std::wstring& keyPath, const std::wstring& valueName, unsigned long value);

// Saves a shell link at `linkPath` that points to `target`, replacing an existing one. False,
// with nothing saved, when either path is longer than 259 units.
bool CreateShortcut(const std::wstring& target, const std::wstring& linkPath);

// Where the product's desktop shortcut goes, named by the edition: empty when the desktop folder
// is unknown or the path would pass 259 units. The path stays UTF-16, so the Chinese name works
// whatever the ANSI code page.
std::wstring DesktopShortcutPath(InstallMode mode);

// The desktop shortcut at `linkPath`, with the product name as description. True when saved.
bool CreateDesktopShortcut(const std::wstring& target, const std::wstring& linkPath);

enum class LaunchResult {
  kInteractiveUser,  // handed to the system's interactive-user start
  kShell,            // started through the shell
  kShellFailed,      // the shell could not start it either
  kPathTooLong,      // a path longer than 259 units: refused, nothing started
};

// Starts `program` with the argument "-i" in `workingFolder` as the interactive user where the
// system offers that, else through the shell.
LaunchResult LaunchAsInteractiveUser(const std::wstring& program, const std::wstring& workingFolder);
