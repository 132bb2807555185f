// The preparation worker: finds an existing installation, or extracts the payload into the
// default folder when that folder does not exist yet, and reports to the window on every path.
#include <windows.h>
#include <process.h>

#include <string>

#include "app/edition_names.h"
#include "app/folder_check.h"
#include "app/globals.h"
#include "app/install_frame.h"
#include "app/install_log.h"
#include "app/product_files.h"

using namespace DuiLib;

namespace {

const wchar_t* EditionName(InstallMode mode) { return mode == Client ? L"Client" : L"Server"; }

// The folder of the installed edition's program, from its App Paths default value.
bool FindInstalledEdition(InstallMode mode, PrepareReport& report) {
  const std::wstring key = AppPathsKey(mode);
  HKEY handle;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  wchar_t value[257] = {};  // 512 bytes for the value, one more unit so the text always ends
  DWORD size = 512;
  bool found = RegQueryValueExW(handle, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value),
                                &size) == ERROR_SUCCESS;
  RegCloseKey(handle);
  if (!found) return false;
  std::wstring text = value;
  size_t lastBackslash = text.rfind(L'\\');
  report.folder = lastBackslash == std::wstring::npos ? text : text.substr(0, lastBackslash);
  report.edition = mode;
  return true;
}

// The remembered edition's installation; with none remembered, the Server's and then the Client's,
// so that an installation made without the wizard is found too.
bool FindExistingInstallation(PrepareReport& report) {
  if (g_installMode != Unset) return FindInstalledEdition(g_installMode, report);
  return FindInstalledEdition(Server, report) || FindInstalledEdition(Client, report);
}

std::wstring DefaultInstallFolder() {
  wchar_t drive = L'C';
  wchar_t system[MAX_PATH] = {};
  if (GetSystemDirectoryW(system, MAX_PATH) > 0) {
    drive = system[0];
    if (drive >= L'a' && drive <= L'z') drive = static_cast<wchar_t>(drive - 32);
  }
  return std::wstring(1, drive) + L":\\Program Files\\QUOR-RDS";
}

// An installation started meanwhile has disabled the button for good; it stays so.
void SetCloseButtonEnabled(CInstallFrameWnd* window, bool enabled) {
  (void)window->m_pm.RunOnUiThread([window, enabled] {
    if (enabled && window->IsInstallStarted()) return;
    if (CControlUI* close = window->m_pm.FindControl(L"closebtn")) close->SetEnabled(enabled);
  });
}

// The close button is off while the preparation writes, and on again however the writing ends.
class CloseButtonOffWhileExtracting {
 public:
  explicit CloseButtonOffWhileExtracting(CInstallFrameWnd* window) : window_(window) {
    SetCloseButtonEnabled(window_, false);
  }
  ~CloseButtonOffWhileExtracting() {
    try {
      SetCloseButtonEnabled(window_, true);
    } catch (...) {
    }
  }

 private:
  CInstallFrameWnd* window_;
};

// The report goes to the window however the preparation ends, with what it got to.
class ReportWhenDone {
 public:
  explicit ReportWhenDone(CInstallFrameWnd* window) : window_(window) {}
  ~ReportWhenDone() {
    SendMessageW(window_->GetHWND(), WM_PREPARE_DONE, 0, reinterpret_cast<LPARAM>(&report));
  }
  PrepareReport report;

 private:
  CInstallFrameWnd* window_;
};

void Prepare(CInstallFrameWnd* window, PrepareReport& report) {
  if (FindExistingInstallation(report)) {
    report.outcome = PrepareOutcome::kExisting;
    LogLine(L"existing installation: " + std::wstring(EditionName(report.edition)) + L" in " + report.folder);
    return;
  }
  LogLine(L"existing installation: none");
  if (g_bSilent) {
    // Nobody can choose another folder: the installation checks this one and extracts into it.
    report.folder = g_sSilentDir.empty() ? DefaultInstallFolder() : ProductFolderBelow(g_sSilentDir);
    report.outcome = PrepareOutcome::kNothing;
    return;
  }
  report.folder = DefaultInstallFolder();
  // Only a folder made here may be deleted later, so only a missing one (below an existing
  // parent) is filled beforehand.
  if (FirstMissingFolder(report.folder) != report.folder) {
    LogLine(L"the default folder " + report.folder + L" exists (or its parent does not): nothing extracted beforehand");
    report.outcome = PrepareOutcome::kNothing;
    return;
  }
  CloseButtonOffWhileExtracting closeOff(window);
  report.outcome = PrepareOutcome::kIncomplete;  // from here on the folder is ours
  if (ExtractProductFiles(report.folder)) report.outcome = PrepareOutcome::kExtracted;
}

}  // namespace

void __cdecl PrepareWorker(void* param) {
  auto* window = static_cast<CInstallFrameWnd*>(param);
  try {
    ReportWhenDone done(window);
    try {
      Prepare(window, done.report);
    } catch (...) {
      LogLine(L"the preparation stopped on an error");
    }
  } catch (...) {
    // Nothing may leave a thread's entry.
  }
  _endthread();
}

void CInstallFrameWnd::StartPrepareWorker() {
  if (_beginthread(PrepareWorker, 0, this) != static_cast<uintptr_t>(-1)) return;
  LogLine(L"the preparation worker could not be started");
  PrepareReport failed;
  SendMessageW(GetHWND(), WM_PREPARE_DONE, 0, reinterpret_cast<LPARAM>(&failed));
}
