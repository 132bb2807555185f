#include "base/decimal.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

TEST(DecimalText, WritesEveryRangeWithItsPadding) {
  struct Case {
    long long value;
    int minDigits;
    const char* text;
  } cases[] = {
      {0, 1, "0"},
      {7, 3, "007"},
      {2027, 4, "2027"},
      {12345, 2, "12345"},  // padding never cuts
      {-5, 3, "-005"},
      {LLONG_MAX, 1, "9223372036854775807"},
      {LLONG_MIN, 1, "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecimalText<char>(c.value, c.minDigits), c.text) << c.value;
  }
  EXPECT_EQ(DecimalText(-42), L"-42");
}

}  // namespace
