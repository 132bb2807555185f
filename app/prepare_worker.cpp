// The preparation worker: finds an existing installation of the remembered edition, or extracts
// the payload into the default (or the silent /D=) folder, and reports to the window.
#include <windows.h>
#include <process.h>

#include <string>

#include "app/edition_names.h"
#include "app/globals.h"
#include "app/install_frame.h"
#include "sysops/dir_tree.h"
#include "sysops/payload.h"

using namespace DuiLib;

namespace {

// The folder of the installed edition's program, from its App Paths default value.
bool FindExistingInstallation(InstallMode mode, std::wstring& folder) {
  if (mode != Client && mode != Server) return false;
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
  folder = lastBackslash == std::wstring::npos ? text : text.substr(0, lastBackslash);
  return true;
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

void Prepare(CInstallFrameWnd* window) {
  std::wstring folder = L"C";
  bool found = FindExistingInstallation(g_installMode, folder);
  HMODULE payloadModule = CPaintManagerUI::GetResourceDll();

  if (!found) {
    if (g_bSilent && !g_sSilentDir.empty()) {
      CreateDirectoryPath(g_sSilentDir);
      folder = g_sSilentDir + L"\\QUOR-RDS";
      ExtractPayload(folder, payloadModule);
    } else if (g_bSilent) {
      folder = DefaultInstallFolder();
      ExtractPayload(folder, payloadModule);
    } else {
      SetCloseButtonEnabled(window, false);
      folder = DefaultInstallFolder();
      ExtractPayload(folder, payloadModule);
      SetCloseButtonEnabled(window, true);
    }
  }
  SendMessageW(window->GetHWND(), WM_PREPARE_DONE, found ? 1 : 0,
               reinterpret_cast<LPARAM>(folder.c_str()));
}

}  // namespace

void __cdecl PrepareWorker(void* param) {
  try {
    Prepare(static_cast<CInstallFrameWnd*>(param));
  } catch (...) {
    // Nothing may leave a thread's entry; the window simply gets no report.
  }
  _endthread();
}
