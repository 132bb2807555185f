/*
 * Checks the path helpers on plain strings, without touching the disk: one shortens runs of
 * backslashes in place, one decides whether two spellings name the same folder, and one quotes a
 * path that contains a blank.
 */
#include "app/path_rules.h"

#include <gtest/gtest.h>

namespace {

// A run of n backslashes becomes (n + 1) / 2, so 1 stays 1, 2 gives 1, and 3 and 4 give 2. A pair
// at the very start is exempt. The literals escape each backslash, so four in the source are two
// in the path.
TEST(CollapseDoubledBackslashes, RunsBecomeHalfRoundedUp) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"C:\\\\QUOR-RDS", L"C:\\QUOR-RDS"},      // a drive root plus "\QUOR-RDS"
      {L"C:\\a\\\\\\b", L"C:\\a\\\\b"},          // three become two
      {L"C:\\a\\\\\\\\b", L"C:\\a\\\\b"},        // four become two
      {L"C:\\Program Files\\QUOR-RDS", L"C:\\Program Files\\QUOR-RDS"},
      {L"\\\\server\\share\\\\QUOR-RDS", L"\\\\server\\share\\QUOR-RDS"},  // the network prefix stays
      {L"", L""},
      {L"\\\\", L"\\\\"},
  };
  for (const auto& [in, out] : cases) {
    std::wstring path = in;
    CollapseDoubledBackslashes(path);
    EXPECT_EQ(path, out) << in;
  }
}

TEST(IsSameFolder, IgnoresAsciiCaseAndTrailingBackslashes) {
  EXPECT_TRUE(IsSameFolder(L"C:\\Program Files\\QUOR-RDS", L"C:\\Program Files\\QUOR-RDS"));
  EXPECT_TRUE(IsSameFolder(L"c:\\program files\\quor-rds", L"C:\\Program Files\\QUOR-RDS"));
  EXPECT_TRUE(IsSameFolder(L"C:\\Program Files\\QUOR-RDS\\\\", L"C:\\Program Files\\QUOR-RDS"));
  EXPECT_FALSE(IsSameFolder(L"D:\\Program Files\\QUOR-RDS", L"C:\\Program Files\\QUOR-RDS"));
  // A common prefix is not enough: the extra "2" makes it another folder.
  EXPECT_FALSE(IsSameFolder(L"C:\\Program Files\\QUOR-RDS2", L"C:\\Program Files\\QUOR-RDS"));
  EXPECT_FALSE(IsSameFolder(L"C:\\安装", L"C:\\安裝"));  // only ASCII letters fold
}

TEST(QuoteIfBlank, QuotesPathsWithBlanks) {
  EXPECT_EQ(QuoteIfBlank(L"C:\\Program Files\\QUOR-RDS\\uninst.exe"),
            L"\"C:\\Program Files\\QUOR-RDS\\uninst.exe\"");
  EXPECT_EQ(QuoteIfBlank(L"D:\\QUOR-RDS\\uninst.exe"), L"D:\\QUOR-RDS\\uninst.exe");
}

}  // namespace
