#include "app/version_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionRules, OnlyAHigherVersionIsNewer) {
  const std::tuple<const wchar_t*, const wchar_t*, bool> cases[] = {
      {L"4.1.2", L"4.1.1", true},   {L"4.2.0", L"4.1.9", true},  {L"5.0.0", L"4.65535.0", true},
      {L"4.10.0", L"4.9.0", true},  // numbers, not text
      {L"4.1.1.1", L"4.1.1", true}, {L"4.1.1", L"4.1.1", false}, {L"4.1", L"4.1.0", false},
      {L"4.1.0", L"4.1.1", false},  {L"3.9.9", L"4.1.1", false}, {L"04.1.1", L"4.1.1", false},
  };
  for (const auto& [installed, ours, newer] : cases)
    EXPECT_EQ(IsNewerVersion(installed, ours), newer) << installed << " over " << ours;
}

TEST(VersionRules, TextThatIsNoVersionIsNeverNewer) {
  for (const wchar_t* text : {L"", L"9", L"9.", L".9", L"9..1", L"9.1.1.1.1", L"9.1b", L" 9.1", L"9.1 ",
                              L"99999.0", L"9,1", L"v9.1", L"-9.1"}) {
    // "9" alone is a version (9.0.0.0), and newer.
    EXPECT_EQ(IsNewerVersion(text, L"4.1.1"), std::wstring(text) == L"9") << text;
  }
  EXPECT_FALSE(IsNewerVersion(L"9.0.0", L"not a version"));
}

}  // namespace
