// The user agreement shown in "edit.copyright": its measures, its structure, and that the layout
// file carries exactly the text kept in agreement.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "kit/core/resources.h"
#include "kit/core/xml.h"
#include "tests/skin/skin_test_support.h"

namespace {

using skin_test::ReadSkinSource;
using skin_test::ToString;

// Holds the agreement text to fixed figures and then to its copy in the layout. Each test reads
// the file anew as raw UTF-8 bytes, so the tests share no state and can run in any order. The
// helpers cut the text at CR LF pairs and pick out headings by a leading tab plus a marker, which
// lets the tests compare structure as plain lists of lines. The last test parses install.xml,
// finds the rich edit and compares its text attribute with the decoded file.
std::string Agreement() { return ToString(ReadSkinSource("layouts/agreement.txt")); }

// Matches do not overlap, because the search resumes behind the last hit: "aa" is counted once in
// "aaa". The searched string must not be empty, or the position would stand still and the loop
// would not end.
size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

size_t CodePoints(const std::string& utf8) {
  // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts
  // characters: "一、" is 6 bytes but 2 code points.
  return std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; });
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  // The rest behind the last separator is a line too, even when empty, so 100 separators give 101
  // lines.
  lines.push_back(text.substr(start));
  return lines;
}

// The heading lines that start with one of the markers, in text order.
std::vector<std::string> HeadingsStartingWith(const std::vector<std::string>& lines,
                                              const std::vector<std::string>& markers) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    for (const std::string& marker : markers) {
      // With position 0, rfind can match at the very start and nowhere else, which makes this a
      // prefix test.
      if (line.rfind("\t" + marker, 0) == 0) found.push_back(line);
    }
  }
  return found;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  // The size check comes first because the subtraction would wrap around for a string shorter than
  // the tail.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(Agreement, HasItsMeasures) {
  const std::string text = Agreement();
  EXPECT_EQ(text.size(), 19081u);
  EXPECT_EQ(CodePoints(text), 6753u);
  EXPECT_EQ(CountOf(text, "\r\n"), 100u);
  // With 100 pairs, exactly 100 CRs and 100 LFs leave none standing alone.
  EXPECT_EQ(CountOf(text, "\r"), 100u) << "a CR outside a CR LF pair";
  EXPECT_EQ(CountOf(text, "\n"), 100u) << "an LF outside a CR LF pair";
  EXPECT_EQ(Lines(text).size(), 101u);
  EXPECT_EQ(CountOf(text, "\t"), 133u);
}

TEST(Agreement, BeginsWithATabAndTheTitle) {
  const std::vector<std::string> lines = Lines(Agreement());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "\t《用户服务协议与隐私政策》");
}

TEST(Agreement, HoldsNothingThatWouldBreakTheAttribute) {
  const std::string text = Agreement();
  // In a double-quoted XML attribute a quote would end the value, an ampersand would start a
  // reference, and a "<" is not allowed.
  for (const char* forbidden : {"\"", "&", "<"}) {
    EXPECT_EQ(CountOf(text, forbidden), 0u) << forbidden;
  }
}

TEST(Agreement, NamesThePlatformAndTheShortNameOnceEach) {
  const std::string text = Agreement();
  EXPECT_EQ(CountOf(text, "澜岫穿透平台"), 1u);
  EXPECT_EQ(CountOf(text, "澜岫穿透"), 1u) << "the short Chinese name stands only inside the platform name";
  EXPECT_EQ(CountOf(text, "QUOR-RDS"), 1u);
}

TEST(Agreement, HasEightSectionsInOrder) {
  const std::vector<std::string> headings = HeadingsStartingWith(
      Lines(Agreement()), {"一、", "二、", "三、", "四、", "五、", "六、", "七、", "八、"});
  const std::vector<std::string> expected = {
      "\t一、软件的使用",           "\t二、隐私政策",   "\t三、未成年人个人信息的特别声明",
      "\t四、免责事项的特别声明", "\t五、知识产权",   "\t六、协议的变更与解释",
      "\t七、通知",                 "\t八、适用法律与管辖"};
  EXPECT_EQ(headings, expected);
  // Stops the test before headings[2] and headings[3] are read from a shorter list.
  ASSERT_EQ(headings.size(), 8u);
  // The disclaimers' heading repeats the wording of the heading before it.
  EXPECT_TRUE(EndsWith(headings[2], "的特别声明"));
  EXPECT_TRUE(EndsWith(headings[3], "的特别声明"));
}

TEST(Agreement, PrivacyPolicyHasFiveSubsectionsInsideItsSection) {
  const std::vector<std::string> lines = Lines(Agreement());
  const auto privacy = std::find(lines.begin(), lines.end(), "\t二、隐私政策");
  const auto minors = std::find(lines.begin(), lines.end(), "\t三、未成年人个人信息的特别声明");
  // A missing privacy heading gives end(), which is before nothing, so the test stops before a
  // range is built from it.
  ASSERT_TRUE(privacy < minors);
  const std::vector<std::string> inside(privacy, minors);
  const std::vector<std::string> expected = {"\t（一）我们收集的信息", "\t（二）信息的保护",
                                             "\t（三）信息的保存", "\t（四）安全事件的告知",
                                             "\t（五）您的权利"};
  EXPECT_EQ(HeadingsStartingWith(inside, {"（一）", "（二）", "（三）", "（四）", "（五）"}), expected);
  // The bare bracket matches sub-headings with any number in the whole text; five here and five
  // inside the section leave none elsewhere.
  EXPECT_EQ(HeadingsStartingWith(lines, {"（"}).size(), 5u) << "sub-sections only in the privacy policy";
}

TEST(Agreement, LayoutCarriesExactlyTheAgreementFile) {
  const std::vector<uint8_t> layout = ReadSkinSource("layouts/install.xml");
  DuiLib::CMarkup markup;
  ASSERT_TRUE(markup.Load(reinterpret_cast<const char*>(layout.data()), layout.size()))
      << WideToUtf8(markup.GetLastErrorMessage());

  const DuiLib::XmlElement* richEdit = nullptr;
  std::vector<const DuiLib::XmlElement*> pending = {&markup.Root()};
  while (!pending.empty() && !richEdit) {
    const DuiLib::XmlElement* e = pending.back();
    pending.pop_back();
    const std::wstring* name = e->Attribute(L"name");
    if (e->name == L"RichEdit" && name && *name == L"edit.copyright") richEdit = e;
    for (const auto& child : e->children) pending.push_back(&child);
  }
  ASSERT_NE(richEdit, nullptr);
  ASSERT_FALSE(richEdit->attributes.empty());
  // The document comes after the other attributes but for the id of its translation.
  ASSERT_GE(richEdit->attributes.size(), 2u);
  const auto& text = richEdit->attributes[richEdit->attributes.size() - 2];
  EXPECT_EQ(text.name, L"text");
  EXPECT_EQ(richEdit->attributes.back().name, L"textid");
  EXPECT_EQ(richEdit->attributes.back().value, L"agreement");

  const std::string agreement = Agreement();
  std::wstring expected;
  AppendUtf8(agreement.data(), agreement.data() + agreement.size(), expected);
  EXPECT_EQ(text.value, expected);
}

}  // namespace
