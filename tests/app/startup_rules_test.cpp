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

TEST(WindowTitle, ByLocale) {
  const std::pair<unsigned long, const wchar_t*> cases[] = {
      {0x0804, L"澜岫穿透安装程序"}, {0x0404, L"澜岫穿透安装程序"}, {0x0C04, L"澜岫穿透安装程序"},
      {0x1004, L"澜岫穿透安装程序"}, {0x1404, L"澜岫穿透安装程序"}, {0x0409, L"QUOR-RDS Installer"},
      {0x0411, L"QUOR-RDS Installer"}, {0x0004, L"QUOR-RDS Installer"},
  };
  for (const auto& [lcid, title] : cases) EXPECT_EQ(WindowTitleForLocale(lcid), title) << lcid;
}

}  // namespace
