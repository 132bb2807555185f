// Folder trees under Wine. The link cases need a folder link; Wine 8 fakes CreateSymbolicLinkW
// and refuses FSCTL_SET_REPARSE_POINT, but reports a Unix symbolic link as a reparse point, so
// run_with_links.sh prepares such links on the Linux side and names them in QUOR_LINK_FIXTURE.
#include "sysops/dir_tree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "test_support.h"

using namespace sysops_test;

namespace {

// Parents come before children because CreateDirectoryW makes one level per call. The results are
// not checked; a step that failed shows up later, when ExpectTree reads the three files back.
void MakeTree(const std::wstring& root) {
  CreateDirectoryW(root.c_str(), nullptr);
  CreateDirectoryW((root + L"\\sub").c_str(), nullptr);
  CreateDirectoryW((root + L"\\sub\\deeper").c_str(), nullptr);
  WriteFileBytes(root + L"\\a.txt", "a");
  WriteFileBytes(root + L"\\sub\\b.txt", "b");
  WriteFileBytes(root + L"\\sub\\deeper\\c.txt", "c");
}

// Looks only at these three files, so an extra or left-over entry goes unnoticed here. Tests that
// care about extras compare ListFolder as well.
void ExpectTree(const std::wstring& root) {
  EXPECT_EQ(ReadFileBytes(root + L"\\a.txt"), "a");
  EXPECT_EQ(ReadFileBytes(root + L"\\sub\\b.txt"), "b");
  EXPECT_EQ(ReadFileBytes(root + L"\\sub\\deeper\\c.txt"), "c");
}

}  // namespace

// The result answers "is something there", not "is it a folder": a plain file at the path gives
// true too, and is left as it was. A caller that needs a folder has to check for one itself.
TEST(CreateDirectoryPath, ExistingFolderOrFileIsTrue) {
  const std::wstring root = FreshFolder();
  WriteFileBytes(root + L"\\file", "x");
  EXPECT_TRUE(CreateDirectoryPath(root));
  EXPECT_TRUE(CreateDirectoryPath(root + L"\\file"));
  EXPECT_EQ(ListFolder(root), std::vector<std::wstring>{L"file"});
}

TEST(CreateDirectoryPath, CreatesEveryMissingLevel) {
  const std::wstring root = FreshFolder();
  // The doubled and the trailing backslash must not count as levels with empty names; the path
  // still comes to three levels, a, b and c.
  EXPECT_TRUE(CreateDirectoryPath(root + L"\\a\\b\\\\c\\"));
  EXPECT_TRUE(IsFolder(root + L"\\a\\b\\c"));
  // Here three levels exist and one is missing, so existing levels must be passed over without
  // being taken for failures.
  EXPECT_TRUE(CreateDirectoryPath(root + L"\\a\\b\\c\\d"));
  EXPECT_TRUE(IsFolder(root + L"\\a\\b\\c\\d"));
}

TEST(CreateDirectoryPath, StopsAtALevelThatCannotBeMade) {
  const std::wstring root = FreshFolder();
  WriteFileBytes(root + L"\\file", "x");
  // Windows can make no folder below a plain file, so the walk cannot get past this level and the
  // result is false.
  EXPECT_FALSE(CreateDirectoryPath(root + L"\\file\\sub\\deeper"));
  // Expects that no drive Q: is mapped where the test runs.
  EXPECT_FALSE(CreateDirectoryPath(L"Q:\\no\\such\\drive"));
}

TEST(CreateDirectoryPath, ForwardSlashIsNoSeparator) {
  const std::wstring root = FreshFolder();
  // Split at backslashes only, the last level is the scratch folder's name with "/a/b" attached.
  // CreateDirectoryW makes one level and "a" is missing, so it fails, and no "a" may be left
  // behind.
  EXPECT_FALSE(CreateDirectoryPath(root + L"/a/b"));
  EXPECT_FALSE(Exists(root + L"\\a"));
  CreateDirectoryW((root + L"\\a").c_str(), nullptr);
  // The same text succeeds once "a" exists, because Windows itself reads the slash as a separator
  // and only "b" is left to make.
  EXPECT_TRUE(CreateDirectoryPath(root + L"/a/b"));
  EXPECT_TRUE(IsFolder(root + L"\\a\\b"));
}

TEST(CreateDirectoryPath, NetworkPrefixIsKept) {
  const std::wstring root = FreshFolder();
  const std::wstring current = FreshFolder(L"current");
  // An empty current folder serves as a trap: if the leading backslashes were lost, the server
  // name would become a relative path and its folders would appear here.
  ASSERT_TRUE(SetCurrentDirectoryW(current.c_str()));
  // \\?\C:\... is a path with the "\\" prefix that Wine can reach: its first level is \\?\C:\.
  EXPECT_TRUE(CreateDirectoryPath(L"\\\\?\\" + root + L"\\n1\\n2"));
  EXPECT_TRUE(IsFolder(root + L"\\n1\\n2"));
  // A share that does not answer: nothing is made below the current folder instead.
  EXPECT_FALSE(CreateDirectoryPath(L"\\\\nosuchserver\\share\\QUOR-RDS"));
  EXPECT_FALSE(CreateDirectoryPath(L"\\\\nosuchserver"));
  // Moves off the trap folder before it is listed, so that later tests do not start with it as
  // their current folder.
  SetCurrentDirectoryW(L"C:\\");
  EXPECT_TRUE(ListFolder(current).empty());
}

TEST(CreateDirectoryPath, PathsOver259CharactersAreRefused) {
  const std::wstring root = FreshFolder();
  // Everything up to the last separator takes the root's length plus 163, and the r's fill it up
  // to exactly 260. The scratch root must therefore stay below 97 characters, or the unsigned
  // subtraction would leave no name or wrap around.
  std::wstring path = root + L"\\" + std::wstring(80, L'p') + L"\\" + std::wstring(80, L'q') + L"\\";
  path += std::wstring(260 - path.size(), L'r');
  EXPECT_FALSE(CreateDirectoryPath(path));
  // The length is judged before the first level is made: the p folder alone would have fitted, yet
  // it must not exist.
  EXPECT_TRUE(ListFolder(root).empty());
  // One character less gives 259, the longest path that fits MAX_PATH (260) with its terminating
  // null.
  path.pop_back();
  EXPECT_TRUE(CreateDirectoryPath(path));  // 259 characters
}

// No path past 259 units reaches the system: the operation fails there and changes nothing
// beyond what it did before. The long entry is made through the "\\?\" form, which has no limit.
TEST(TreeOperations, PathsOver259UnitsAreNeverHandedOn) {
  const std::wstring root = FreshFolder();
  std::wstring deep = root + L"\\";
  // The folder's own path is 250 units and passes the limit, while its entry comes to 250 + 1 + 10
  // = 261. The operations thus get started and meet the limit only inside the walk.
  deep += std::wstring(250 - deep.size(), L'd');
  ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
  const std::wstring longFile = deep + L"\\0123456789";  // 261 units
  WriteFileBytes(L"\\\\?\\" + longFile, "far");
  const std::wstring overlong = root + L"\\" + std::wstring(259 - root.size(), L'o');  // 260 units
  // The operations capture the test's local strings by reference, so the cases must not outlive
  // this test body. Each returns true for success; the move is mapped so that kNotCopied counts as
  // the expected false.
  struct Case {
    const char* what;
    std::function<bool()> operation;
  };
  const Case cases[] = {
      {"copy from a folder over 259", [&] { return CopyDirectoryTree(overlong, root + L"\\to"); }},
      {"copy into a folder over 259", [&] { return CopyDirectoryTree(deep, overlong); }},
      {"copy of an entry over 259", [&] { return CopyDirectoryTree(deep, root + L"\\copy"); }},
      {"delete of a folder over 259", [&] { return DeleteDirectoryTree(overlong); }},
      {"delete of an entry over 259", [&] { return DeleteDirectoryTree(deep); }},
      {"move of an entry over 259", [&] { return MoveDirectoryTree(deep, root + L"\\moved") != MoveResult::kNotCopied; }},
  };
  // The cases run in order on the same folders, so the long file is read again after each one. In
  // the listing afterwards there is no "to": an overlong source is refused before its destination
  // is made.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.operation());
    EXPECT_EQ(ReadFileBytes(L"\\\\?\\" + longFile), "far");
  }
  // The copies made their destination folder before they reached the long entry, no more.
  EXPECT_EQ(ListFolder(root), (std::vector<std::wstring>{L"copy", deep.substr(root.size() + 1), L"moved"}));
  EXPECT_TRUE(ListFolder(root + L"\\copy").empty());
  EXPECT_TRUE(ListFolder(root + L"\\moved").empty());
}

TEST(CopyDirectoryTree, CopiesTheTreeAndOverwritesSameNames) {
  const std::wstring root = FreshFolder();
  MakeTree(root + L"\\src");
  CreateDirectoryW((root + L"\\dst").c_str(), nullptr);
  // This file shares its name with one in the source and must be replaced, while other.txt has no
  // counterpart there and must survive. The copy merges into the destination and does not clear it
  // first.
  WriteFileBytes(root + L"\\dst\\a.txt", "old");
  WriteFileBytes(root + L"\\dst\\other.txt", "other");
  EXPECT_TRUE(CopyDirectoryTree(root + L"\\src", root + L"\\dst"));
  ExpectTree(root + L"\\dst");
  EXPECT_EQ(ReadFileBytes(root + L"\\dst\\other.txt"), "other");
  ExpectTree(root + L"\\src");
}

TEST(CopyDirectoryTree, KeepsAttributesAndWriteTime) {
  const std::wstring root = FreshFolder();
  MakeTree(root + L"\\src");
  const std::wstring file = root + L"\\src\\a.txt";
  // FILE_WRITE_ATTRIBUTES is all SetFileTime needs for the write time. The share mode of 0 shuts
  // out other openers, so the handle has to be closed before the copy reads the file.
  HANDLE f = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  const FILETIME mark = FileTimeFromUnix(1234567890);
  SetFileTime(f, nullptr, nullptr, &mark);
  CloseHandle(f);
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  ASSERT_TRUE(CopyDirectoryTree(root + L"\\src", root + L"\\dst"));
  // Zeroed so that a failed query leaves no attributes and a time of 0, which makes both
  // expectations below fail.
  WIN32_FILE_ATTRIBUTE_DATA info{};
  GetFileAttributesExW((root + L"\\dst\\a.txt").c_str(), GetFileExInfoStandard, &info);
  EXPECT_EQ(Ticks(info.ftLastWriteTime), Ticks(mark));
  // Compared as a whole and not bit by bit, so an attribute added by the copy fails the test as
  // well as a lost one.
  EXPECT_EQ(info.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
}

// A missing source counts as an empty tree: the result is true and both missing destination levels
// are made. True is therefore no proof that there was anything to copy.
TEST(CopyDirectoryTree, MissingSourceCreatesTheDestination) {
  const std::wstring root = FreshFolder();
  EXPECT_TRUE(CopyDirectoryTree(root + L"\\nothing", root + L"\\dst\\deep"));
  EXPECT_TRUE(IsFolder(root + L"\\dst\\deep"));
}

// Windows allows names such as "..data", but the walks pass over whatever starts with two dots,
// not just the ".." entry itself. The copy still reports true without them.
TEST(CopyDirectoryTree, DotDotNamesAreSkippedByBothWalks) {
  const std::wstring root = FreshFolder();
  MakeTree(root + L"\\src");
  WriteFileBytes(root + L"\\src\\..data", "skipped");
  CreateDirectoryW((root + L"\\src\\..folder").c_str(), nullptr);
  ASSERT_TRUE(CopyDirectoryTree(root + L"\\src", root + L"\\dst"));
  EXPECT_EQ(ListFolder(root + L"\\dst"), (std::vector<std::wstring>{L"a.txt", L"sub"}));
  // A false result does not mean that nothing was deleted: the listing that follows shows the
  // ordinary entries gone and the two skipped ones left.
  EXPECT_FALSE(DeleteDirectoryTree(root + L"\\src"));  // the skipped entries keep it from going
  EXPECT_EQ(ListFolder(root + L"\\src"), (std::vector<std::wstring>{L"..data", L"..folder"}));
}

TEST(CopyDirectoryTree, StopsAtTheFirstFailureKeepingWhatWasCopied) {
  const std::wstring root = FreshFolder();
  MakeTree(root + L"\\src");
  CreateDirectoryW((root + L"\\dst").c_str(), nullptr);
  CreateDirectoryW((root + L"\\dst\\sub").c_str(), nullptr);
  WriteFileBytes(root + L"\\dst\\sub\\b.txt", "in use");
  // Share mode 0 makes each further open of b.txt fail, so the copy cannot overwrite it. The
  // handle must be closed before ReadFileBytes looks at the file, or that read would be shut out
  // too.
  HANDLE held = CreateFileW((root + L"\\dst\\sub\\b.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_FALSE(CopyDirectoryTree(root + L"\\src", root + L"\\dst"));
  CloseHandle(held);
  EXPECT_EQ(ReadFileBytes(root + L"\\dst\\sub\\b.txt"), "in use");
  ExpectTree(root + L"\\src");
}

TEST(CopyDirectoryTree, IntoItselfIsRefusedAtOnce) {
  const std::wstring root = FreshFolder();
  const std::wstring src = root + L"\\src";
  MakeTree(src);
  // Taken before the attempts, so that a folder named "copy", or anything else made inside the
  // source, shows up as a difference.
  const std::vector<std::wstring> before = ListFolder(src);
  // Different spellings of the source or of a place below it: trailing backslash, other case, a
  // "." level and a forward slash. Comparing the raw texts would miss some of them, and a walk
  // that writes into its own source could meet its own output.
  for (const std::wstring& dst : {src, src + L"\\", root + L"\\SRC", src + L"\\copy", src + L"\\sub\\copy",
                                  root + L"\\.\\src\\copy", src + L"/copy"}) {
    EXPECT_FALSE(CopyDirectoryTree(src, dst)) << WideToUtf8(dst);
    // For the move a wrong answer would cost more: source and destination being one folder, the
    // delete that follows a copy would remove both.
    EXPECT_EQ(MoveDirectoryTree(src, dst), MoveResult::kNotCopied) << WideToUtf8(dst);
  }
  EXPECT_EQ(ListFolder(src), before);
  EXPECT_EQ(ListFolder(src + L"\\sub"), (std::vector<std::wstring>{L"b.txt", L"deeper"}));
  ExpectTree(src);
  // A sibling whose name merely begins with the source's is no part of it.
  EXPECT_TRUE(CopyDirectoryTree(src, root + L"\\src2"));
  ExpectTree(root + L"\\src2");
}

TEST(TreeOperations, EmptyTextsAreRefused) {
  const std::wstring root = FreshFolder();
  // An empty text taken as a relative path would act on the current folder. Making that the
  // scratch root puts any such damage where the listing at the end finds it.
  ASSERT_TRUE(SetCurrentDirectoryW(root.c_str()));
  MakeTree(root + L"\\src");
  EXPECT_FALSE(CopyDirectoryTree(L"", root + L"\\dst"));
  EXPECT_FALSE(CopyDirectoryTree(root + L"\\src", L""));
  EXPECT_EQ(MoveDirectoryTree(L"", root + L"\\dst"), MoveResult::kNotCopied);
  EXPECT_EQ(MoveDirectoryTree(root + L"\\src", L""), MoveResult::kNotCopied);
  EXPECT_FALSE(DeleteDirectoryTree(L""));
  SetCurrentDirectoryW(L"C:\\");
  EXPECT_EQ(ListFolder(root), std::vector<std::wstring>{L"src"});
  ExpectTree(root + L"\\src");
}

TEST(DeleteDirectoryTree, RemovesTheWholeTree) {
  const std::wstring root = FreshFolder();
  MakeTree(root + L"\\tree");
  // RemoveDirectoryW takes only empty folders, so true also means that each level was emptied
  // before it was removed.
  EXPECT_TRUE(DeleteDirectoryTree(root + L"\\tree"));
  EXPECT_FALSE(Exists(root + L"\\tree"));
}

TEST(DeleteDirectoryTree, MissingFolderIsFalse) {
  const std::wstring root = FreshFolder();
  // Unlike the copy, the delete treats a missing folder as a failure.
  EXPECT_FALSE(DeleteDirectoryTree(root + L"\\nothing"));
}

// What the installer put into a folder it made goes with it, whatever its marks: read-only (which
// Windows, and Wine for an ordinary user, refuse to delete), hidden and system, files and folders.
TEST(DeleteDirectoryTree, MarkedFilesAndFoldersGoWithTheTree) {
  const std::wstring root = FreshFolder();
  const std::wstring tree = root + L"\\tree";
  MakeTree(tree);
  WriteFileBytes(tree + L"\\sub\\hidden.dll", "h");
  WriteFileBytes(tree + L"\\system.dll", "s");
  const std::pair<const wchar_t*, DWORD> marks[] = {
      {L"\\a.txt", FILE_ATTRIBUTE_READONLY},
      {L"\\sub\\b.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
      {L"\\sub\\hidden.dll", FILE_ATTRIBUTE_HIDDEN},
      {L"\\system.dll", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY},
      {L"\\sub\\deeper", FILE_ATTRIBUTE_READONLY},
  };
  for (const auto& [name, attributes] : marks) ASSERT_TRUE(SetFileAttributesW((tree + name).c_str(), attributes));
  std::wstring stuck = L"before";
  EXPECT_TRUE(DeleteDirectoryTree(tree, &stuck));
  EXPECT_EQ(stuck, L"");
  EXPECT_FALSE(Exists(tree));
}

// A file open elsewhere without delete sharing stays, and is named: the caller logs it.
TEST(DeleteDirectoryTree, FileInUseStopsItAndIsNamed) {
  const std::wstring root = FreshFolder();
  const std::wstring tree = root + L"\\tree";
  CreateDirectoryW(tree.c_str(), nullptr);
  WriteFileBytes(tree + L"\\locked.dll", "x");
  SetFileAttributesW((tree + L"\\locked.dll").c_str(), FILE_ATTRIBUTE_READONLY);
  HeldFile held(tree + L"\\locked.dll");
  std::wstring stuck;
  EXPECT_FALSE(DeleteDirectoryTree(tree, &stuck));
  EXPECT_EQ(stuck, tree + L"\\locked.dll");
  EXPECT_EQ(ReadFileBytes(tree + L"\\locked.dll"), "x");
}

TEST(DeleteDirectoryTree, SubFolderThatStaysMakesItFalse) {
  const std::wstring root = FreshFolder();
  const std::wstring tree = root + L"\\tree";
  MakeTree(tree);
  HeldFile held(tree + L"\\sub\\b.txt");
  std::wstring stuck;
  EXPECT_FALSE(DeleteDirectoryTree(tree, &stuck));
  EXPECT_EQ(stuck, tree + L"\\sub\\b.txt");
  EXPECT_EQ(ReadFileBytes(tree + L"\\sub\\b.txt"), "b");
}

TEST(MoveDirectoryTree, MovesAndRemovesTheSource) {
  const std::wstring root = FreshFolder();
  MakeTree(root + L"\\src");
  // The level "new" does not exist beforehand; the move makes the missing levels of its
  // destination as the copy does.
  EXPECT_EQ(MoveDirectoryTree(root + L"\\src", root + L"\\new\\dst"), MoveResult::kMoved);
  ExpectTree(root + L"\\new\\dst");
  EXPECT_FALSE(Exists(root + L"\\src"));
}

TEST(MoveDirectoryTree, FailedCopyDeletesNothing) {
  const std::wstring root = FreshFolder();
  MakeTree(root + L"\\src");
  CreateDirectoryW((root + L"\\dst").c_str(), nullptr);
  WriteFileBytes(root + L"\\dst\\a.txt", "in use");
  // Blocks the overwriting of one destination file. The source may be deleted only after a
  // complete copy, so all three of its files must still be there afterwards.
  HANDLE held = CreateFileW((root + L"\\dst\\a.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(MoveDirectoryTree(root + L"\\src", root + L"\\dst"), MoveResult::kNotCopied);
  CloseHandle(held);
  ExpectTree(root + L"\\src");
}

TEST(MoveDirectoryTree, CompleteCopyWhoseSourceStaysIsToldApart) {
  const std::wstring root = FreshFolder();
  MakeTree(root + L"\\src");
  HeldFile held(root + L"\\src\\a.txt");
  EXPECT_EQ(MoveDirectoryTree(root + L"\\src", root + L"\\dst"), MoveResult::kSourceKept);
  ExpectTree(root + L"\\dst");
  EXPECT_EQ(ReadFileBytes(root + L"\\src\\a.txt"), "a");
}

// ---- Links ----

namespace {

// The folders run_with_links.sh prepared: outside\ (keep.txt, sub\deep.txt), and tree\ with
// file.txt, a link "link" to outside by absolute path and "rel" by relative path, plus
// "toplink", a link to outside standing on its own.
class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* fixture = std::getenv("QUOR_LINK_FIXTURE");
    // GTEST_SKIP returns from SetUp and the test body does not run, so base_ is never used while
    // empty.
    if (!fixture) GTEST_SKIP() << "run through run_with_links.sh to get folder links";
    base_ = FromUnixPath(fixture);
    const DWORD a = GetFileAttributesW((base_ + L"\\tree\\link").c_str());
    // Has to come before the bit test: INVALID_FILE_ATTRIBUTES has all bits set and would pass for
    // a reparse point.
    ASSERT_NE(a, INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(a & FILE_ATTRIBUTE_REPARSE_POINT) << "Wine reports no reparse point for the link";
  }
  // Reads through the real folder and not through a link, so the answer does not depend on whether
  // the links still exist.
  void ExpectOutsideIntact() {
    EXPECT_EQ(ReadFileBytes(base_ + L"\\outside\\keep.txt"), "keep\n");
    EXPECT_EQ(ReadFileBytes(base_ + L"\\outside\\sub\\deep.txt"), "deep\n");
  }
  std::wstring base_;
};

}  // namespace

// Where CreateSymbolicLinkW really makes a link (Windows) the walks meet a true reparse point.
// Wine 8 reports success and makes nothing; the Linux-side links below stand in there.
TEST(ApiMadeLink, DeleteLeavesTheLinkTarget) {
  const std::wstring root = FreshFolder();
  // The target lies beside the tree and not in it, so its file can be lost only if the delete goes
  // through the link.
  CreateDirectoryW((root + L"\\target").c_str(), nullptr);
  WriteFileBytes(root + L"\\target\\keep.txt", "keep");
  CreateDirectoryW((root + L"\\tree").c_str(), nullptr);
  CreateSymbolicLinkW((root + L"\\tree\\link").c_str(), (root + L"\\target").c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
  const DWORD a = GetFileAttributesW((root + L"\\tree\\link").c_str());
  // Judges by the attributes and not by the return value, which may claim success for a link that
  // was never made. The invalid value is tested first because its set bits would look like a
  // reparse point.
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_REPARSE_POINT)) {
    GTEST_SKIP() << "CreateSymbolicLinkW makes no link here";
  }
  // True also requires the link itself to be gone, since a folder that still holds it cannot be
  // removed.
  EXPECT_TRUE(DeleteDirectoryTree(root + L"\\tree"));
  EXPECT_EQ(ReadFileBytes(root + L"\\target\\keep.txt"), "keep");
}

// Wine 8 can remove a Unix symbolic link neither as a folder nor as a file: there the delete
// fails, and must say so; where the link can go, it goes and the delete succeeds.
TEST_F(LinkTest, DeleteNeverTouchesWhatALinkPointsTo) {
  // Kept and not asserted at once, as it may be either value depending on the system. What must
  // hold in both cases is that the target is intact and file.txt is gone.
  const bool deleted = DeleteDirectoryTree(base_ + L"\\tree");
  ExpectOutsideIntact();
  EXPECT_FALSE(Exists(base_ + L"\\tree\\file.txt"));
  EXPECT_EQ(deleted, !Exists(base_ + L"\\tree")) << "the result tells whether the folder went";
}

TEST_F(LinkTest, DeleteOfALinkItselfLeavesItsTarget) {
  // Here the link is the very folder handed in, so the check for links must cover the starting
  // point and not just the entries found on the walk.
  const bool deleted = DeleteDirectoryTree(base_ + L"\\toplink");
  ExpectOutsideIntact();
  EXPECT_EQ(deleted, !Exists(base_ + L"\\toplink")) << "the result tells whether the link went";
}

// Needs tree\file.txt in the prepared folders, which the delete test removes; SetUp does not put
// it back.
TEST_F(LinkTest, CopyDoesNotDescendIntoALink) {
  const std::wstring root = FreshFolder();
  EXPECT_TRUE(CopyDirectoryTree(base_ + L"\\tree", root + L"\\copy"));
  // Both links are left out, neither followed nor recreated, and the copy still reports true.
  EXPECT_EQ(ListFolder(root + L"\\copy"), std::vector<std::wstring>{L"file.txt"});
}
