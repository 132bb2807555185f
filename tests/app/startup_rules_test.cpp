#include "app/startup_rules.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

struct CommandLineCase {
  const char* line;
  bool silent;
  const wchar_t* dir;
};

TEST(CommandLine, SilentSwitchAndFolder) {
  const CommandLineCase cases[] = {
      {"", false, L""},
      {"/S /D=D:\\Apps", true, L"D:\\Apps"},
      {"/D=D:\\Apps /S", true, L"D:\\Apps /S"},         // the rest of the line, unchanged
      {"/S /D=\"D:\\My Apps\"", true, L"\"D:\\My Apps\""},
      {"/S /D=", true, L""},
      {"/s", false, L""},                                 // case-sensitive
      {"/s /D=D:\\Apps", false, L""},
      {"/D=D:\\Apps", false, L""},                        // no "/S": "/D=" is not looked at
      {"/SILENT", true, L""},                             // a plain substring
      {"/S /d=D:\\Apps", true, L""},
      {"/S /D=C:\\a /D=C:\\b", true, L"C:\\a /D=C:\\b"},  // the first "/D=" counts
  };
  for (const auto& c : cases) {
    CommandLineOptions options = ParseCommandLine(c.line);
    EXPECT_EQ(options.silent, c.silent) << c.line;
    EXPECT_EQ(options.silentDir, c.dir) << c.line;
  }
}

TEST(CommandLine, FolderConvertedFromTheAnsiCodePage) {
  // The folder is converted with the system code page, never widened byte by byte. Under 1252
  // the bytes 0x80 and 0x9C are "€" and "œ"; taken as bytes they would be C1 controls.
  struct AnsiCase {
    UINT codePage;
    const char* line;
    const wchar_t* dir;
  };
  const AnsiCase cases[] = {
      {936, "/S /D=C:\\\xB0\xB2\xD7\xB0", L"C:\\安装"},
      {1252, "/S /D=C:\\caf\xE9\x80\x9C", L"C:\\café€œ"},
  };
  const UINT codePage = GetACP();
  for (const auto& c : cases) {
    if (c.codePage != codePage) continue;
    CommandLineOptions options = ParseCommandLine(c.line);
    ASSERT_TRUE(options.silent);
    EXPECT_EQ(options.silentDir, c.dir);
    return;
  }
  GTEST_SKIP() << "no case for the system code page " << codePage << " (936 and 1252 have one)";
}

TEST(CommandLine, NullLineIsNormalMode) {
  EXPECT_FALSE(ParseCommandLine(nullptr).silent);
}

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
