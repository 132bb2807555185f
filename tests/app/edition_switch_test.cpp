// Removing the other edition's registration after an edition switch, and putting it back as the
// installation's undo: the App Paths key with every value, and the links byte for byte.
#include "app/edition_switch.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/sysops/test_support.h"

namespace {

using sysops_test::ReadFileBytes;
using sysops_test::WriteFileBytes;

const std::wstring kServerKey = AppPathsKey(EditionOf(Server));

bool KeyExists(const std::wstring& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  RegCloseKey(handle);
  return true;
}

// A value's type and bytes, or type 0 when it is missing.
std::pair<DWORD, std::wstring> Value(const std::wstring& name) {
  wchar_t buffer[512] = {};
  DWORD type = 0, size = sizeof buffer;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kServerKey.c_str(), name.empty() ? nullptr : name.c_str(), RRF_RT_ANY, &type,
                   buffer, &size) != ERROR_SUCCESS)
    return {0, L""};
  return {type, std::wstring(buffer, size / sizeof(wchar_t))};
}

class EditionSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = info->name();
    root_ = L"C:\\edition-switch\\" + std::wstring(name.begin(), name.end());
    CreateDirectoryW(L"C:\\edition-switch", nullptr);
    CreateDirectoryW(root_.c_str(), nullptr);
    menu_ = root_ + L"\\menu";
    desktop_ = root_ + L"\\desktop";
    CreateDirectoryW(menu_.c_str(), nullptr);
    CreateDirectoryW(desktop_.c_str(), nullptr);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kServerKey.c_str());
  }
  // The other tests of this program find no installation.
  void TearDown() override { RegDeleteKeyW(HKEY_LOCAL_MACHINE, kServerKey.c_str()); }

  // The Server as an earlier installation left it.
  void RegisterServer() {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kServerKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring program = L"C:\\Old\\quor_server.exe";
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(program.c_str()),
                   static_cast<DWORD>((program.size() + 1) * 2));
    RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"4.1.0"), 12);
    const DWORD number = 7;
    RegSetValueExW(key, L"Other", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    RegCloseKey(key);
    int n = 0;
    for (const std::wstring& link : Links()) WriteFileBytes(link, "link " + std::to_string(++n) + std::string(300, '\0'));
  }

  std::vector<std::wstring> Links() const {
    return {menu_ + L"\\澜岫穿透服务端.lnk", menu_ + L"\\卸载澜岫穿透服务端.lnk", desktop_ + L"\\澜岫穿透服务端.lnk"};
  }

  std::wstring root_, menu_, desktop_;
};

TEST_F(EditionSwitch, RemovesTheKeyAndTheLinksAndPutsThemBackAsTheyWere) {
  RegisterServer();
  WriteFileBytes(menu_ + L"\\澜岫穿透客户端.lnk", "the new edition's");
  const auto program = Value(L""), version = Value(L"Version"), other = Value(L"Other");
  std::vector<std::string> before;
  for (const std::wstring& link : Links()) before.push_back(ReadFileBytes(link));

  OtherEditionCleanup cleanup(EditionOf(Server), menu_, desktop_);
  EXPECT_TRUE(cleanup.Remove());
  EXPECT_FALSE(KeyExists(kServerKey));
  for (const std::wstring& link : Links()) EXPECT_EQ(ReadFileBytes(link), "<missing>");
  EXPECT_EQ(ReadFileBytes(menu_ + L"\\澜岫穿透客户端.lnk"), "the new edition's") << "only the other edition's links go";

  cleanup.Restore();
  EXPECT_EQ(Value(L""), program);
  EXPECT_EQ(Value(L"Version"), version);
  EXPECT_EQ(Value(L"Other"), other);
  for (size_t i = 0; i < Links().size(); ++i) EXPECT_EQ(ReadFileBytes(Links()[i]), before[i]);
  cleanup.Restore();  // a second undo changes nothing
  EXPECT_EQ(Value(L"Version"), version);
}

TEST_F(EditionSwitch, AnEditionNeverInstalledLeavesNothingToDoOrUndo) {
  OtherEditionCleanup cleanup(EditionOf(Server), menu_, desktop_);
  EXPECT_TRUE(cleanup.Remove());
  cleanup.Restore();
  EXPECT_FALSE(KeyExists(kServerKey)) << "an undo makes nothing that was not there";
  for (const std::wstring& link : Links()) EXPECT_EQ(ReadFileBytes(link), "<missing>");
  // Unknown folders: only the key is looked at.
  RegisterServer();
  OtherEditionCleanup keyOnly(EditionOf(Server), L"", L"");
  EXPECT_TRUE(keyOnly.Remove());
  EXPECT_FALSE(KeyExists(kServerKey));
  for (const std::wstring& link : Links()) EXPECT_NE(ReadFileBytes(link), "<missing>");
}

TEST_F(EditionSwitch, ALinkThatCannotBeRemovedIsToldAndTheRestGoes) {
  RegisterServer();
  const std::wstring held = desktop_ + L"\\澜岫穿透服务端.lnk";
  HANDLE open = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);  // held open without delete sharing: it cannot be deleted
  OtherEditionCleanup cleanup(EditionOf(Server), menu_, desktop_);
  EXPECT_FALSE(cleanup.Remove());
  CloseHandle(open);
  EXPECT_FALSE(KeyExists(kServerKey));
  EXPECT_EQ(ReadFileBytes(menu_ + L"\\澜岫穿透服务端.lnk"), "<missing>");
  EXPECT_NE(ReadFileBytes(held), "<missing>");
  cleanup.Restore();
  EXPECT_TRUE(KeyExists(kServerKey));
  EXPECT_NE(ReadFileBytes(menu_ + L"\\澜岫穿透服务端.lnk"), "<missing>");
}

}  // namespace
