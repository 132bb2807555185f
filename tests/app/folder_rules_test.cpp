#include "app/folder_rules.h"

#include <gtest/gtest.h>

namespace {

constexpr size_t kName = 15;  // "quor_server.exe"

TEST(FolderRules, OnlyFullPathsBelowARootAreFolders) {
  const std::pair<const wchar_t*, FolderProblem> cases[] = {
      {L"C:\\Program Files\\QUOR-RDS", FolderProblem::kNone},
      {L"d:/Apps/QUOR-RDS", FolderProblem::kNone},
      {L"C:\\Apps\\", FolderProblem::kNone},
      {L"\\\\server\\share\\QUOR-RDS", FolderProblem::kNone},
      {L"C:\\安装\\QUOR-RDS", FolderProblem::kNone},
      {L"", FolderProblem::kEmpty},
      {L"QUOR", FolderProblem::kRelative},
      {L"..\\x", FolderProblem::kRelative},
      {L".\\x", FolderProblem::kRelative},
      {L"\\x", FolderProblem::kRelative},
      {L"C:x", FolderProblem::kRelative},
      {L"C:\\a\\..\\b", FolderProblem::kRelative},
      {L"C:\\..", FolderProblem::kRelative},
      {L"1:\\x", FolderProblem::kRelative},
      {L"C:\\", FolderProblem::kDriveRoot},
      {L"C:", FolderProblem::kDriveRoot},
      {L"C:\\\\\\", FolderProblem::kDriveRoot},
      {L"\\\\server\\share", FolderProblem::kDriveRoot},
      {L"\\\\server\\share\\", FolderProblem::kDriveRoot},
      {L"\\\\server", FolderProblem::kDriveRoot},
      {L"\\\\?\\C:\\q", FolderProblem::kDevicePath},
      {L"\\\\.\\C:\\q", FolderProblem::kDevicePath},
      {L"//?/C:/q", FolderProblem::kDevicePath},
      {L"\\\\?x\\share\\q", FolderProblem::kNone},
  };
  for (const auto& [folder, problem] : cases)
    EXPECT_EQ(CheckFolderText(folder, kName), problem) << folder;
}

TEST(FolderRules, EveryPathBuiltBelowMustStayUnder260Units) {
  // folder + "\" + name: 259 units is the longest path the system takes.
  const std::wstring longest = L"C:\\" + std::wstring(259 - 3 - 1 - kName, L'a');
  // 3 + 240 units of folder, 1 separator and 15 of name make exactly 259.
  EXPECT_EQ(CheckFolderText(longest, kName), FolderProblem::kNone);
  EXPECT_EQ(CheckFolderText(longest + L"a", kName), FolderProblem::kTooLong);
  // The sum decides: the folder accepted above fails once the name grows to 16 units.
  EXPECT_EQ(CheckFolderText(longest, kName + 1), FolderProblem::kTooLong);
  // The silent folder below "C:\" and 240 letters.
  const std::wstring silent = ProductFolderBelow(L"C:\\" + std::wstring(240, L'x'));
  // 243 units grow to 252 with "\QUOR-RDS"; separator and name make 268.
  EXPECT_EQ(CheckFolderText(silent, kName), FolderProblem::kTooLong);
}

TEST(FolderRules, ProductFolderBelowAndDriveRoot) {
  EXPECT_EQ(ProductFolderBelow(L"D:\\Deploy"), L"D:\\Deploy\\QUOR-RDS");
  // A root already ends in a separator, so no second one is added.
  EXPECT_EQ(ProductFolderBelow(L"C:\\"), L"C:\\QUOR-RDS");
  EXPECT_EQ(ProductFolderBelow(L"QUOR"), L"QUOR\\QUOR-RDS");
  EXPECT_EQ(DriveRootOf(L"q:\\x"), L"q:\\");
  // A share has no drive letter, so the result is empty.
  EXPECT_EQ(DriveRootOf(L"\\\\server\\share\\x"), L"");
}

}  // namespace
