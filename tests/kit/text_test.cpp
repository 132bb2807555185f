#include "kit/core/text.h"

#include <gtest/gtest.h>

#include <vector>

#include "kit/core/canvas.h"
#include "kit/core/line_break.h"

namespace DuiLib {
namespace {

// Stand-in metrics at size 12: ascent 10, descent 4 (line height 14); Latin 6 wide, CJK 12.
const FontSpec kFont{L"微软雅黑", 12};

struct Line {
  std::wstring text;
  int width;
};

// WrapText gives offsets into the source text, so the lines are cut out of it again here; this
// makes visible which blanks and line breaks belong to no line.
std::vector<Line> Wrap(const std::wstring& text, int width, bool wrap = true) {
  CStandInTextRenderer r;
  std::vector<Line> out;
  for (const TextLine& l : WrapText(r, kFont, text, width, wrap))
    out.push_back({text.substr(l.start, l.length), l.width});
  return out;
}

// This and PrintTo sit in the namespace of Line so that vector comparison and GoogleTest's failure
// messages find them by argument lookup.
bool operator==(const Line& a, const Line& b) { return a.text == b.text && a.width == b.width; }
void PrintTo(const Line& l, std::ostream* os) { *os << "{" << testing::PrintToString(l.text) << ", " << l.width << "}"; }

TEST(StandInRenderer, MetricsFollowTheFontSize) {
  CStandInTextRenderer r;
  FontMetrics m = r.GetMetrics(kFont);
  EXPECT_EQ(10, m.ascent);
  EXPECT_EQ(4, m.descent);
  EXPECT_EQ(14, m.Height());
  // Two Latin letters and one CJK character: 6 + 6 + 12. The surrogate pair below counts as one
  // wide character, 12 and not 24.
  EXPECT_EQ(24, r.MeasureRun(kFont, L"ab你", 3));
  const wchar_t pair[] = {wchar_t(0xD83D), wchar_t(0xDE00)};  // U+1F600 in UTF-16
  EXPECT_EQ(12, r.MeasureRun(kFont, pair, 2));
}

TEST(WrapText, BreaksLatinAtBlanksAndCjkAnywhere) {
  // A line that fits exactly is kept: "hello world" has 11 characters, 66 px, and breaks at 60 but
  // not at 66. In "安装abc" at 30 the whole would need 42; a break is allowed after the CJK text, so
  // the Latin word moves down uncut.
  struct Case { std::wstring text; int width; std::vector<Line> lines; } cases[] = {
      {L"hello world", 60, {{L"hello", 30}, {L"world", 30}}},
      {L"hello world", 66, {{L"hello world", 66}}},
      {L"hello   world", 40, {{L"hello", 30}, {L"world", 30}}},  // the blanks at the break vanish
      {L"你好世界", 30, {{L"你好", 24}, {L"世界", 24}}},
      {L"ab你好", 24, {{L"ab你", 24}, {L"好", 12}}},
      {L"安装abc", 30, {{L"安装", 24}, {L"abc", 18}}},
      {L"安装abc def", 42, {{L"安装abc", 42}, {L"def", 18}}},
      {L"abcdefghij", 30, {{L"abcde", 30}, {L"fghij", 30}}},  // too long for a line: cut
      {L"a b", 0, {{L"a b", 18}}},                            // no width: no wrapping
  };
  for (const Case& c : cases) EXPECT_EQ(c.lines, Wrap(c.text, c.width)) << testing::PrintToString(c.text);
}

TEST(WrapText, KeepsClosingPunctuationOffALinesStartAndOpeningPunctuationOffItsEnd) {
  struct Case { std::wstring text; int width; std::vector<Line> lines; } cases[] = {
      // "，" and "。" go with the character before them, however narrow the line.
      {L"你好，世界。", 24, {{L"你", 12}, {L"好，", 24}, {L"世", 12}, {L"界。", 24}}},
      {L"甲、乙", 24, {{L"甲、", 24}, {L"乙", 12}}},
      // "（" goes with what follows it, "）" with what comes before.
      {L"说（注）明", 36, {{L"说", 12}, {L"（注）", 36}, {L"明", 12}}},
      // Quotation marks cling to both sides: no line ends with "“" or begins with "”".
      {L"简称“我们”之间", 48, {{L"简称“我", 42}, {L"们”之间", 42}}},
      // English between words only, a word too long for a line at the letter that no longer fits.
      {L"the files could not", 60, {{L"the files", 54}, {L"could not", 54}}},
      {L"Internationalisation", 60, {{L"Internatio", 60}, {L"nalisation", 60}}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.lines, Wrap(c.text, c.width)) << testing::PrintToString(c.text);
}

TEST(WrapText, NoncharactersAndLoneSurrogatesWrapLikeLetters) {
  // U+FFFF is an older libunibreak's end-of-text mark: inside a text it once stopped the program.
  const std::wstring texts[] = {L"ab\xFFFF cd", L"\x201C\xDC00\xFFFF", L"ab\xD800 cd", L"\xFFFF"};
  for (const std::wstring& text : texts) {
    std::vector<bool> breaks = LineBreaksAfter(text.data(), text.size());
    ASSERT_EQ(breaks.size(), text.size());
    EXPECT_TRUE(breaks.back());
  }
  const std::vector<Line> lines = Wrap(L"ab\xFFFF cd", 30);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].text, L"cd");  // the break at the blank, as after a letter
}

TEST(WrapText, LineBreaks) {
  // A CR LF pair is one break, a blank line in the middle is kept with width 0, a final break adds
  // no line, and empty text still gives one empty line. Explicit breaks count with wrapping off as
  // well.
  struct Case { std::wstring text; std::vector<Line> lines; } cases[] = {
      {L"a\r\nb", {{L"a", 6}, {L"b", 6}}},
      {L"a\nb", {{L"a", 6}, {L"b", 6}}},
      {L"a\n\nb", {{L"a", 6}, {L"", 0}, {L"b", 6}}},
      {L"a\n", {{L"a", 6}}},
      {L"", {{L"", 0}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.lines, Wrap(c.text, 100)) << testing::PrintToString(c.text);
    EXPECT_EQ(c.lines, Wrap(c.text, 100, false)) << testing::PrintToString(c.text);
  }
  EXPECT_EQ((std::vector<Line>{{L"hello world", 66}}), Wrap(L"hello world", 10, false));
}

// A stop comes every 8 * 6 = 48 px, so "a\tb" ends at 48 + 6 = 54. "abcdefgh" already reaches 48,
// so its tab runs on to 96 and the line ends at 102. At width 40 the first stop is out of reach,
// and the tab becomes the break and vanishes.
TEST(WrapText, TabsStopEveryEightAverageWidths) {
  EXPECT_EQ((std::vector<Line>{{L"a\tb", 54}}), Wrap(L"a\tb", 200));
  EXPECT_EQ((std::vector<Line>{{L"abcdefgh\tb", 102}}), Wrap(L"abcdefgh\tb", 200));  // on a stop: the next one
  EXPECT_EQ((std::vector<Line>{{L"a", 6}, {L"b", 6}}), Wrap(L"a\tb", 40));
}

TEST(MeasureText, SingleLineIgnoresLineBreaks) {
  CStandInTextRenderer r;
  // The two break characters add no width, leaving 2 * 6.
  EXPECT_EQ(12, MeasureText(r, kFont, L"a\r\nb", 100, kTextSingleLine).cx);
  EXPECT_EQ(14, MeasureText(r, kFont, L"a\r\nb", 100, kTextSingleLine).cy);
  UiSize wrapped = MeasureText(r, kFont, L"hello world", 60, kTextWordBreak);
  EXPECT_EQ(30, wrapped.cx);
  EXPECT_EQ(28, wrapped.cy);
  // Without the word-break flag the width of 60 is no limit.
  EXPECT_EQ(66, MeasureText(r, kFont, L"hello world", 60, 0).cx);
}

// The bounding box of all drawn pixels.
UiRect Ink(const CCanvas& c) {
  // Starts inside out so that the first drawn pixel sets all four sides; a blank canvas returns
  // this inverted box. Right and bottom are exclusive.
  UiRect box{c.Width(), c.Height(), 0, 0};
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x)
      if (c.PixelAt(x, y)) box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
  return box;
}

class TextDrawTest : public ::testing::Test {
 protected:
  // Declared before canvas, which takes the buffer's address when it is constructed. Tests may
  // refill the vector but must not resize it, or the canvas would point at freed memory.
  std::vector<uint32_t> pixels = std::vector<uint32_t>(120 * 60, 0);
  CCanvas canvas{pixels.data(), 120, 60, 120};
  CStandInTextRenderer r;
};

TEST_F(TextDrawTest, AlignmentPlacesTheLine) {
  // "ab" is 12 wide and 14 high; its ink is the two glyph boxes inset by 1: x+1 .. x+11, top+1 .. top+13.
  const UiRect rect{10, 5, 110, 55};
  // The rectangle is 100 by 50. Centred, the line starts at 10 + (100 - 12) / 2 = 54 and 5 + (50 -
  // 14) / 2 = 23; at the far corner it starts at 110 - 12 = 98 and 55 - 14 = 41.
  struct Case { unsigned style; int x, top; } cases[] = {
      {kTextLeft | kTextTop, 10, 5},
      {kTextCenter | kTextVCenter | kTextSingleLine, 54, 23},
      {kTextRight | kTextBottom, 98, 41},
  };
  for (const Case& c : cases) {
    // Ink covers all that is on the canvas, so the previous case has to be wiped.
    std::fill(pixels.begin(), pixels.end(), 0);
    DrawPlainText(canvas, r, kFont, L"ab", rect, 0xFF000000, c.style);
    EXPECT_EQ((UiRect{c.x + 1, c.top + 1, c.x + 11, c.top + 13}), Ink(canvas)) << c.style;
  }
}

// The 16 letters would take 96 by 14 px, and the ink stops at the rectangle's 40 by 10. The colour
// is given with alpha 0 and still comes out fully opaque.
TEST_F(TextDrawTest, TextIsOpaqueAndClippedToItsRectangle) {
  DrawPlainText(canvas, r, kFont, L"abcdefghijklmnop", {0, 0, 40, 10}, 0x00FF0000, 0);
  EXPECT_EQ((UiRect{1, 1, 40, 10}), Ink(canvas));
  EXPECT_EQ(0xFFFF0000u, canvas.PixelAt(2, 2));
}

TEST_F(TextDrawTest, WrappedLinesAndTabs) {
  DrawPlainText(canvas, r, kFont, L"a\tb\r\nc", {0, 0, 120, 60}, 0xFF000000, kTextWordBreak);
  EXPECT_NE(0u, canvas.PixelAt(49, 1));   // "b" at the first tab stop, 48
  EXPECT_EQ(0u, canvas.PixelAt(20, 1));
  EXPECT_NE(0u, canvas.PixelAt(1, 15));   // "c" on the second line
  EXPECT_EQ((UiRect{1, 1, 53, 27}), Ink(canvas));
}

// The full text needs 60 px. A fourth letter beside the dots would make 24 + 18 = 42, over the 40
// available.
TEST_F(TextDrawTest, EndEllipsisCutsTheLine) {
  DrawPlainText(canvas, r, kFont, L"abcdefghij", {0, 0, 40, 20}, 0xFF000000, kTextSingleLine | kTextEndEllipsis);
  // 40 px hold "abc" (18) + "..." (18): six glyph boxes, the last ending at 35.
  EXPECT_EQ((UiRect{1, 1, 35, 13}), Ink(canvas));
}

HtmlRun Text(const std::wstring& t, int link = -1) {
  HtmlRun run;
  run.text = t;
  run.linkIndex = link;
  return run;
}

// Text, link and hovered link have different colours, so one pixel tells which was used.
HtmlStyle Style() {
  HtmlStyle s;
  s.defaultFont = kFont;
  s.textColor = 0xFF000000;
  s.linkColor = 0xFF0000FF;
  s.linkHoverColor = 0xFFD3215F;
  return s;
}

TEST_F(TextDrawTest, HtmlLinksAreColouredAndUnderlinedOnlyWhenHovered) {
  const std::vector<HtmlRun> runs = {Text(L"go "), Text(L"here", 0)};
  const UiRect rect{0, 0, 120, 20};
  HtmlStyle s = Style();
  HtmlLayout layout = LayoutHtmlText(r, runs, s, rect, kTextSingleLine, &canvas);
  ASSERT_EQ(1u, layout.linkRects.size());
  // "go " takes 3 * 6 = 18 px and "here" another 24, so the link spans 18 to 42.
  EXPECT_EQ((UiRect{18, 0, 42, 14}), layout.linkRects[0]);
  EXPECT_EQ(0, layout.linkIndexOfRect[0]);
  EXPECT_EQ((UiSize{42, 14}), layout.size);
  EXPECT_EQ(0xFF000000u, canvas.PixelAt(2, 5));
  EXPECT_EQ(0xFF0000FFu, canvas.PixelAt(20, 5));
  // Each 6 px cell is inked from its second to its fifth column, and x 30 is the blank first
  // column of the "r", so only an underline can colour it. The probe at x 5 below uses the blank
  // last column of "g" in the same way.
  EXPECT_EQ(0u, canvas.PixelAt(30, 11));  // baseline 10 + 1: no underline

  s.hoverLink = 0;
  std::fill(pixels.begin(), pixels.end(), 0);
  LayoutHtmlText(r, runs, s, rect, kTextSingleLine, &canvas);
  EXPECT_EQ(0xFFD3215Fu, canvas.PixelAt(20, 5));
  EXPECT_EQ(0xFFD3215Fu, canvas.PixelAt(30, 11));
  EXPECT_EQ(0u, canvas.PixelAt(5, 11));  // the plain text stays without underline
}

TEST_F(TextDrawTest, HtmlIsMeasuredThenPlacedAsAWhole) {
  // Two fonts on one line share a baseline; centring moves the whole line and block.
  HtmlRun big = Text(L"B");
  big.fontSize = 24;  // ascent 19, descent 7
  const std::vector<HtmlRun> runs = {Text(L"ab"), big};
  // Each letter of "ab" is 6 wide and the double-size "B" 12, which gives 24; the larger font sets
  // the height, 19 + 7 = 26. The block therefore starts at (120 - 24) / 2 = 48 and (60 - 26) / 2 =
  // 17, with the baseline at 17 + 19 = 36.
  HtmlLayout layout = LayoutHtmlText(r, runs, Style(), {0, 0, 120, 60}, kTextCenter | kTextVCenter | kTextSingleLine, &canvas);
  EXPECT_EQ((UiSize{24, 26}), layout.size);
  // The line is 24 wide and 26 high: left 48, top 17, baseline 36.
  EXPECT_EQ((UiRect{49, 18, 71, 42}), Ink(canvas));
  EXPECT_NE(0u, canvas.PixelAt(49, 27));  // "a" starts at baseline - 10 + 1
  EXPECT_EQ(0u, canvas.PixelAt(49, 26));
}

TEST_F(TextDrawTest, HtmlWrapsAndGivesALinkOneRectanglePerLine) {
  // Width 48: "see the" (42) / "docs now" (48); the link "the docs" wraps after "the".
  const std::vector<HtmlRun> runs = {Text(L"see "), Text(L"the docs", 0), Text(L" now")};
  HtmlLayout layout = LayoutHtmlText(r, runs, Style(), {0, 0, 48, 60}, kTextWordBreak, nullptr);
  ASSERT_EQ(2u, layout.linkRects.size());
  // "the" follows the 24 px of "see ", and "docs" opens the second line. The blank where the link
  // wraps is in neither rectangle, and both rectangles carry the same link index.
  EXPECT_EQ((UiRect{24, 0, 42, 14}), layout.linkRects[0]);
  EXPECT_EQ((UiRect{0, 14, 24, 28}), layout.linkRects[1]);
  EXPECT_EQ(0, layout.linkIndexOfRect[0]);
  EXPECT_EQ(0, layout.linkIndexOfRect[1]);
  EXPECT_EQ(28, layout.size.cy);
}

TEST_F(TextDrawTest, HtmlWordsContinuedByAnotherRunAreNotBroken) {
  HtmlRun bold = Text(L"cd");
  bold.bold = true;
  HtmlLayout layout = LayoutHtmlText(r, {Text(L"x ab"), bold}, Style(), {0, 0, 30, 60}, kTextWordBreak, nullptr);
  EXPECT_EQ((UiSize{24, 28}), layout.size);  // "x" / "abcd"
}

TEST_F(TextDrawTest, HtmlLineBreaksAndVerticalCentring) {
  HtmlRun br;
  br.kind = HtmlRun::kLineBreak;
  HtmlLayout layout = LayoutHtmlText(r, {Text(L"a", 0), br, Text(L"b", 1)}, Style(), {0, 0, 120, 60},
                                     kTextVCenter | kTextWordBreak, nullptr);
  ASSERT_EQ(2u, layout.linkRects.size());
  // Two lines are 28 high, so centring in 60 starts them at (60 - 28) / 2 = 16 and the second at
  // 30.
  EXPECT_EQ((UiRect{0, 16, 6, 30}), layout.linkRects[0]);
  EXPECT_EQ((UiRect{0, 30, 6, 44}), layout.linkRects[1]);
  EXPECT_EQ(1, layout.linkIndexOfRect[1]);
}

TEST_F(TextDrawTest, EveryLinkIsRecorded) {
  std::vector<HtmlRun> runs;
  for (int i = 0; i < 10; ++i) {
    runs.push_back(Text(L"l", i));
    runs.push_back(Text(L" "));
  }
  HtmlLayout layout = LayoutHtmlText(r, runs, Style(), {0, 0, 200, 20}, kTextSingleLine, nullptr);
  ASSERT_EQ(10u, layout.linkRects.size());
  EXPECT_EQ(9, layout.linkIndexOfRect[9]);
  // Each link and the blank after it take 12 px, so the tenth starts at 9 * 12 = 108.
  EXPECT_EQ((UiRect{108, 0, 114, 14}), layout.linkRects[9]);
}

// Takes markup through the parser and the layout together: the braces add no width, and the four
// CJK characters make 4 * 12 = 48.
TEST_F(TextDrawTest, ParsedLinkMarkup) {
  HtmlLayout layout = LayoutHtmlText(r, ParseHtmlText(L"{a}退出安装{/a}"), Style(), {0, 0, 120, 20},
                                     kTextSingleLine, &canvas);
  ASSERT_EQ(1u, layout.linkRects.size());
  EXPECT_EQ((UiRect{0, 0, 48, 14}), layout.linkRects[0]);
  EXPECT_EQ(0xFF0000FFu, canvas.PixelAt(5, 5));
}

}  // namespace
}  // namespace DuiLib
