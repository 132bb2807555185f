// Registry values, shortcuts and the launch of the installed program under Wine.
//
// The desktop shortcut tests need the locale named by QUOR_TEST_LOCALE ("zh": ANSI code page 936,
// "en": 1252); the test registration runs them once with each. The interactive-user launch uses a
// test double of wdc.dll put into the prefix's system folder; a second copy lies beside this
// program, where it must never be picked up.
#include "sysops/registration.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <cstdlib>

#include "test_support.h"

using namespace sysops_test;

namespace {

// What a saved link holds, read back through the shell.
struct LinkFields {
  std::wstring target = L"<unreadable>";
  std::wstring workingFolder, icon, description;
  int iconIndex = -1;
};

LinkFields ReadLink(const std::wstring& link) {
  CoInitialize(nullptr);
  LinkFields fields;
  IShellLinkW* shellLink = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&shellLink)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      wchar_t buffer[MAX_PATH] = {};
      if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)) &&
          SUCCEEDED(shellLink->GetPath(buffer, MAX_PATH, nullptr, 0))) {
        fields.target = buffer;
        buffer[0] = 0;
        shellLink->GetWorkingDirectory(buffer, MAX_PATH);
        fields.workingFolder = buffer;
        buffer[0] = 0;
        shellLink->GetIconLocation(buffer, MAX_PATH, &fields.iconIndex);
        fields.icon = buffer;
        buffer[0] = 0;
        shellLink->GetDescription(buffer, MAX_PATH);
        fields.description = buffer;
      }
      file->Release();
    }
    shellLink->Release();
  }
  CoUninitialize();
  return fields;
}

std::wstring ShortcutTarget(const std::wstring& link) { return ReadLink(link).target; }

Shortcut To(const std::wstring& target) {
  Shortcut link;
  link.target = target;
  return link;
}

// type and size describe stored data only when status is ERROR_SUCCESS. size counts bytes,
// including the terminating null if one was stored.
struct RegValue {
  LONG status;
  DWORD type;
  DWORD size;
  std::wstring text;
};

// An empty name reads the key's default value. size goes in as the capacity of the buffer, 1024
// bytes, and comes back as the number of bytes stored. The zeroed buffer ends the text even if
// short data were stored without a null.
RegValue ReadHklm(const std::wstring& key, const std::wstring& name) {
  RegValue value{};
  wchar_t buffer[512] = {};
  value.size = sizeof buffer;
  HKEY handle = nullptr;
  value.status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, &handle);
  if (value.status != ERROR_SUCCESS) return value;
  value.status = RegQueryValueExW(handle, name.c_str(), nullptr, &value.type, reinterpret_cast<BYTE*>(buffer),
                                  &value.size);
  RegCloseKey(handle);
  value.text = buffer;
  return value;
}

std::wstring OwnFolder() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path = self;
  return path.substr(0, path.find_last_of(L'\\'));
}

}  // namespace

TEST(WriteHklmString, CreatesAMissingKeyAndStoresTheTextWithItsNull) {
  const std::wstring key = L"Software\\QuorSysopsTest\\Missing\\Key";
  // The key must not exist yet, or the first write would prove nothing about creating it and the
  // levels above it.
  ASSERT_NE(ReadHklm(key, L"").status, ERROR_SUCCESS);
  EXPECT_TRUE(WriteHklmString(key, L"Version", L"4.1.1"));
  EXPECT_TRUE(WriteHklmString(key, L"", L"C:\\Program Files\\QUOR-RDS\\quor_server.exe"));
  EXPECT_TRUE(WriteHklmString(key, L"DisplayName", L"澜岫穿透"));

  RegValue v = ReadHklm(key, L"Version");
  EXPECT_EQ(v.status, ERROR_SUCCESS);
  EXPECT_EQ(v.type, static_cast<DWORD>(REG_SZ));
  // Five characters and the null make 6 units of 2 bytes, 12 in all; without the null it would be
  // 10.
  EXPECT_EQ(v.size, 12u);
  EXPECT_EQ(v.text, L"4.1.1");
  v = ReadHklm(key, L"");
  EXPECT_EQ(v.text, L"C:\\Program Files\\QUOR-RDS\\quor_server.exe");
  EXPECT_EQ(v.size, (v.text.size() + 1) * 2);
  v = ReadHklm(key, L"DisplayName");
  EXPECT_EQ(v.text, L"澜岫穿透");
  // Four characters and the null, 5 units of 2 bytes.
  EXPECT_EQ(v.size, 10u);
}

TEST(WriteHklmString, OverwritesAnExistingValue) {
  const std::wstring key = L"Software\\QuorSysopsTest\\Existing";
  ASSERT_TRUE(WriteHklmString(key, L"Path", L"C:\\old folder"));
  ASSERT_TRUE(WriteHklmString(key, L"Path", L"D:\\new"));
  EXPECT_EQ(ReadHklm(key, L"Path").text, L"D:\\new");
  // Six characters and the null give 14 bytes. The longer old text took 28, so a leftover tail
  // would show in the size.
  EXPECT_EQ(ReadHklm(key, L"Path").size, 14u);
}

TEST(CreateShortcut, SavesALinkThatReadsBackAndReplacesAnOldOne) {
  const std::wstring folder = FreshFolder();
  WriteFileBytes(folder + L"\\first.exe", "MZ");
  WriteFileBytes(folder + L"\\second.exe", "MZ");
  const std::wstring link = folder + L"\\卸载澜岫穿透客户端.lnk";  // UTF-16 all the way: any code page
  EXPECT_TRUE(CreateShortcut(To(folder + L"\\first.exe"), link));
  EXPECT_EQ(ShortcutTarget(link), folder + L"\\first.exe");
  EXPECT_TRUE(CreateShortcut(To(folder + L"\\second.exe"), link));
  EXPECT_EQ(ShortcutTarget(link), folder + L"\\second.exe");
  EXPECT_EQ(ListFolder(folder).size(), 3u);
}

TEST(CreateShortcut, StoresTheWorkingFolderTheIconAndTheDescription) {
  const std::wstring folder = FreshFolder() + L"\\Program Files";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  WriteFileBytes(folder + L"\\quor_client.exe", "MZ");
  WriteFileBytes(folder + L"\\uninst.exe", "MZ");
  const std::wstring link = folder + L"\\卸载澜岫穿透客户端.lnk";
  ASSERT_TRUE(CreateShortcut({folder + L"\\uninst.exe", folder, folder + L"\\quor_client.exe", L"卸载澜岫穿透客户端"}, link));
  const LinkFields fields = ReadLink(link);
  EXPECT_EQ(fields.target, folder + L"\\uninst.exe");
  EXPECT_EQ(fields.workingFolder, folder);
  EXPECT_EQ(fields.icon, folder + L"\\quor_client.exe");
  EXPECT_EQ(fields.iconIndex, 0);
  EXPECT_EQ(fields.description, L"卸载澜岫穿透客户端");
  // A working folder or icon past the path limit is refused like the target.
  EXPECT_FALSE(CreateShortcut({folder + L"\\uninst.exe", L"C:\\" + std::wstring(257, L'w'), L"", L""}, folder + L"\\w.lnk"));
  EXPECT_FALSE(CreateShortcut({folder + L"\\uninst.exe", L"", L"C:\\" + std::wstring(257, L'i'), L""}, folder + L"\\i.lnk"));
  EXPECT_FALSE(Exists(folder + L"\\w.lnk") || Exists(folder + L"\\i.lnk"));
}

TEST(DesktopFolder, TheSystemAccountsLinksGoToTheCommonDesktop) {
  wchar_t common[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, common, CSIDL_COMMON_DESKTOPDIRECTORY, FALSE));
  EXPECT_EQ(DesktopFolder(true), common);
  wchar_t user[MAX_PATH] = {};
  DWORD bytes = sizeof user;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                         L"Desktop", RRF_RT_REG_SZ, nullptr, user, &bytes), ERROR_SUCCESS);
  EXPECT_EQ(DesktopFolder(false), user);
  EXPECT_NE(DesktopFolder(true), DesktopFolder(false));
  // This test runs as an ordinary account.
  EXPECT_FALSE(RunsAsLocalSystem());
}

TEST(CreateShortcut, MissingFolderIsFalseAndLeavesNoFile) {
  const std::wstring folder = FreshFolder();
  EXPECT_FALSE(CreateShortcut(To(L"C:\\windows\\notepad.exe"), folder + L"\\missing\\x.lnk"));
  EXPECT_TRUE(ListFolder(folder).empty());
}

TEST(CreateShortcut, PathsOver259UnitsAreRefused) {
  const std::wstring folder = FreshFolder();
  std::wstring deep = folder + L"\\";
  deep += std::wstring(250 - deep.size(), L'd');
  ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
  const std::wstring fits = deep + L"\\ab.lnk";  // 257 units
  ASSERT_EQ(fits.size(), 257u);
  EXPECT_TRUE(CreateShortcut(To(L"C:\\windows\\notepad.exe"), fits));
  const std::wstring overlong = deep + L"\\abcde.lnk";
  ASSERT_EQ(overlong.size(), 260u);
  EXPECT_FALSE(CreateShortcut(To(L"C:\\windows\\notepad.exe"), overlong));
  EXPECT_FALSE(CreateShortcut(To(L"C:\\" + std::wstring(257, L't')), deep + L"\\t.lnk"));
  EXPECT_EQ(ListFolder(deep), std::vector<std::wstring>{L"ab.lnk"});
}

TEST(CreateShortcut, WorksInEitherApartmentAndLeavesTheThreadsComStateAsItWas) {
  const std::wstring folder = FreshFolder();
  const Shortcut notepad = To(L"C:\\windows\\notepad.exe");
  // On its own it enters the multithreaded apartment, which needs no window, and leaves it.
  EXPECT_TRUE(CreateShortcut(notepad, folder + L"\\a.lnk"));
  EXPECT_EQ(CoInitialize(nullptr), S_OK) << "the thread is out of COM again";
  // A thread in a single-threaded apartment keeps it, and the link is made there.
  EXPECT_TRUE(CreateShortcut(notepad, folder + L"\\n.lnk"));
  CoUninitialize();
  EXPECT_EQ(CoInitialize(nullptr), S_OK) << "balanced: after this test's one leave it is out again";
  CoUninitialize();
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  EXPECT_TRUE(CreateShortcut(notepad, folder + L"\\m.lnk"));
  CoUninitialize();
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  CoUninitialize();
  EXPECT_EQ(ListFolder(folder), (std::vector<std::wstring>{L"a.lnk", L"m.lnk", L"n.lnk"}));
}

// ---- The desktop shortcut, per locale ----

namespace {

// Gives each test an empty desktop folder by redirecting the current user's Desktop entry in the
// registry. That entry outlives a test, so SetUp writes it anew each time.
class DesktopShortcut : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* locale = std::getenv("QUOR_TEST_LOCALE");
    if (!locale) GTEST_SKIP() << "runs with QUOR_TEST_LOCALE=zh or en";
    chinese_ = std::string(locale) == "zh";
    // Without this check, a locale the system ignored would let both runs use the same code page
    // and still pass.
    ASSERT_EQ(GetACP(), chinese_ ? 936u : 1252u) << "the locale did not take effect";
    // A desktop of the test's own: the prefix's Desktop is a link to the Linux home folder.
    // Wine's shell rewrites "Shell Folders" from "User Shell Folders", so both name it.
    desktop_ = FreshFolder();
    ASSERT_EQ(SetShellFolder(desktop_), ERROR_SUCCESS);
    // Only a path: no such file is made, so the desktop listings hold nothing but links.
    target_ = desktop_ + L"\\quor_server.exe";
  }

  // Writes the folder under both keys and returns the first error, or ERROR_SUCCESS when both
  // writes worked. The size passed on is in bytes and includes the null.
  static LONG SetShellFolder(const std::wstring& folder) {
    for (const wchar_t* keyName : {L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                                   L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"}) {
      HKEY key = nullptr;
      LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, keyName, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
      if (rc != ERROR_SUCCESS) return rc;
      rc = RegSetValueExW(key, L"Desktop", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                          static_cast<DWORD>((folder.size() + 1) * 2));
      RegCloseKey(key);
      if (rc != ERROR_SUCCESS) return rc;
    }
    return ERROR_SUCCESS;
  }

  bool chinese_ = false;
  std::wstring desktop_, target_;
};

}  // namespace

// The Chinese names in every code page: the path never goes through the ANSI one.
TEST_F(DesktopShortcut, NamedAsGivenWithItsFields) {
  for (const wchar_t* name : {L"澜岫穿透客户端.lnk", L"澜岫穿透服务端.lnk"}) {
    SCOPED_TRACE(name);
    for (const std::wstring& old : ListFolder(desktop_)) DeleteFileW((desktop_ + L"\\" + old).c_str());
    EXPECT_EQ(CreateDesktopShortcut({target_, desktop_, target_, L"澜岫穿透"}, name), desktop_ + L"\\" + name);
    EXPECT_EQ(ListFolder(desktop_), std::vector<std::wstring>{name});
    const LinkFields fields = ReadLink(desktop_ + L"\\" + name);
    EXPECT_EQ(fields.target, target_);
    EXPECT_EQ(fields.workingFolder, desktop_);
    EXPECT_EQ(fields.icon, target_);
    EXPECT_EQ(fields.description, L"澜岫穿透");
  }
}

TEST_F(DesktopShortcut, CreateShortcutKeepsChineseNamesInEveryCodePage) {
  EXPECT_TRUE(CreateShortcut(To(target_), desktop_ + L"\\澜岫穿透客户端.lnk"));
  EXPECT_EQ(ShortcutTarget(desktop_ + L"\\澜岫穿透客户端.lnk"), target_);
}

TEST_F(DesktopShortcut, ReplacesAnExistingShortcut) {
  CreateDesktopShortcut(To(desktop_ + L"\\old.exe"), L"澜岫穿透客户端.lnk");
  CreateDesktopShortcut(To(target_), L"澜岫穿透客户端.lnk");
  EXPECT_EQ(ShortcutTarget(desktop_ + L"\\澜岫穿透客户端.lnk"), target_);
}

// A link path of 259 units is made; one unit more and nothing is handed to the shell.
TEST_F(DesktopShortcut, LinkPathsStopAt259Units) {
  const size_t nameUnits = std::wstring(L"\\澜岫穿透客户端.lnk").size();
  for (const size_t linkUnits : {size_t{259}, size_t{260}}) {
    SCOPED_TRACE(linkUnits);
    std::wstring desktop = desktop_ + L"\\";
    desktop += std::wstring(linkUnits - nameUnits - desktop.size(), L'd');
    ASSERT_TRUE(CreateDirectoryW(desktop.c_str(), nullptr));
    ASSERT_EQ(SetShellFolder(desktop), ERROR_SUCCESS);
    const std::wstring made = CreateDesktopShortcut(To(target_), L"澜岫穿透客户端.lnk");
    EXPECT_EQ(ListFolder(desktop).size(), linkUnits == 259 ? 1u : 0u);
    EXPECT_EQ(made.empty(), linkUnits == 260);
  }
  ASSERT_EQ(SetShellFolder(desktop_), ERROR_SUCCESS);
}

TEST_F(DesktopShortcut, UnreadableDesktopMakesNone) {
  ASSERT_EQ(SetShellFolder(std::wstring(300, L'x')), ERROR_SUCCESS);  // longer than 255 characters
  EXPECT_EQ(CreateDesktopShortcut(To(target_), L"澜岫穿透客户端.lnk"), L"");
  ASSERT_EQ(SetShellFolder(desktop_), ERROR_SUCCESS);
  EXPECT_TRUE(ListFolder(desktop_).empty());
}

// ---- Launch ----

namespace {

// Runs a copy of the stub server, which logs its arguments and working folder beside itself, while
// the wdc.dll double logs its calls to wdcLog_. Which of the two logs exists afterwards tells
// which way the launch went.
class Launch : public ::testing::Test {
 protected:
  void SetUp() override {
    // A program path with blanks, as under "Program Files".
    folder_ = FreshFolder() + L"\\Program Files";
    CreateDirectoryW(folder_.c_str(), nullptr);
    folder_ += L"\\QUOR-RDS";
    CreateDirectoryW(folder_.c_str(), nullptr);
    program_ = folder_ + L"\\quor_server.exe";
    ASSERT_TRUE(CopyFileW(FromUnixPath(QUOR_STUB_SERVER_EXE).c_str(), program_.c_str(), FALSE));
    wdcLog_ = folder_ + L"\\wdc-calls.log";
    SetEnvironmentVariableW(L"QUOR_WDC_LOG", wdcLog_.c_str());
    // If the planted copy were absent, the check that it is not loaded would pass without testing
    // anything.
    ASSERT_TRUE(Exists(OwnFolder() + L"\\wdc.dll")) << "the planted wdc.dll is missing";
    // The tests and TearDown find the stub by image name alone, so one left running from before
    // would be mistaken for this test's.
    ASSERT_TRUE(ProcessIdsNamed(L"quor_server.exe").empty());
  }

  void TearDown() override {
    for (DWORD id : ProcessIdsNamed(L"quor_server.exe")) {
      HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
      if (!p) continue;
      TerminateProcess(p, 1);
      // TerminateProcess only begins the end. Without the wait, the next SetUp could still find
      // the process and fail.
      WaitForSingleObject(p, 5000);
      CloseHandle(p);
    }
    // A double left in the system folder would turn the next test's plain shell start into an
    // interactive-user one.
    if (!systemDouble_.empty()) DeleteFileW(systemDouble_.c_str());
  }

  // The double of wdc.dll in the system folder, answering `result`.
  void InstallSystemDouble(const wchar_t* result) {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    // Recorded before the copy, so TearDown tries to delete the file even when the copy fails
    // halfway.
    systemDouble_ = std::wstring(system) + L"\\wdc.dll";
    ASSERT_TRUE(CopyFileW((OwnFolder() + L"\\wdc.dll").c_str(), systemDouble_.c_str(), FALSE));
    // With "0" the launch counts as done by the interactive-user start; with "1" it falls back to
    // the shell.
    SetEnvironmentVariableW(L"QUOR_WDC_RESULT", result);
  }

  std::string StubLog() const { return ReadFileBytes(program_ + L".log"); }
  std::string ExpectedStart() const { return "args=-i cwd=" + WideToUtf8(folder_) + "\r\n"; }

  std::wstring folder_, program_, wdcLog_, systemDouble_;
};

}  // namespace

TEST_F(Launch, WithoutWdcTheShellStartsTheProgramWithDashIInItsFolder) {
  EXPECT_EQ(LaunchAsInteractiveUser(program_, folder_), LaunchResult::kShell);
  // The shell returns before the new program has written its log, so the test has to wait for the
  // file.
  ASSERT_TRUE(WaitFor([&] { return StubLog() != "<missing>"; }));
  EXPECT_EQ(StubLog(), ExpectedStart());
  EXPECT_FALSE(Exists(wdcLog_)) << "the wdc.dll beside the program was loaded";
}

TEST_F(Launch, InteractiveUserStartGetsTheQuotedProgramPath) {
  InstallSystemDouble(L"0");
  EXPECT_EQ(LaunchAsInteractiveUser(program_, folder_), LaunchResult::kInteractiveUser);
  // The path contains a blank, so the quotes are needed to keep the program one argument. The
  // double only writes this line and starts nothing, which the checks below rely on.
  EXPECT_EQ(ReadFileBytes(wdcLog_), "cmd=\"" + WideToUtf8(program_) + "\" -i|cwd=" + WideToUtf8(folder_) + "|n=0\n");
  // The shell would have created the process before returning.
  EXPECT_TRUE(ProcessIdsNamed(L"quor_server.exe").empty());
  EXPECT_FALSE(Exists(program_ + L".log"));
}

TEST_F(Launch, FailedInteractiveUserStartFallsBackToTheShell) {
  InstallSystemDouble(L"1");
  EXPECT_EQ(LaunchAsInteractiveUser(program_, folder_), LaunchResult::kShell);
  // This log proves that the interactive-user start was tried first, before the stub's own log
  // shows the shell start.
  EXPECT_EQ(ReadFileBytes(wdcLog_), "cmd=\"" + WideToUtf8(program_) + "\" -i|cwd=" + WideToUtf8(folder_) + "|n=0\n");
  ASSERT_TRUE(WaitFor([&] { return StubLog() != "<missing>"; }));
  EXPECT_EQ(StubLog(), ExpectedStart());
}

TEST_F(Launch, OverlongCommandLineFallsBackToTheShell) {
  InstallSystemDouble(L"0");
  // A 255-character program path: quoted and with " -i" the command line has 260 characters.
  std::wstring deep = folder_;
  // CreateDirectoryW makes one level at a time, so the path grows by 21 units a round while it
  // stays below 249. From the 83 units of folder_ here, seven rounds reach 230.
  while (deep.size() + 21 < 249) {
    deep += L"\\" + std::wstring(20, L'd');
    CreateDirectoryW(deep.c_str(), nullptr);
  }
  // Fills the rest to exactly 249 units: from 230, a backslash and 18 letters. The 6 units of
  // "\q.exe" then make 255.
  deep += L"\\" + std::wstring(249 - deep.size() - 1, L'e');
  ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
  const std::wstring program = deep + L"\\q.exe";
  ASSERT_EQ(program.size(), 255u);
  ASSERT_TRUE(CopyFileW(program_.c_str(), program.c_str(), FALSE));
  EXPECT_EQ(LaunchAsInteractiveUser(program, deep), LaunchResult::kShell);
  // The double would have answered "0", so the missing log shows that it was not even called.
  EXPECT_FALSE(Exists(wdcLog_));
  EXPECT_TRUE(WaitFor([&] { return Exists(program + L".log"); }));
  // TearDown looks only for quor_server.exe, so the copy started under this other name has to be
  // ended here.
  for (DWORD id : ProcessIdsNamed(L"q.exe")) {
    HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    TerminateProcess(p, 1);
    WaitForSingleObject(p, 5000);
    CloseHandle(p);
  }
}

TEST_F(Launch, AProgramTheShellCannotStartIsReportedSo) {
  EXPECT_EQ(LaunchAsInteractiveUser(folder_ + L"\\missing.exe", folder_), LaunchResult::kShellFailed);
}

TEST_F(Launch, PathsOver259UnitsAreRefusedAndStartNothing) {
  InstallSystemDouble(L"0");
  // 3 + 257 = 260 units, one over the limit. It is tried first as the program and then as the
  // folder, each time with the other path valid.
  const std::wstring overlong = L"C:\\" + std::wstring(257, L'p');
  EXPECT_EQ(LaunchAsInteractiveUser(overlong, folder_), LaunchResult::kPathTooLong);
  EXPECT_EQ(LaunchAsInteractiveUser(program_, overlong), LaunchResult::kPathTooLong);
  EXPECT_FALSE(Exists(wdcLog_));
  EXPECT_TRUE(ProcessIdsNamed(L"quor_server.exe").empty());
  EXPECT_FALSE(Exists(program_ + L".log"));
}

// Windows before version 6 has no interactive-user start: the shell starts the program even where
// a wdc.dll would answer. Wine reports the version its registry names, read when a process
// starts, so the case runs in a child of this program.
TEST_F(Launch, BeforeVersion6TheShellStartsTheProgram) {
  // The same test body runs in two processes, and this variable marks the child. The child's SetUp
  // empties and refills the same folder, so the parent must not have a stub running or use its
  // files afterwards.
  if (std::getenv("QUOR_OLD_WINDOWS_CHILD")) {
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ASSERT_TRUE(GetVersionExW(&version));
#pragma GCC diagnostic pop
    ASSERT_EQ(version.dwMajorVersion, 5u);
    // Answering "0", the double would win if it were asked, so a shell start can only come from
    // the version check.
    InstallSystemDouble(L"0");
    EXPECT_EQ(LaunchAsInteractiveUser(program_, folder_), LaunchResult::kShell);
    EXPECT_FALSE(Exists(wdcLog_));
    ASSERT_TRUE(WaitFor([&] { return StubLog() != "<missing>"; }));
    EXPECT_EQ(StubLog(), ExpectedStart());
    return;
  }
  HKEY wine = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine", 0, nullptr, 0, KEY_SET_VALUE | KEY_QUERY_VALUE,
                            nullptr, &wine, nullptr), ERROR_SUCCESS);
  // 12 bytes are the five letters and the null in UTF-16.
  RegSetValueExW(wine, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"winxp"), 12);
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  // A child copies the environment when it is created, so the variable is needed only around the
  // start.
  SetEnvironmentVariableW(L"QUOR_OLD_WINDOWS_CHILD", L"1");
  StartedProgram child(self, L"--gtest_filter=Launch.BeforeVersion6TheShellStartsTheProgram");
  SetEnvironmentVariableW(L"QUOR_OLD_WINDOWS_CHILD", nullptr);
  const bool ended = child.WaitEnded(60000);
  // The version is removed before any check can leave the test; otherwise programs started later
  // would also see the old Windows.
  RegDeleteValueW(wine, L"Version");
  RegCloseKey(wine);
  ASSERT_TRUE(ended);
  // Starting at 1 makes a failed query count as a failed child.
  DWORD code = 1;
  GetExitCodeProcess(child.process(), &code);
  EXPECT_EQ(code, 0u) << "the child's test failed; its output is above";
}
