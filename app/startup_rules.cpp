#include "app/startup_rules.h"

InstallMode InstallModeFromSetting(const std::wstring& text) {
  // Case counts: "server" gives Unset.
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

std::wstring UiLanguage(const std::wstring& requested, unsigned long lcid) {
  if (requested == L"zh_cn" || requested == L"en") return requested;
  return IsChineseSystemLocale(lcid) ? L"zh_cn" : L"en";
}

bool IsChineseLanguage(const std::wstring& language) { return language == L"zh_cn"; }

std::wstring WindowTitle(const std::wstring& language) {
  return IsChineseLanguage(language) ? L"澜岫穿透安装程序" : L"QUOR-RDS Installer";
}
