// What a write replaces is put back exactly: a registry value with its own type and bytes, a
// value or key that was missing is removed again, and a small file gets its bytes, attributes and
// time back (or goes, when there was none).
#include "sysops/undo_records.h"

#include <gtest/gtest.h>

#include <string>

#include "sysops/registration.h"
#include "test_support.h"

using namespace sysops_test;

namespace {

constexpr wchar_t kKey[] = L"Software\\QUOR-RDS undo test";

class UndoRecords : public ::testing::Test {
 protected:
  void TearDown() override { RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey); }
};

bool ValueExists(const wchar_t* key, const wchar_t* name) {
  return RegGetValueW(HKEY_LOCAL_MACHINE, key, name, RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

TEST_F(UndoRecords, ARegistryValueComesBackWithItsTypeAndBytes) {
  const BYTE binary[] = {1, 2, 3, 0, 5};
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, L"Path", 0, REG_BINARY, binary, sizeof binary), ERROR_SUCCESS);
  const SavedHklmValue saved = SaveHklmValue(kKey, L"Path");
  const SavedHklmValue missing = SaveHklmValue(kKey, L"New");
  ASSERT_TRUE(WriteHklmString(kKey, L"Path", L"C:\\new"));
  ASSERT_TRUE(WriteHklmString(kKey, L"New", L"x"));
  EXPECT_TRUE(RestoreHklmValue(missing));
  EXPECT_TRUE(RestoreHklmValue(saved));
  EXPECT_FALSE(ValueExists(kKey, L"New"));
  BYTE data[16] = {};
  DWORD type = 0, size = sizeof data;
  ASSERT_EQ(RegQueryValueExW(key, L"Path", nullptr, &type, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), std::string(reinterpret_cast<const char*>(binary), sizeof binary));
  RegCloseKey(key);
}

TEST_F(UndoRecords, AKeyTheWriteMadeIsRemovedAgain) {
  const SavedHklmValue saved = SaveHklmValue(kKey, L"");
  EXPECT_FALSE(saved.keyExisted);
  ASSERT_TRUE(WriteHklmString(kKey, L"", L"C:\\q\\quor_server.exe"));
  EXPECT_TRUE(RestoreHklmValue(saved));
  HKEY key;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(UndoRecords, ASmallFileComesBackOrGoes) {
  const std::wstring folder = FreshFolder(L"undo");
  const std::wstring link = folder + L"\\a.lnk", none = folder + L"\\b.lnk";
  WriteFileBytes(link, "old link");
  SetFileAttributesW(link.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  SavedFile saved, missing;
  ASSERT_TRUE(SaveSmallFile(link, saved));
  ASSERT_TRUE(SaveSmallFile(none, missing));
  EXPECT_FALSE(missing.existed);
  SetFileAttributesW(link.c_str(), FILE_ATTRIBUTE_NORMAL);
  WriteFileBytes(link, "a new and longer link");
  WriteFileBytes(none, "new");
  EXPECT_TRUE(RestoreSmallFile(saved));
  EXPECT_TRUE(RestoreSmallFile(missing));
  EXPECT_EQ(ReadFileBytes(link), "old link");
  EXPECT_EQ(GetFileAttributesW(link.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(GetFileAttributesW(none.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
