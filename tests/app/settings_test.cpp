// Settings file behaviour on the real profile functions. Each test points the user's
// application-data folder at a folder of its own (through the per-user shell folder setting that
// SHGetSpecialFolderPathW reads), so the prefix's real one is never touched.
#include "app/settings.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

constexpr wchar_t kShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

std::wstring ReadFileText(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // WritePrivateProfileStringW writes ANSI for a new file; the tests use ASCII only.
  return std::wstring(bytes.begin(), bytes.end());
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  std::ofstream out(path.c_str(), std::ios::binary);
  out << bytes;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = L"C:\\settings-tests\\";
    CreateDirectoryW(root_.c_str(), nullptr);
    std::string name = info->name();
    appData_ = root_ + std::wstring(name.begin(), name.end());
    CreateDirectoryW(appData_.c_str(), nullptr);
    PointAppDataAt(appData_);
    file_ = appData_ + L"\\QUOR-RDS\\config.ini";
  }
  void TearDown() override { SetAppDataValue(original_); }

  void PointAppDataAt(const std::wstring& folder) {
    SetAppDataValue(folder);
    wchar_t seen[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, seen, CSIDL_APPDATA, FALSE));
    ASSERT_EQ(std::wstring(seen), folder) << "the shell must report the redirected folder";
  }

  void SetAppDataValue(const std::wstring& folder) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr), ERROR_SUCCESS);
    if (original_.empty()) {
      wchar_t value[MAX_PATH] = {};
      DWORD size = sizeof(value);
      if (RegQueryValueExW(key, L"AppData", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS)
        original_ = value;
    }
    RegSetValueExW(key, L"AppData", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }

  void WriteConfig(const std::string& text) {
    CreateDirectoryW((appData_ + L"\\QUOR-RDS").c_str(), nullptr);
    WriteFileBytes(file_, text);
  }

  std::wstring root_, appData_, file_, original_;
};

TEST_F(SettingsFile, NoFileGivesTheDefaultsAndCreatesNothing) {
  EXPECT_EQ(ReadInstallModeSetting(), L"Default");
  EXPECT_EQ(ReadSetting(L"PeerForward", L"Default"), L"Default");
  EXPECT_FALSE(Exists(appData_ + L"\\QUOR-RDS"));
}

TEST_F(SettingsFile, ReadsFollowTheProfileRules) {
  WriteConfig("[SETTINGS]\r\nquor-rds=  Server  \r\nLanguage=\r\nQuoted=\"en\"\r\nSingle='zh_cn'\r\n");
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"QUOR-RDS", L"Server"},   // section and key in other case, blanks dropped
      {L"Language", L""},         // present but empty: not the default
      {L"Quoted", L"en"},         // quotes dropped
      {L"Single", L"zh_cn"},
      {L"PeerForward", L"fallback"},  // missing key
  };
  for (const auto& [key, expected] : cases) EXPECT_EQ(ReadSetting(key, L"fallback"), expected) << key;
  EXPECT_EQ(ReadInstallModeSetting(), L"Server");
}

TEST_F(SettingsFile, MissingSectionGivesTheDefault) {
  WriteConfig("[Other]\r\nQUOR-RDS=Client\r\n");
  EXPECT_EQ(ReadInstallModeSetting(), L"Default");
}

TEST_F(SettingsFile, LongValueIsCutTo259Units) {
  WriteConfig("[Settings]\r\nLanguage=" + std::string(400, 'x') + "\r\n");
  EXPECT_EQ(ReadSetting(L"Language", L""), std::wstring(259, L'x'));
}

TEST_F(SettingsFile, FirstWriteCreatesOnlyTheProductFolderAndOneKey) {
  WriteSetting(L"Language", L"zh_cn");
  ASSERT_TRUE(Exists(file_));
  EXPECT_EQ(ReadFileText(file_), L"[Settings]\r\nLanguage=zh_cn\r\n");
  EXPECT_EQ(ReadSetting(L"Language", L"en"), L"zh_cn");
}

TEST_F(SettingsFile, SecondWriteReplacesTheFirst) {
  WriteSetting(L"Language", L"zh_cn");
  WriteSetting(L"Language", L"en");
  EXPECT_EQ(ReadFileText(file_), L"[Settings]\r\nLanguage=en\r\n");
}

TEST_F(SettingsFile, MissingApplicationDataFolderIsNotCreated) {
  // Whether the shell then reports no folder or a folder that is not there, the write is dropped
  // silently: only the product folder itself is ever created.
  std::wstring missing = appData_ + L"\\not-there";
  SetAppDataValue(missing);
  WriteSetting(L"Language", L"en");
  EXPECT_FALSE(Exists(missing));
  EXPECT_EQ(ReadSetting(L"Language", L"zh_cn"), L"zh_cn");
}

TEST_F(SettingsFile, PathTooLongForTheBufferIsNotUsed) {
  // A folder whose settings path needs 260 units or more: reads give the default, writes nothing.
  std::wstring deep = appData_;
  while (deep.size() + 20 < 245) {
    deep += L"\\abcdefghij";
    CreateDirectoryW(deep.c_str(), nullptr);
  }
  deep += L"\\" + std::wstring(244 - deep.size(), L'k');  // "\QUOR-RDS\config.ini" makes it 264
  ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  PointAppDataAt(deep);
  WriteSetting(L"Language", L"en");
  EXPECT_FALSE(Exists(deep + L"\\QUOR-RDS"));
  EXPECT_EQ(ReadSetting(L"Language", L"zh_cn"), L"zh_cn");
}

TEST_F(SettingsFile, WizardStoresTheLanguageAndSeedsThePeerSwitch) {
  struct Case {
    const char* before;  // the file's text, or none
    const wchar_t* language;
    const wchar_t* after;
  };
  const Case cases[] = {
      {nullptr, L"zh_cn", L"[Settings]\r\nLanguage=zh_cn\r\nPeerForward=on\r\n"},
      {"[Settings]\r\nLanguage=zh_cn\r\nPeerForward=off\r\n", L"en",
       L"[Settings]\r\nLanguage=en\r\nPeerForward=off\r\n"},  // "off" is left alone
      {"[Settings]\r\nPeerForward=Off\r\n", L"en", L"[Settings]\r\nPeerForward=on\r\nLanguage=en\r\n"},
      {"[Settings]\r\nPeerForward=\r\n", L"en", L"[Settings]\r\nPeerForward=on\r\nLanguage=en\r\n"},
  };
  for (const Case& c : cases) {
    DeleteFileW(file_.c_str());
    if (c.before) WriteConfig(c.before);
    EXPECT_EQ(StoreWizardSettings(c.language), c.language);
    EXPECT_EQ(ReadFileText(file_), c.after) << (c.before ? c.before : "no file");
  }
}

TEST_F(SettingsFile, WizardLanguageIsTheStoredOneWhenTheFileCannotBeWritten) {
  WriteConfig("[Settings]\r\nLanguage=en\r\n");
  ASSERT_TRUE(SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(StoreWizardSettings(L"zh_cn"), L"en");
  SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadFileText(file_), L"[Settings]\r\nLanguage=en\r\n");
}

}  // namespace
