#pragma once
// The start-up decisions that depend only on their inputs: the remembered edition and the system
// locale (the command line has command_line.h).
#include <string>

#include "app/edition.h"

// Exactly "Server" or "Client"; anything else (the "Default" of a missing value included) is Unset.
InstallMode InstallModeFromSetting(const std::wstring& text);

// Taiwan, PRC, Hong Kong, Singapore and Macao: the locales that get the Chinese title and UI.
bool IsChineseSystemLocale(unsigned long lcid);
std::wstring WindowTitleForLocale(unsigned long lcid);
