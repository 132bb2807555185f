#include "app/usage.h"

#include <gtest/gtest.h>

#include "quor_version.h"

namespace {

// Blanks and tabs separate arguments. A plain substring search would wrongly accept "/?x" and
// "C:\a/?b".
TEST(Usage, AskedForOnlyByAWholeArgument) {
  const struct {
    const char* line;
    bool help;
  } cases[] = {
      {"/?", true},
      {"/S /?", true},              // before the silent switch takes effect
      {"/? /S", true},
      {"\t/?\t", true},
      {"/S /D=C:\\Apps /?", true},  // no folder can be named "/?"
      {"", false},
      {"/?x", false},
      {"x/?", false},
      {"/S /D=C:\\a/?b", false},
      {"/", false},
      {"?", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsUsageRequest(c.line), c.help) << c.line;
  EXPECT_FALSE(IsUsageRequest(nullptr));
}

TEST(Usage, NamesEverySwitchAndExitCodeInTheSystemLanguage) {
  const std::wstring chinese = UsageText(L"zh_cn");
  const std::wstring english = UsageText(L"en");
  for (const std::wstring& text : {chinese, english}) {
    for (const wchar_t* item : {L"/S", L"/PASSIVE", L"/EDITION=server|client", L"/D=", L"/LOG", L"/LANG=", L"/?",
                                L"\n0\t", L"\n1\t", L"\n1602\t", L"\n1618\t", L"\n1638\t"}) {
      EXPECT_NE(text.find(item), std::wstring::npos) << item;
    }
  }
  EXPECT_EQ(chinese.rfind(std::wstring(L"澜岫穿透安装程序 ") + QUOR_VERSION_TEXT + L"\n", 0), 0u);
  EXPECT_NE(chinese.find(L"退出代码"), std::wstring::npos);
  EXPECT_EQ(english.rfind(std::wstring(L"QUOR-RDS Installer ") + QUOR_VERSION_TEXT + L"\n", 0), 0u);
  EXPECT_NE(english.find(L"Exit codes"), std::wstring::npos);
}

}  // namespace
