#pragma once
// Making the installed product known to Windows and starting it.
#include <string>

// Sets a REG_SZ value below HKEY_LOCAL_MACHINE, creating the key when it is missing. An empty
// value name sets the key's default value.
bool WriteHklmString(const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& text);

// Sets a REG_DWORD value below HKEY_LOCAL_MACHINE, creating the key when it is missing.
bool WriteHklmDword(const std::wstring& keyPath, const std::wstring& valueName, unsigned long value);

// What a shell link holds. Empty fields are left unset.
struct Shortcut {
  std::wstring target;
  std::wstring workingFolder;  // where the target starts
  std::wstring icon;           // a file whose first icon the link shows
  std::wstring description;    // the link's tooltip
};

// Saves a shell link at `linkPath`, replacing an existing one. False, with nothing saved, when
// a path is longer than 259 units.
bool CreateShortcut(const Shortcut& link, const std::wstring& linkPath);

// The Programs folder of the all-users Start menu, or empty when the shell cannot say.
std::wstring CommonProgramsFolder();

// True when this process runs as the system account (LocalSystem), as deployment agents run
// installers.
bool RunsAsLocalSystem();

// The desktop folder that links go to: the user's ("Desktop" of the Shell Folders key, at most
// 255 units), or the all-users desktop for the system account, whose own desktop nobody sees.
// Empty when it cannot be read.
std::wstring DesktopFolder(bool localSystem);

// The link `linkName` (a file name ending in ".lnk") on DesktopFolder(RunsAsLocalSystem()); its
// path, or empty when none was made (no desktop folder, a path past 259 units, a failed save).
// The path stays UTF-16, so a Chinese name works whatever the ANSI code page.
std::wstring CreateDesktopShortcut(const Shortcut& link, const std::wstring& linkName);

enum class LaunchResult {
  kInteractiveUser,  // handed to the system's interactive-user start
  kShell,            // started through the shell
  kShellFailed,      // the shell could not start it either
  kPathTooLong,      // a path longer than 259 units: refused, nothing started
};

// Starts `program` with the argument "-i" in `workingFolder` as the interactive user where the
// system offers that, else through the shell.
LaunchResult LaunchAsInteractiveUser(const std::wstring& program, const std::wstring& workingFolder);
