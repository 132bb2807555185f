// The stand-in programs record their arguments: the command line without the program's name,
// split off the way the C runtime finds argv[0].
#include "start_log.h"

#include <gtest/gtest.h>

namespace {

struct ArgumentsCase {
  const wchar_t* commandLine;
  const wchar_t* arguments;
};

TEST(StartLog, ArgumentsFollowTheProgramName) {
  const ArgumentsCase cases[] = {
      {L"\"C:\\Program Files\\QUOR-RDS\\quor_client.exe\" -i", L"-i"},
      {L"C:\\QUOR\\quor_client.exe -i", L"-i"},
      {L"quor_client.exe \t  -i  two ", L"-i  two "},
      {L"\"C:\\a b\\uninst.exe\"/S", L"/S"},
      {L"C:\\a b\\quor_client.exe -i", L"b\\quor_client.exe -i"},
      {L"quor_server.exe", L""},
      {L"\"C:\\unclosed quote -i", L""},
      {L"", L""},
      {L"x.exe \"quoted arg\" \u6f9c", L"\"quoted arg\" \u6f9c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quor_stub::ArgumentsOfCommandLine(c.commandLine), c.arguments) << c.commandLine;
  }
  EXPECT_EQ(quor_stub::ArgumentsOfCommandLine(nullptr), L"");
}

}  // namespace
