#include "app/startup_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(InstallModeSetting, OnlyExactNamesSelectAnEdition) {
  const std::pair<const wchar_t*, InstallMode> cases[] = {
      {L"Server", Server}, {L"Client", Client}, {L"server", Unset}, {L"client", Unset},
      {L"Default", Unset}, {L"Server ", Unset}, {L" Client", Unset}, {L"", Unset},
  };
  for (const auto& [text, mode] : cases) EXPECT_EQ(InstallModeFromSetting(text), mode) << text;
}

TEST(UiLanguage, ByLocaleUnlessAskedFor) {
  const struct {
    const wchar_t* requested;
    unsigned long lcid;
    const wchar_t* language;
    const wchar_t* title;
  } cases[] = {
      {L"", 0x0804, L"zh_cn", L"澜岫穿透安装程序"}, {L"", 0x0404, L"zh_cn", L"澜岫穿透安装程序"},
      {L"", 0x0C04, L"zh_cn", L"澜岫穿透安装程序"}, {L"", 0x1004, L"zh_cn", L"澜岫穿透安装程序"},
      {L"", 0x1404, L"zh_cn", L"澜岫穿透安装程序"}, {L"", 0x0409, L"en", L"QUOR-RDS Installer"},
      {L"", 0x0411, L"en", L"QUOR-RDS Installer"}, {L"", 0x0004, L"en", L"QUOR-RDS Installer"},
      {L"en", 0x0804, L"en", L"QUOR-RDS Installer"}, {L"zh_cn", 0x0409, L"zh_cn", L"澜岫穿透安装程序"},
      // Only the two languages the skin has; anything else leaves the locale's.
      {L"EN", 0x0804, L"zh_cn", L"澜岫穿透安装程序"}, {L"fr", 0x0409, L"en", L"QUOR-RDS Installer"},
      {L"zh_tw", 0x0409, L"en", L"QUOR-RDS Installer"},
  };
  for (const auto& c : cases) {
    const std::wstring language = UiLanguage(c.requested, c.lcid);
    EXPECT_EQ(language, c.language) << c.requested << " " << c.lcid;
    EXPECT_EQ(WindowTitle(language), c.title) << c.requested << " " << c.lcid;
  }
}

}  // namespace
