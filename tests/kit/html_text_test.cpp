/*
 * Pins down how ParseHtmlText cuts markup into runs: what counts as a tag, how links are numbered,
 * how styles nest and end, and what happens to hostile input. Several tests flatten the runs with
 * Picture to compare them as one string, then check the fields it leaves out, such as the link
 * index or the colour.
 */
#include "kit/core/html_text.h"

#include <gtest/gtest.h>

namespace DuiLib {
namespace {

// Text runs joined, with '|' between runs and markers for the other kinds.
std::wstring Picture(const std::vector<HtmlRun>& runs) {
  std::wstring out;
  for (const HtmlRun& r : runs) {
    if (!out.empty()) out += L'|';
    switch (r.kind) {
      case HtmlRun::kText: out += r.text; break;
      case HtmlRun::kLineBreak: out += L"<br>"; break;
      case HtmlRun::kParagraph: out += L"<p>"; break;
      case HtmlRun::kImage: out += L"<img " + r.text + L">"; break;
      case HtmlRun::kGap: out += L"<gap " + std::to_wstring(r.gap) + L">"; break;
    }
  }
  return out;
}

TEST(HtmlText, OneLinkWithIndexZero) {
  std::vector<HtmlRun> runs = ParseHtmlText(L"{a}退出安装{/a}");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].kind, HtmlRun::kText);
  EXPECT_EQ(runs[0].text, L"退出安装");
  EXPECT_EQ(runs[0].linkIndex, 0);
}

TEST(HtmlText, LinksNumberedInOrder) {
  std::vector<HtmlRun> runs = ParseHtmlText(L"read <a>one</a> and {a http://x}two{/a} end");
  ASSERT_EQ(Picture(runs), L"read |one| and |two| end");
  EXPECT_EQ(runs[0].linkIndex, -1);
  EXPECT_EQ(runs[1].linkIndex, 0);
  EXPECT_EQ(runs[2].linkIndex, -1);
  EXPECT_EQ(runs[3].linkIndex, 1);
  EXPECT_EQ(runs[4].linkIndex, -1);
}

TEST(HtmlText, NotATagIsOrdinaryText) {
  const wchar_t* cases[] = {
      L"{",        L"a { b",     L"{A}",     L"{ab}",     L"{a",      L"{a x",
      L"<3 and >", L"{}",        L"{/}",     L"{/a x}",   L"{1}",     L"x < y > z",
      L"{a",       L"{/",        L"<",       L"{\u4e2d}",
  };
  // Each of these must come back whole as a single run: an upper case letter, two letters, a
  // closing tag with an argument or a missing end bracket makes it text.
  for (const wchar_t* text : cases) {
    std::vector<HtmlRun> runs = ParseHtmlText(text);
    ASSERT_EQ(runs.size(), 1u) << text;
    EXPECT_EQ(runs[0].text, text);
    EXPECT_EQ(runs[0].linkIndex, -1);
  }
}

TEST(HtmlText, OpenerAndCloserMayBeEitherBracket) {
  std::vector<HtmlRun> runs = ParseHtmlText(L"{b>x</b}y");
  ASSERT_EQ(Picture(runs), L"x|y");
  EXPECT_TRUE(runs[0].bold);
  EXPECT_FALSE(runs[1].bold);
}

TEST(HtmlText, UnbalancedClosingTagsChangeNothing) {
  // The closing tags before "x" and the second "{/a}" after "y" have nothing to close and must not
  // disturb the link numbering.
  std::vector<HtmlRun> runs = ParseHtmlText(L"{/a}{/b}{/f}x{a}y{/a}{/a}z{/u}");
  ASSERT_EQ(Picture(runs), L"x|y|z");
  EXPECT_EQ(runs[0].linkIndex, -1);
  EXPECT_EQ(runs[1].linkIndex, 0);
  EXPECT_EQ(runs[2].linkIndex, -1);
}

TEST(HtmlText, UnclosedTagLastsToTheEnd) {
  std::vector<HtmlRun> runs = ParseHtmlText(L"{a}{b}x");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].linkIndex, 0);
  EXPECT_TRUE(runs[0].bold);
}

TEST(HtmlText, StylesRestoreOnlyWhatTheirTagChanged) {
  std::vector<HtmlRun> runs = ParseHtmlText(L"{b}{u}a{/b}b{/u}c");
  ASSERT_EQ(Picture(runs), L"a|b|c");
  EXPECT_TRUE(runs[0].bold && runs[0].underline);
  // "{/b}" ends bold although "{u}" was opened after it and is still open.
  EXPECT_TRUE(!runs[1].bold && runs[1].underline);
  EXPECT_TRUE(!runs[2].bold && !runs[2].underline);
}

TEST(HtmlText, ColourFontSelectedUnderline) {
  std::vector<HtmlRun> runs =
      ParseHtmlText(L"{c #FFFF0000}r{c 0xFF00FF00}g{/c}r{/c}{f 2}i{/f}{f Arial 14 bold italic}"
                    L"a{/f}{s}s{/s}{u}u{/u}");
  ASSERT_EQ(Picture(runs), L"r|g|r|i|a|s|u");
  EXPECT_EQ(runs[0].color, 0xFFFF0000u);
  EXPECT_EQ(runs[1].color, 0xFF00FF00u);
  // The inner "{/c}" returns to the outer red instead of clearing the colour; after the outer one
  // the colour is 0 again.
  EXPECT_EQ(runs[2].color, 0xFFFF0000u);
  EXPECT_EQ(runs[3].color, 0u);
  EXPECT_EQ(runs[3].fontIndex, 2);
  // A font given by face name has no index, so fontIndex stays -1.
  EXPECT_EQ(runs[4].fontIndex, -1);
  EXPECT_EQ(runs[4].fontFace, L"Arial");
  EXPECT_EQ(runs[4].fontSize, 14);
  EXPECT_TRUE(runs[4].bold && runs[4].italic && !runs[4].underline);
  EXPECT_TRUE(runs[5].selected);
  EXPECT_FALSE(runs[5].bold);
  EXPECT_TRUE(runs[6].underline);
  EXPECT_FALSE(runs[6].selected);
}

TEST(HtmlText, BreaksParagraphsGapsAndImages) {
  std::vector<HtmlRun> runs = ParseHtmlText(L"a{n}b\r\nc\nd{p}e{/p}{x 12}{i file='a.png'}{y 30}f");
  EXPECT_EQ(Picture(runs), L"a|<br>|b|<br>|c|<br>|d|<p>|e|<br>|<gap 12>|<img file='a.png'>|<br>|f");
  // "{y 30}" is a line break that carries its gap, which Picture does not show, while "{x 12}"
  // makes a gap run of its own. "\r\n" counts as one break.
  EXPECT_EQ(runs[12].gap, 30);
  EXPECT_EQ(runs[1].gap, 0);
}

TEST(HtmlText, RawTextUpToClosingR) {
  // Tags within "{r}" stay text until its closing tag, here in the other kind of bracket; "{b}"
  // after it works as a tag again.
  EXPECT_EQ(Picture(ParseHtmlText(L"{r}{b}x{/b}</r>{b}y")), L"{b}x{/b}|y");
  EXPECT_EQ(Picture(ParseHtmlText(L"{r}{a}unclosed")), L"{a}unclosed");
  EXPECT_EQ(Picture(ParseHtmlText(L"{r}{/r}x")), L"x");
}

TEST(HtmlText, UnknownLetterIsATagThatChangesNothing) {
  // The unknown tag still splits the text into separate runs.
  EXPECT_EQ(Picture(ParseHtmlText(L"a{z}b{/z}c")), L"a|b|c");
}

TEST(HtmlText, EmptyText) { EXPECT_TRUE(ParseHtmlText(L"").empty()); }

std::wstring Repeat(const std::wstring& piece, int times) {
  std::wstring out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Hostile text: style tags open beyond a fixed depth change nothing, and so do their closing
// tags; the tags within the depth keep working, however deep the text nests.
TEST(HtmlText, StyleTagsBeyondTheOpenStackBoundChangeNothing) {
  // Fills the stack of open tags, so the "{u}", "{a}" and second "{b}" that follow are dropped
  // together with their closing tags. The 64 closing tags after "y" then empty the stack, which
  // leaves "x" plain.
  const std::wstring full = Repeat(L"{b}", 64);
  std::vector<HtmlRun> runs = ParseHtmlText(full + L"{u}{a}z{/a}{/u}{b}w{/b}y" + Repeat(L"{/b}", 64) + L"x");
  ASSERT_EQ(Picture(runs), L"z|w|y|x");
  EXPECT_FALSE(runs[0].underline);  // "{u}" and "{a}" did not fit
  EXPECT_EQ(runs[0].linkIndex, -1);
  EXPECT_TRUE(runs[1].bold);
  EXPECT_TRUE(runs[2].bold);  // the dropped "{b}" took its own closing tag
  EXPECT_FALSE(runs[3].bold);

  // Deep nesting of one letter and many unmatched closing tags still parse completely.
  runs = ParseHtmlText(Repeat(L"{u}", 50000) + L"a" + Repeat(L"{/b}", 50000) + L"b" + Repeat(L"{/u}", 50000) + L"c");
  ASSERT_EQ(Picture(runs), L"a|b|c");
  // The unmatched "{/b}" tags must not use up any open "{u}"; only the matching closers before "c"
  // end the underline.
  EXPECT_TRUE(runs[1].underline);
  EXPECT_FALSE(runs[2].underline);
}

TEST(HtmlText, FaceNamesAreCutToWhatAFontCanName) {
  // The size and style after an overlong name must still be read, so the cut may not swallow the
  // rest of the tag.
  std::vector<HtmlRun> runs = ParseHtmlText(L"{f " + std::wstring(40, L'F') + L" 14 bold}t{/f}");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].fontFace, std::wstring(31, L'F'));
  EXPECT_EQ(runs[0].fontSize, 14);
  EXPECT_TRUE(runs[0].bold);
}

}  // namespace
}  // namespace DuiLib
