#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

struct CommandLineCase {
  const wchar_t* arguments;
  bool silent;
  const wchar_t* dir;
};

TEST(CommandLine, SilentSwitchAndFolder) {
  const CommandLineCase cases[] = {
      {L"", false, L""},
      {L"/S /D=D:\\Apps", true, L"D:\\Apps"},
      {L"  /S\t/D=D:\\Apps", true, L"D:\\Apps"},
      {L"/S /D=D:\\My Apps", true, L"D:\\My Apps"},            // the rest of the line
      {L"/S /D=\"D:\\My Apps\"", true, L"D:\\My Apps"},        // one pair of quotes dropped
      {L"/S \"/D=D:\\My Apps\"", true, L"D:\\My Apps"},        // quoted as a whole argument
      {L"/S /D=\"D:\\My Apps\"  ", true, L"D:\\My Apps"},
      {L"/S /D=\"\"D:\\x\"\"", true, L"\"D:\\x\""},            // only one pair
      {L"/S /D=D:\\安装 目录", true, L"D:\\安装 目录"},         // wide, not through a code page
      {L"/S /D=", true, L""},
      {L"/S /D=C:\\a /D=C:\\b", true, L"C:\\a /D=C:\\b"},     // the first "/D=" takes the rest
      {L"/D=D:\\Apps /S", false, L""},                         // "/D=" comes last: "/S" is folder text
      {L"/s", false, L""},                                     // case-sensitive
      {L"/s /D=D:\\Apps", false, L""},
      {L"/D=D:\\Apps", false, L""},                            // no "/S": no folder
      {L"/S /d=D:\\Apps", true, L""},
      {L"\"/S\"", true, L""},                                  // quotes are not part of an argument
  };
  for (const auto& c : cases) {
    CommandLineOptions options = ParseCommandLine(c.arguments);
    EXPECT_EQ(options.silent, c.silent) << c.arguments;
    EXPECT_EQ(options.silentDir, c.dir) << c.arguments;
  }
}

TEST(CommandLine, SwitchesInsideOtherWordsCountForNothing) {
  const wchar_t* lines[] = {
      L"/SILENT", L"/Something", L"x/S", L"/S/D=C:\\x", L"-/S", L"/D=C:/Sales",
      L"/X=/S", L"C:\\/S", L"/LOGS", L"x/LOG=C:\\a.log", L"/D=C:\\x /S /LOG",
  };
  for (const wchar_t* line : lines) {
    CommandLineOptions options = ParseCommandLine(line);
    EXPECT_FALSE(options.silent) << line;
    EXPECT_FALSE(options.log) << line;
    EXPECT_EQ(options.silentDir, L"") << line;
  }
  // "/D=" inside a word is no folder either.
  EXPECT_EQ(ParseCommandLine(L"/S x/D=C:\\x").silentDir, L"");
}

TEST(CommandLine, LogSwitch) {
  const std::tuple<const wchar_t*, bool, const wchar_t*> cases[] = {
      {L"/LOG", true, L""},
      {L"/S /LOG", true, L""},
      {L"/LOG=C:\\setup.log", true, L"C:\\setup.log"},
      {L"/LOG=\"C:\\my logs\\setup.log\" /S", true, L"C:\\my logs\\setup.log"},
      {L"\"/LOG=C:\\my logs\\setup.log\"", true, L"C:\\my logs\\setup.log"},
      {L"/LOG=", true, L""},
      {L"/log", false, L""},
      {L"/S /D=C:\\x /LOG", false, L""},  // part of the folder
  };
  for (const auto& [line, log, file] : cases) {
    CommandLineOptions options = ParseCommandLine(line);
    EXPECT_EQ(options.log, log) << line;
    EXPECT_EQ(options.logFile, file) << line;
  }
  EXPECT_TRUE(ParseCommandLine(L"/LOG=C:\\a.log /S").silent);
}

TEST(CommandLine, EditionSwitch) {
  struct Case {
    const wchar_t* line;
    InstallMode edition;
    bool refused;
    const wchar_t* text;
  };
  const Case cases[] = {
      {L"/S /EDITION=client", Client, false, L"client"},
      {L"/EDITION=Server", Server, false, L"Server"},
      {L"/EDITION=CLIENT /S", Client, false, L"CLIENT"},
      {L"\"/EDITION=client\"", Client, false, L"client"},
      {L"/S /EDITION=", Unset, true, L""},
      {L"/S /EDITION=desktop", Unset, true, L"desktop"},
      {L"/S /EDITION=client /EDITION=bad", Unset, true, L"bad"},   // the last one counts
      {L"/S /EDITION=bad /EDITION=server", Server, false, L"server"},
      {L"/edition=client", Unset, false, L""},                    // the switch itself is case-sensitive
      {L"/EDITIONS=client", Unset, false, L""},
      {L"x/EDITION=client", Unset, false, L""},
      {L"/S /D=C:\\x /EDITION=client", Unset, false, L""},        // part of the folder
      {L"", Unset, false, L""},
  };
  for (const Case& c : cases) {
    const CommandLineOptions options = ParseCommandLine(c.line);
    EXPECT_EQ(options.edition, c.edition) << c.line;
    EXPECT_EQ(options.editionRefused, c.refused) << c.line;
    EXPECT_EQ(options.editionText, c.text) << c.line;
  }
}

TEST(CommandLine, PassiveSwitch) {
  struct Case {
    const wchar_t* line;
    bool passive;
    bool silent;
    const wchar_t* dir;
  };
  const Case cases[] = {
      {L"/PASSIVE", true, false, L""},
      {L"/PASSIVE /D=C:\\Deploy", true, false, L"C:\\Deploy"},  // the folder as with /S
      {L"/PASSIVE /S", false, true, L""},                         // silent wins
      {L"/S /PASSIVE /D=C:\\x", false, true, L"C:\\x"},
      {L"/passive", false, false, L""},
      {L"/PASSIVELY", false, false, L""},
      {L"/D=C:\\x /PASSIVE", false, false, L""},                 // part of the folder
  };
  for (const Case& c : cases) {
    const CommandLineOptions options = ParseCommandLine(c.line);
    EXPECT_EQ(options.passive, c.passive) << c.line;
    EXPECT_EQ(options.silent, c.silent) << c.line;
    EXPECT_EQ(options.silentDir, c.dir) << c.line;
  }
}

TEST(CommandLine, ArgumentsFollowTheProgramName) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"setup.exe /S", L"/S"},
      {L"\"C:\\My Downloads\\setup.exe\" /S /D=C:\\x", L"/S /D=C:\\x"},
      {L"\"C:\\My Downloads\\setup.exe\"", L""},
      {L"C:\\setup.exe", L""},
      {L"  setup.exe   /LOG", L"/LOG"},
      {L"", L""},
  };
  for (const auto& [line, arguments] : cases) EXPECT_EQ(ArgumentsOf(line), arguments) << line;
}

}  // namespace
