#pragma once
// The per-user settings file "%APPDATA%\QUOR-RDS\config.ini", section "Settings", shared with the
// installed product and its uninstaller, so its place and format never change.
#include <string>

// The key's value, or `defaultValue` when there is nothing to read. At most 259 units come back.
std::wstring ReadSetting(const std::wstring& key, const std::wstring& defaultValue);

// Stores the value, creating the product folder (one level) and the file when needed; false
// when it could not be stored. No failure is shown to the user.
bool WriteSetting(const std::wstring& key, const std::wstring& value);

// The remembered edition: the "QUOR-RDS" key, "Default" when nothing is stored.
std::wstring ReadInstallModeSetting();

// What the wizard stores as its window is made: the chosen UI language, and "PeerForward" set to
// "on" unless it is exactly "off" (a user or the product may have turned it off). Returns the
// language in effect, the stored one: the chosen one, unless the write failed and the file holds
// an older value.
std::wstring StoreWizardSettings(const std::wstring& language);
