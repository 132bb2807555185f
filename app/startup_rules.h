#pragma once
// The start-up decisions that depend only on their inputs: the remembered edition and the system
// locale (the command line has command_line.h).
#include <string>

#include "app/edition.h"

// Exactly "Server" or "Client"; anything else (the "Default" of a missing value included) is Unset.
InstallMode InstallModeFromSetting(const std::wstring& text);

// Taiwan, PRC, Hong Kong, Singapore and Macao: the locales that get the Chinese title and UI.
bool IsChineseSystemLocale(unsigned long lcid);
// The UI language, "zh_cn" or "en": the one asked for with "/LANG=", else the locale's.
std::wstring UiLanguage(const std::wstring& requested, unsigned long lcid);
bool IsChineseLanguage(const std::wstring& language);
std::wstring WindowTitle(const std::wstring& language);
