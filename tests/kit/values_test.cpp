/*
 * Checks the parsers that turn text into integers, integer lists, rectangles, booleans, colours
 * and name/value pairs. The tests share no state; the larger ones walk a table that holds an input
 * next to its expected result, and a failure prints the input's length as a hint to the row. Much
 * of the input is malformed, because what a parser returns or leaves in its output then is part of
 * its contract.
 */
#include "kit/core/values.h"

#include <gtest/gtest.h>

namespace DuiLib {
namespace {

// The end index is that of the first character not consumed, so "  -7px" ends at 4. Without a
// digit it is 0, even after a sign. Out-of-range numbers are clamped, yet their digits are still
// consumed, hence 11 and 12.
TEST(Values, Integer) {
  struct {
    std::wstring s;
    int value;
    size_t end;
  } cases[] = {
      {L"42", 42, 2},      {L"  -7px", -7, 4},  {L"+3", 3, 2},       {L"", 0, 0},
      {L"abc", 0, 0},      {L"-", 0, 0},        {L"12,34", 12, 2},   {L"\t9", 9, 2},
      {L"99999999999", 2147483647, 11},         {L"-99999999999", -2147483647 - 1, 12},
  };
  for (const auto& c : cases) {
    // No row expects 99, so a call that left end unwritten would fail.
    size_t end = 99;
    EXPECT_EQ(ParseInt(c.s, &end), c.value) << c.s.size();
    EXPECT_EQ(end, c.end);
  }
}

// A failing list keeps the numbers read before the failure. In "1,,3,4" one character is skipped
// after the 1, the next number would start at a comma, and the result is false with {1, 0, 0, 0}.
TEST(Values, IntegerList) {
  struct {
    std::wstring s;
    bool ok;
    int v[4];
  } cases[] = {
      {L"1,2,3,4", true, {1, 2, 3, 4}},
      {L"-1,-2,-3,-4", true, {-1, -2, -3, -4}},
      {L"1;2x3 4", true, {1, 2, 3, 4}},            // any single character separates
      {L"1, 2, 3, 4", true, {1, 2, 3, 4}},         // blanks before a number are allowed
      {L"1,2,3,4,5", true, {1, 2, 3, 4}},          // the rest is not read
      {L"0,0,0,0", true, {0, 0, 0, 0}},
      {L"1,,3,4", false, {1, 0, 0, 0}},            // two separators
      {L"1,2,3", false, {1, 2, 3, 0}},             // a number missing at the end
      {L"1,2,3,", false, {1, 2, 3, 0}},
      {L"", false, {0, 0, 0, 0}},
      {L"1234", false, {1234, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    int v[4] = {0, 0, 0, 0};
    EXPECT_EQ(ParseIntList(c.s, v, 4), c.ok) << c.s.size();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i], c.v[i]) << i;
  }
  int size[2] = {};
  EXPECT_TRUE(ParseIntList(L"560,380", size, 2));
  EXPECT_EQ(size[0], 560);
  EXPECT_EQ(size[1], 380);
}

TEST(Values, Rect) {
  bool ok = false;
  EXPECT_EQ(ParseRect(L"1,2,3,4", &ok), (UiRect{1, 2, 3, 4}));
  EXPECT_TRUE(ok);
  // ok is still true from the first parse, so the false below shows that the failing call wrote
  // it.
  ParseRect(L"1,2", &ok);
  EXPECT_FALSE(ok);
}

TEST(Values, BooleanIsExactlyLowerCaseTrue) {
  EXPECT_TRUE(ParseBool(L"true"));
  for (const wchar_t* s : {L"True", L"TRUE", L"1", L" true", L"true ", L"", L"yes", L"false"}) {
    EXPECT_FALSE(ParseBool(s)) << s;
  }
}

// Both prefixes are optional, # before 0x. The value saturates, not the digit count: "#123456789"
// gives 0xFFFFFFFF, while the eleven digits of "#000000000FF" give 0xFF.
TEST(Values, Colour) {
  struct {
    std::wstring s;
    bool skipBlanks;
    uint32_t value;
  } cases[] = {
      {L"#FFAEAEAE", false, 0xFFAEAEAE},  {L"0xFFAEAEAE", false, 0xFFAEAEAE},
      {L"#0xFFAEAEAE", false, 0xFFAEAEAE}, {L"FF00ff00", false, 0xFF00FF00},
      {L"#00123456", false, 0x00123456},  {L"#12", false, 0x12},
      {L"#FF0000FFzz", false, 0xFF0000FF}, {L"", false, 0},
      {L"#", false, 0},                   {L"0x", false, 0},
      {L"zz", false, 0},                  {L" #FF000000", false, 0},
      {L" \t#FF000000", true, 0xFF000000}, {L"  0xFF102030", true, 0xFF102030},
      {L"#123456789", false, 0xFFFFFFFF}, {L"#000000000FF", false, 0xFF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseColor(c.s, c.skipBlanks), c.value) << c.s.size() << " " << c.skipBlanks;
  }
}

using Items = std::vector<std::pair<std::wstring, std::wstring>>;

// Parsing stops at the first malformed item and returns the pairs finished before it.
TEST(Values, AttributeList) {
  struct {
    std::wstring s;
    Items items;
  } cases[] = {
      {L"width=\"10\"", {{L"width", L"10"}}},
      {L"width=\"10\" showbutton1=\"false\" bknormalimage=\"file='a.png' corner='1,2,3,4'\"",
       {{L"width", L"10"}, {L"showbutton1", L"false"},
        {L"bknormalimage", L"file='a.png' corner='1,2,3,4'"}}},
      {L"a=\"1\" ", {{L"a", L"1"}}},                       // trailing blank: the end
      {L"a=\"1\"  b=\"2\"", {{L"a", L"1"}}},              // two blanks end the list
      {L"a=\"1\",b=\"2\"", {{L"a", L"1"}}},               // anything but one blank ends it
      {L"a=\"1\"\tb=\"2\"", {{L"a", L"1"}}},
      {L"a = \"1\"", {}},                                 // '"' must follow '=' at once
      {L"a=1", {}},
      {L"a=\"unterminated", {}},
      {L"a=\"1\" b=\"2", {{L"a", L"1"}}},                 // an item without its closing quote
      {L"=\"1\"", {}},
      {L"a=\"\" b=\"x y\"", {{L"a", L""}, {L"b", L"x y"}}},
      {L"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseAttributeList(c.s), c.items) << c.s.size();
}

}  // namespace
}  // namespace DuiLib
