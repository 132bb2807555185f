// The one UTF-8 conversion, both ways. Run natively (32-bit wchar_t, UTF-32) and under Wine
// (16-bit wchar_t, UTF-16): what cannot be converted becomes U+FFFD on both.
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr bool kUtf16 = sizeof(wchar_t) == 2;
const std::string kReplacement = "\xEF\xBF\xBD";

std::wstring Units(std::initializer_list<unsigned> units) {
  std::wstring text;
  for (unsigned u : units) text += static_cast<wchar_t>(u);
  return text;
}

TEST(Utf8, WideTextEncodes) {
  struct Case {
    const char* label;
    std::wstring text;
    std::string utf8;
  };
  const Case cases[] = {
      {"empty", L"", ""},
      {"every length", L"a\u00e9\u4e2d\U0001F600", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
      {"the product name", L"\u6f9c\u5cab", "\xE6\xBE\x9C\xE5\xB2\xAB"},
      {"a lone high surrogate", Units({0xD800, 'x'}), kReplacement + "x"},
      {"a lone low surrogate", Units({'x', 0xDC00}), "x" + kReplacement},
      {"two high surrogates", Units({0xD83D, 0xD83D, 0xDE00}),
       kUtf16 ? kReplacement + "\xF0\x9F\x98\x80" : kReplacement + kReplacement + kReplacement},
      {"a high surrogate at the end", Units({'a', 0xDBFF}), "a" + kReplacement},
      {"the last character", Units(kUtf16 ? std::initializer_list<unsigned>{0xDBFF, 0xDFFF} : std::initializer_list<unsigned>{0x10FFFF}),
       "\xF4\x8F\xBF\xBF"},
      {"a zero unit", std::wstring(1, L'\0'), std::string(1, '\0')},
  };
  for (const Case& c : cases) EXPECT_EQ(WideToUtf8(c.text), c.utf8) << c.label;
  if (!kUtf16) {
    EXPECT_EQ(WideToUtf8(Units({0x110000})), kReplacement) << "past U+10FFFF";
  }
}

TEST(Utf8, BytesDecode) {
  struct Case {
    const char* label;
    std::string utf8;
    std::wstring text;
  };
  const std::wstring r(1, L'\uFFFD');
  const Case cases[] = {
      {"empty", "", L""},
      {"every length", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", L"a\u00e9\u4e2d\U0001F600"},
      {"the product name", "\xE6\xBE\x9C\xE5\xB2\xAB", L"\u6f9c\u5cab"},
      {"a stray continuation byte", "a\x80" "b", L"a" + r + L"b"},
      {"a sequence cut short", "\xE4\xB8", r + r},
      {"a sequence cut by ASCII", "\xE4" "a", r + L"a"},
      {"an overlong slash", "\xC0\xAF", r + r},
      {"an overlong three-byte form", "\xE0\x80\xAF", r + r + r},
      {"an encoded surrogate", "\xED\xA0\x80", r + r + r},
      {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"a byte no UTF-8 has", "\xFF", r},
      {"a zero byte", std::string(1, '\0'), std::wstring(1, L'\0')},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToWide(c.utf8), c.text) << c.label;
}

TEST(Utf8, AppendKeepsWhatIsThere) {
  std::wstring text = L"\u6f9c";
  const std::string more = "\xE5\xB2\xAB!";
  AppendUtf8(more.data(), more.data() + more.size(), text);
  EXPECT_EQ(text, L"\u6f9c\u5cab!");
}

TEST(Utf8, EveryCharacterRoundTrips) {
  for (unsigned cp = 0; cp <= 0x10FFFF; cp += cp < 0x800 ? 1 : 0x3F) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::wstring text;
    if (kUtf16 && cp >= 0x10000) {
      text = Units({0xD800 + ((cp - 0x10000) >> 10), 0xDC00 + ((cp - 0x10000) & 0x3FF)});
    } else {
      text = Units({cp});
    }
    ASSERT_EQ(Utf8ToWide(WideToUtf8(text)), text) << std::hex << cp;
  }
}

}  // namespace
