#include "app/startup_rules.h"

#include <windows.h>

#include <cstring>

namespace {

std::wstring AnsiToWide(const char* text, int length) {
  if (length <= 0) return {};
  int units = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
  if (units <= 0) return {};
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, length, wide.data(), units);
  return wide;
}

}  // namespace

CommandLineOptions ParseCommandLine(const char* ansiCommandLine) {
  CommandLineOptions options;
  if (!ansiCommandLine || !std::strstr(ansiCommandLine, "/S")) return options;
  options.silent = true;
  if (const char* dir = std::strstr(ansiCommandLine, "/D=")) {
    const char* rest = dir + 3;
    options.silentDir = AnsiToWide(rest, static_cast<int>(std::strlen(rest)));
  }
  return options;
}

InstallMode InstallModeFromSetting(const std::wstring& text) {
  if (text == L"Server") return Server;
  if (text == L"Client") return Client;
  return Unset;
}

bool IsChineseSystemLocale(unsigned long lcid) {
  switch (lcid) {
    case 0x0404: case 0x0804: case 0x0C04: case 0x1004: case 0x1404: return true;
    default: return false;
  }
}

std::wstring WindowTitleForLocale(unsigned long lcid) {
  return IsChineseSystemLocale(lcid) ? L"澜岫穿透安装程序" : L"QUOR-RDS Installer";
}
