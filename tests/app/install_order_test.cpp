// The installation procedure against a real (hidden) main window, with the preparation's report
// sent by the test: an installation started before the report waits for it; a second start does
// nothing; an empty installation folder is refused with the popup and nothing written; a folder
// the user typed survives the report; a close request is refused while the close button is off.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/install_frame.h"
#include "app/installation.h"
#include "sysops/payload.h"

using namespace DuiLib;

namespace {

constexpr wchar_t kServerAppPath[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\quor_server.exe";

std::wstring ReadAppPath() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kServerAppPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  wchar_t value[MAX_PATH] = {};
  DWORD size = sizeof(value) - sizeof(wchar_t);
  RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return value;
}

int CountLines(const std::wstring& path) {
  std::ifstream in(path.c_str());
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

// Pumps the thread's messages until WM_QUIT or the time-out; true when WM_QUIT came.
bool PumpUntilQuit(DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  MSG msg;
  while (GetTickCount() - start < timeoutMs) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return true;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  return false;
}

// Handles the messages already queued, without waiting for more.
void PumpQueued() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Pumps the thread's messages until `done` holds or the time-out; whether it held.
template <typename Condition>
bool PumpUntil(Condition done, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeoutMs) return false;
    PumpQueued();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  return true;
}

void Click(CInstallFrameWnd* frame, const wchar_t* name) {
  TNotifyUI msg;
  msg.sType = L"click";
  msg.pSender = frame->PaintManager().FindControl(name);
  ASSERT_NE(msg.pSender, nullptr) << name;
  frame->Notify(msg);
}

class InstallOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "Wine needs a display to create windows";
    CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info->name();
    folder_ = L"C:\\install-order\\" + std::wstring(name.begin(), name.end());
    CreateDirectoryW(L"C:\\install-order", nullptr);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kServerAppPath);
    RunValues values;
    values.rememberedEdition = Server;
    installation_ = std::make_unique<Installation>(values, GetModuleHandleW(nullptr));
    frame_ = new CInstallFrameWnd(*installation_, L"zh_cn");
    ASSERT_TRUE(frame_->Create(nullptr, L"order test", WS_MINIMIZEBOX, 0, 0, 0, 616, 397, nullptr));
  }
  void TearDown() override {
    if (frame_ && frame_->GetHWND()) DestroyWindow(frame_->GetHWND());
    PumpQueued();
  }

  void Report(const std::wstring& folder, PrepareOutcome outcome = PrepareOutcome::kExtracted) {
    PrepareReport report;
    report.outcome = outcome;
    report.folder = folder;
    SendMessageW(frame_->GetHWND(), WM_PREPARE_DONE, 0, reinterpret_cast<LPARAM>(&report));
  }

  int CurrentPage() {
    auto* tab = dynamic_cast<CTabLayoutUI*>(frame_->PaintManager().FindControl(L"tab.main"));
    return tab ? tab->GetCurSel() : -2;
  }

  std::wstring folder_;
  std::unique_ptr<Installation> installation_;
  CInstallFrameWnd* frame_ = nullptr;
};

TEST_F(InstallOrder, AnInstallationStartedBeforeTheReportWaitsForIt) {
  ASSERT_TRUE(ExtractPayload(folder_, GetModuleHandleW(nullptr)));
  Click(frame_, L"btn.gotoins");
  Click(frame_, L"btn.gotoins");  // a second start does nothing
  EXPECT_TRUE(PumpUntil([&] { return CurrentPage() == 3; }, 10000)) << "the installing page shows at once";
  // An installation that did not wait would find no report and fail with the popup: then no
  // WM_QUIT comes below.
  EXPECT_EQ(ReadAppPath(), L"") << "nothing is installed before the report";

  Report(folder_);
  ASSERT_TRUE(PumpUntilQuit(60000));
  EXPECT_EQ(CurrentPage(), 3) << "the report does not take the installing page away";
  EXPECT_EQ(ReadAppPath(), folder_ + L"\\quor_server.exe");
  std::ifstream marker((folder_ + L"\\version.txt").c_str());
  std::string text((std::istreambuf_iterator<char>(marker)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "411");
  const std::wstring log = folder_ + L"\\quor_server.exe.log";
  EXPECT_TRUE(PumpUntil([&] { return CountLines(log) > 0; }, 30000)) << "the launched stand-in logs its start";
  EXPECT_EQ(CountLines(log), 1) << "one installation, one launch";
  system("taskkill /f /im quor_server.exe >nul 2>&1");
}

TEST_F(InstallOrder, AnEmptyInstallationFolderIsRefusedWithThePopup) {
  Report(L"");
  Click(frame_, L"btn.gotoins");
  HWND popup = nullptr;
  PumpUntil([&] { return (popup = FindWindowW(L"VELDGUIFoundation", nullptr)) != nullptr; }, 10000);
  ASSERT_NE(popup, nullptr) << "the failure popup";
  PostMessageW(popup, WM_CLOSE, 1, 0);
  ASSERT_TRUE(PumpUntilQuit(30000));
  EXPECT_EQ(ReadAppPath(), L"") << "nothing written";
}

TEST_F(InstallOrder, AFolderTypedBeforeTheReportStays) {
  CControlUI* edit = frame_->PaintManager().FindControl(L"edit.install.path");
  ASSERT_NE(edit, nullptr);
  edit->SetText(L"D:\\Typed\\QUOR-RDS");
  TNotifyUI typed;
  typed.sType = L"textchanged";
  typed.pSender = edit;
  frame_->Notify(typed);
  Report(folder_);
  EXPECT_EQ(edit->GetText(), L"D:\\Typed\\QUOR-RDS");
  EXPECT_EQ(installation_->Folder(), L"D:\\Typed\\QUOR-RDS");
  EXPECT_EQ(installation_->PreparedFolder(), folder_);
}

TEST_F(InstallOrder, ACloseRequestWhileTheCloseButtonIsOffIsRefused) {
  ASSERT_TRUE(ExtractPayload(folder_, GetModuleHandleW(nullptr)));
  Report(folder_);
  CControlUI* close = frame_->PaintManager().FindControl(L"closebtn");
  ASSERT_NE(close, nullptr);
  close->SetEnabled(false);  // as during the extraction
  PostMessageW(frame_->GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);  // Alt+F4, the taskbar
  PostMessageW(frame_->GetHWND(), WM_CLOSE, 0, 0);               // another program
  EXPECT_FALSE(PumpUntilQuit(500));
  EXPECT_TRUE(IsWindow(frame_->GetHWND()));
  EXPECT_NE(GetFileAttributesW(folder_.c_str()), INVALID_FILE_ATTRIBUTES);

  close->SetEnabled(true);
  PostMessageW(frame_->GetHWND(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(PumpUntilQuit(5000));
  EXPECT_EQ(GetFileAttributesW(folder_.c_str()), INVALID_FILE_ATTRIBUTES) << "the close button's clean-up";
}

}  // namespace
