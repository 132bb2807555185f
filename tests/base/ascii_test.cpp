// The one ASCII case rule: letters A-Z fold, nothing else does, lengths must match.
#include "base/ascii.h"

#include <gtest/gtest.h>

namespace {

TEST(AsciiCase, OnlyAsciiLettersFold) {
  struct Case {
    std::wstring_view a, b;
    bool equal;
  };
  const Case cases[] = {
      {L"quor_server.EXE", L"QUOR_SERVER.exe", true},
      {L"", L"", true},
      {L"a", L"", false},
      {L"abc", L"abcd", false},
      {L"\u00c9t\u00e9", L"\u00e9t\u00e9", false},  // not ASCII: exact
      {L"[", L"{", false},                          // 0x5B and 0x7B differ by 32 but are no letters
      {L"@", L"`", false},
      {L"C:\\Program Files", L"c:\\program files", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualIgnoringAsciiCase(c.a, c.b), c.equal) << testing::PrintToString(std::wstring(c.a));
  }
  EXPECT_TRUE(EqualIgnoringAsciiCase<char>("Install.XML", "install.xml"));
  EXPECT_FALSE(EqualIgnoringAsciiCase<char>("\xC3\x89", "\xC3\xA9"));
}

}  // namespace
