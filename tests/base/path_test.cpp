// The path limit and the one way a path below a folder is built.
#include "base/path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Path, JoinPutsOneBackslashBetween) {
  struct Case {
    std::wstring folder;
    const wchar_t* name;
    std::wstring path;
  };
  const Case cases[] = {
      {L"C:\\Program Files\\QUOR-RDS", L"quor_client.exe", L"C:\\Program Files\\QUOR-RDS\\quor_client.exe"},
      {L"C:\\QUOR", L"*.*", L"C:\\QUOR\\*.*"},
      {L"C:\\Start Menu", L"\u6f9c\u5cab\u7a7f\u900f\\\u5378\u8f7d.lnk", L"C:\\Start Menu\\\u6f9c\u5cab\u7a7f\u900f\\\u5378\u8f7d.lnk"},
      {L"\\\\server\\share", L"x", L"\\\\server\\share\\x"},
      // Exactly its pieces: a separator the folder ends in stays, an empty folder gives a root path.
      {L"C:\\", L"QUOR-RDS", L"C:\\\\QUOR-RDS"},
      {L"", L"x", L"\\x"},
      {L"C:\\a", L"", L"C:\\a\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinPath(c.folder, c.name), c.path);
}

TEST(Path, LimitIs259Units) {
  EXPECT_TRUE(FitsPathLimit(L""));
  EXPECT_TRUE(FitsPathLimit(L"C:\\" + std::wstring(256, L'x')));   // 259
  EXPECT_FALSE(FitsPathLimit(L"C:\\" + std::wstring(257, L'x')));  // 260
  EXPECT_FALSE(FitsPathLimit(JoinPath(L"C:\\" + std::wstring(255, L'x'), L"y")));
}

}  // namespace
