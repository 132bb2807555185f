// The ANSI code page conversions, run under the code page the locale gives Wine: 936 (Chinese)
// and 1252 (Western). A character the code page lacks is refused, never passed on as a look-alike.
#include "base/win32/ansi.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct AnsiCase {
  const char* label;
  std::wstring text;
  std::optional<std::string> ansi;  // none: the code page has no form for it
};

std::vector<AnsiCase> CasesFor(UINT codePage) {
  switch (codePage) {
    case 936:
      return {
          {"the product name", L"\u6f9c\u5cab", std::string("\xC0\xBD\xE1\xB6")},
          {"mixed with ASCII", L"skin\\\u6f9c.png", std::string("skin\\\xC0\xBD.png")},
          {"an emoji", L"\U0001F600", std::nullopt},
      };
    case 1252:
      return {
          {"Western letters", L"caf\u00e9 \u20ac", std::string("caf\xE9 \x80")},
          {"a Chinese character", L"\u6f9c.png", std::nullopt},
          {"a letter with only a best-fit look-alike", L"\u0101.png", std::nullopt},
      };
  }
  return {};
}

TEST(AnsiCodePage, ConvertsBothWaysOrRefuses) {
  const std::vector<AnsiCase> cases = CasesFor(GetACP());
  if (cases.empty()) GTEST_SKIP() << "runs with code page 936 or 1252, not " << GetACP();
  for (const AnsiCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(WideToAnsi(c.text), c.ansi);
    if (c.ansi) {
      EXPECT_EQ(AnsiToWide(*c.ansi), c.text);
    }
  }
}

TEST(AnsiCodePage, EmptyStaysEmpty) {
  EXPECT_EQ(WideToAnsi(L""), std::string());
  EXPECT_EQ(AnsiToWide(""), L"");
}

}  // namespace
