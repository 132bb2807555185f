// The run's journal as the next start reads it: what a killed run recorded before each change is
// undone exactly (folders with read-only files, registry values that were there or not, keys it
// made, link files byte for byte), and a committed run is left as it is.
#include "app/install_journal.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "tests/sysops/test_support.h"

namespace {

using sysops_test::ReadFileBytes;
using sysops_test::WriteFileBytes;
using sysops_test::Exists;

const std::wstring kKey = L"Software\\QUOR-RDS journal test";
const std::wstring kMadeKey = kKey + L"\\made by the run";

void SetText(const std::wstring& key, const std::wstring& name, const std::wstring& text) {
  HKEY handle = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
}

// The value's text, or "<missing>".
std::wstring Text(const std::wstring& key, const std::wstring& name) {
  wchar_t buffer[256] = {};
  DWORD size = sizeof buffer;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name.empty() ? nullptr : name.c_str(), RRF_RT_REG_SZ, nullptr,
                   buffer, &size) != ERROR_SUCCESS)
    return L"<missing>";
  return buffer;
}

bool KeyExists(const std::wstring& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  RegCloseKey(handle);
  return true;
}

class Journal : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = L"C:\\journal-test\\" + std::wstring(name.begin(), name.end());
    CreateDirectoryW(L"C:\\journal-test", nullptr);
    CreateDirectoryW(root_.c_str(), nullptr);
    // The journal goes where the system's shared data folder is said to be.
    GetEnvironmentVariableW(L"ProgramData", programData_, MAX_PATH);
    SetEnvironmentVariableW(L"ProgramData", root_.c_str());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kMadeKey.c_str());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kKey.c_str());
    SetText(kKey, L"", L"old default");
    SetText(kKey, L"Version", L"4.0.0");
    WriteFileBytes(Link(), std::string("an old link\0with a zero", 23));
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"ProgramData", programData_);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kMadeKey.c_str());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kKey.c_str());
  }

  std::wstring Link() const { return root_ + L"\\澜岫穿透服务端.lnk"; }
  std::wstring Folder() const { return root_ + L"\\QUOR-RDS"; }

  // What a run does up to its kill: each change recorded, then made.
  void RunUntilKilled(bool commit) {
    RunJournal journal;
    ASSERT_TRUE(journal.Open());
    ASSERT_TRUE(journal.RecordMadeFolder(Folder()));
    CreateDirectoryW(Folder().c_str(), nullptr);
    CreateDirectoryW((Folder() + L"\\plugins").c_str(), nullptr);
    WriteFileBytes(Folder() + L"\\plugins\\a.dll", "new");
    SetFileAttributesW((Folder() + L"\\plugins\\a.dll").c_str(), FILE_ATTRIBUTE_READONLY);

    const std::vector<SavedHklmValue> values = {SaveHklmValue(kKey, L""), SaveHklmValue(kKey, L"Version"),
                                                SaveHklmValue(kKey, L"Added"), SaveHklmValue(kMadeKey, L"Name")};
    ASSERT_TRUE(journal.RecordValues(values));
    SetText(kKey, L"", L"new default");
    SetText(kKey, L"Version", L"4.1.1");
    SetText(kKey, L"Added", L"new");
    SetText(kMadeKey, L"Name", L"new");

    std::vector<SavedFile> links(2);
    ASSERT_TRUE(SaveSmallFile(Link(), links[0]));
    ASSERT_TRUE(SaveSmallFile(root_ + L"\\new.lnk", links[1]));
    ASSERT_TRUE(journal.RecordFiles(links));
    WriteFileBytes(Link(), "a new link");
    WriteFileBytes(root_ + L"\\new.lnk", "a link that was not there");
    if (commit) {
      ASSERT_TRUE(journal.RecordCommitted());
    }
  }

  std::wstring root_;
  wchar_t programData_[MAX_PATH] = {};
};

TEST_F(Journal, TheNextStartUndoesWhatAKilledRunRecorded) {
  RunUntilKilled(false);
  ASSERT_TRUE(Exists(JournalPath()));
  RecoverUnfinishedRun();
  EXPECT_FALSE(Exists(Folder())) << "the folder it made, read-only file and all";
  EXPECT_EQ(Text(kKey, L""), L"old default");
  EXPECT_EQ(Text(kKey, L"Version"), L"4.0.0");
  EXPECT_EQ(Text(kKey, L"Added"), L"<missing>");
  EXPECT_FALSE(KeyExists(kMadeKey));
  EXPECT_EQ(ReadFileBytes(Link()), std::string("an old link\0with a zero", 23));
  EXPECT_FALSE(Exists(root_ + L"\\new.lnk"));
  EXPECT_FALSE(Exists(JournalPath()));
}

TEST_F(Journal, ACommittedRunIsLeftAsItIs) {
  RunUntilKilled(true);
  RecoverUnfinishedRun();
  EXPECT_TRUE(Exists(Folder() + L"\\plugins\\a.dll"));
  EXPECT_EQ(Text(kKey, L"Version"), L"4.1.1");
  EXPECT_EQ(ReadFileBytes(Link()), "a new link");
  EXPECT_FALSE(Exists(JournalPath()));
}

TEST_F(Journal, ALineCutShortByTheKillIsNotActedOn) {
  RunUntilKilled(false);
  // A last record the kill cut: had it been whole, it would remove the whole test folder.
  std::ofstream(JournalPath().c_str(), std::ios::binary | std::ios::app) << "made\tC:\\journal-test";
  RecoverUnfinishedRun();
  EXPECT_TRUE(Exists(root_));
  EXPECT_FALSE(Exists(Folder()));
  EXPECT_EQ(Text(kKey, L"Version"), L"4.0.0");
}

TEST_F(Journal, NoJournalNoChange) {
  RecoverUnfinishedRun();
  EXPECT_EQ(Text(kKey, L"Version"), L"4.0.0");
  EXPECT_EQ(ReadFileBytes(Link()), std::string("an old link\0with a zero", 23));
}

}  // namespace
