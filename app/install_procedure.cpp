// The installation procedure and its worker thread.
#include <windows.h>
#include <io.h>
#include <oleauto.h>
#include <process.h>
#include <shlobj.h>

#include <iterator>
#include <string>

#include "app/edition_names.h"
#include "app/globals.h"
#include "app/install_frame.h"
#include "app/path_rules.h"
#include "app/uninstall_details.h"
#include "quor_version.h"
#include "sysops/dir_tree.h"
#include "sysops/path_limit.h"
#include "sysops/payload.h"
#include "sysops/process.h"
#include "sysops/registration.h"

#ifndef QUOR_URL_INFO_ABOUT
#define QUOR_URL_INFO_ABOUT L""
#endif

using namespace DuiLib;

namespace {

constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\澜岫穿透";
constexpr wchar_t kVersion[] = QUOR_VERSION_TEXT;
constexpr wchar_t kStartMenuFolder[] = L"\\澜岫穿透";

// Every name that depends on the edition being installed.
struct EditionNames {
  const wchar_t* program;          // appended to the installation folder
  const wchar_t* programShortcut;  // appended to the Start-menu folder
  const wchar_t* uninstallShortcut;  // appended to the common Programs folder
  const wchar_t* otherEditionFiles[5];
};

const EditionNames kClientNames = {
    L"\\quor_client.exe", L"\\澜岫穿透客户端.lnk", L"\\澜岫穿透\\卸载澜岫穿透客户端.lnk",
    {L"\\quor_server.exe", L"\\quor_server_lib.dll", L"\\quor_server_VokraGUI.dll",
     L"\\quor_server_resources.dll", L"\\quorServerTunnel.cfg"}};
const EditionNames kServerNames = {
    L"\\quor_server.exe", L"\\澜岫穿透服务端.lnk", L"\\澜岫穿透\\卸载澜岫穿透服务端.lnk",
    {L"\\quor_client.exe", L"\\quor_client_lib.dll", L"\\quor_client_VokraGUI.dll",
     L"\\quor_client_resources.dll", L"\\quorClientTunnel.cfg"}};

const EditionNames& NamesFor(InstallMode mode) { return mode == Client ? kClientNames : kServerNames; }

// Unregisters the type library of an earlier installation of the program, if it has one.
// The type-library loader is not safe with paths past the limit (it crashes rather than fails),
// so such a path is never handed to it.
void UnregisterOldTypeLibrary(const std::wstring& program) {
  if (!FitsPathLimit(program)) return;
  ITypeLib* library = nullptr;
  if (FAILED(LoadTypeLibEx(const_cast<LPOLESTR>(program.c_str()), REGKIND_NONE, &library)) || !library) return;
  TLIBATTR* attributes = nullptr;
  if (SUCCEEDED(library->GetLibAttr(&attributes)) && attributes) {
    UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum,
                      attributes->lcid, attributes->syskind);
    library->ReleaseTLibAttr(attributes);
  }
  library->Release();
}

void RegisterTypeLibrary(const std::wstring& program) {
  if (!FitsPathLimit(program)) return;
  ITypeLib* library = nullptr;
  if (FAILED(LoadTypeLib(const_cast<LPOLESTR>(program.c_str()), &library)) || !library) return;
  RegisterTypeLib(library, const_cast<LPOLESTR>(program.c_str()), nullptr);
  library->Release();
}

void WriteRegistryValues(const std::wstring& folder, const std::wstring& program, InstallMode mode) {
  const std::wstring appPath = AppPathsKey(mode);
  WriteHklmString(appPath, L"", program);
  WriteHklmString(appPath, L"Path", folder);
  WriteHklmString(appPath, L"Version", kVersion);
  WriteHklmString(kUninstallKey, L"DisplayName", L"澜岫穿透");
  WriteHklmString(kUninstallKey, L"UninstallString", QuoteIfBlank(folder + L"\\uninst.exe"));
  WriteHklmString(kUninstallKey, L"DisplayIcon", program);
  WriteHklmString(kUninstallKey, L"DisplayVersion", kVersion);
  WriteHklmString(kUninstallKey, L"URLInfoAbout", QUOR_URL_INFO_ABOUT);
  WriteHklmString(kUninstallKey, L"Publisher", L"澜岫科技");
}

// The common Programs folder of the Start menu, or empty.
std::wstring CommonProgramsFolder(HWND owner) {
  wchar_t path[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(owner, path, CSIDL_COMMON_PROGRAMS, FALSE)) return {};
  return path;
}

// Link paths live in 260-unit buffers; a longer one is skipped rather than cut.
bool FitsPath(const std::wstring& path) { return path.size() < MAX_PATH; }

void CreateStartMenuShortcuts(HWND owner, const std::wstring& folder, const std::wstring& program,
                              InstallMode mode) {
  std::wstring programs = CommonProgramsFolder(owner);
  if (programs.empty()) return;
  std::wstring menuFolder = programs + kStartMenuFolder;
  if (!FitsPath(menuFolder)) return;
  CreateDirectoryPath(menuFolder);
  std::wstring programLink = menuFolder + NamesFor(mode).programShortcut;
  if (FitsPath(programLink)) CreateShortcut(program, programLink);
  std::wstring uninstallLink = CommonProgramsFolder(owner) + NamesFor(mode).uninstallShortcut;
  if (FitsPath(uninstallLink)) CreateShortcut(folder + L"\\uninst.exe", uninstallLink);
}

void WriteVersionMarker(const std::wstring& folder) {
  std::wstring marker = folder + L"\\version.txt";
  if (_waccess(marker.c_str(), 0) == 0) DeleteFileW(marker.c_str());
  HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, QUOR_VERSION_MARKER, sizeof QUOR_VERSION_MARKER - 1, &written, nullptr);
  CloseHandle(file);
}

// The two runtime libraries go into the system folders of the system drive; existing ones stay.
void CopyRuntimeLibraries(const std::wstring& folder) {
  wchar_t system[MAX_PATH] = {};
  if (GetSystemDirectoryW(system, MAX_PATH) == 0) return;
  std::wstring systemPath = system;
  std::wstring drive = systemPath.substr(0, systemPath.find(L':'));
  const wchar_t* copies[][2] = {
      {L"\\vcruntime140.dll", L":\\Windows\\System32\\vcruntime140.dll"},
      {L"\\vcruntime140.dll", L":\\Windows\\SysWOW64\\vcruntime140.dll"},
      {L"\\msvcp140.dll", L":\\Windows\\System32\\msvcp140.dll"},
      {L"\\msvcp140.dll", L":\\Windows\\SysWOW64\\msvcp140.dll"},
  };
  for (const auto& copy : copies)
    CopyFileW((folder + copy[0]).c_str(), (drive + copy[1]).c_str(), TRUE);
}

}  // namespace

bool CInstallFrameWnd::WaitForPreparation() {
  // The preparation reports exactly once, on every path; an installation started before that
  // must not run with empty folders.
  return WaitForSingleObject(m_hPrepared, INFINITE) == WAIT_OBJECT_0;
}

bool CInstallFrameWnd::PutProductFilesInPlace() {
  if (m_bExistingInstall) return ExtractPayload(m_sInstallDir, CPaintManagerUI::GetResourceDll());
  if (IsSameFolder(m_sInstallDir, m_sPreparedDir)) return true;
  return MoveDirectoryTree(m_sPreparedDir, m_sInstallDir);
}

void CInstallFrameWnd::ReportInstallFailure() {
  if (g_bSilent) {
    g_nExitCode = 1;  // no window, no popup: the exit code tells the deployment
    return;
  }
  ShowFailurePopup();
}

void CInstallFrameWnd::RunInstall() {
  CProgressUI* progress = nullptr;
  auto setProgress = [this, &progress](int value) {
    (void)m_pm.RunOnUiThread([&progress, value] {
      if (progress) progress->SetValue(value);
    });
  };
  const bool shown = m_pm.RunOnUiThread([this, &progress] {
    if (CControlUI* close = m_pm.FindControl(L"closebtn")) close->SetEnabled(false);
    if (auto* tab = dynamic_cast<CTabLayoutUI*>(m_pm.FindControl(L"tab.main"))) tab->SelectItem(3);
    progress = dynamic_cast<CProgressUI*>(m_pm.FindControl(L"progress.install"));
  });
  if (!shown) return;  // the window is gone
  setProgress(10);
  if (!WaitForPreparation()) return;
  const bool read = m_pm.RunOnUiThread([this] {
    if (CControlUI* edit = m_pm.FindControl(L"edit.install.path")) m_sInstallDir = edit->GetText();
  });
  if (!read) return;  // the window is gone

  const InstallMode mode = g_installMode;
  const EditionNames& names = NamesFor(mode);
  const std::wstring folder = m_sInstallDir;
  const std::wstring program = folder + names.program;
  if (folder.empty()) {
    // Every path below would name the root of the current drive: refuse before anything runs.
    ReportInstallFailure();
    return;
  }

  KillProcessByName(ProgramName(mode));
  setProgress(20);
  UnregisterOldTypeLibrary(program);
  setProgress(25);
  if (!PutProductFilesInPlace()) {
    ReportInstallFailure();
    return;
  }
  setProgress(30);
  RegisterTypeLibrary(program);
  setProgress(70);
  WriteRegistryValues(folder, program, mode);
  WriteUninstallDetails(kUninstallKey, folder, {std::begin(names.otherEditionFiles), std::end(names.otherEditionFiles)});
  setProgress(75);
  CreateStartMenuShortcuts(GetHWND(), folder, program, mode);
  setProgress(88);
  CreateDesktopShortcut(program, mode);
  setProgress(90);
  LaunchAsInteractiveUser(program, folder);
  WriteVersionMarker(folder);
  CopyRuntimeLibraries(folder);
  setProgress(100);
  for (const wchar_t* file : names.otherEditionFiles) DeleteFileW((folder + file).c_str());
}

void __cdecl InstallWorker(void* param) {
  auto* window = static_cast<CInstallFrameWnd*>(param);
  HWND hwnd = window->GetHWND();
  try {
    window->RunInstall();
  } catch (...) {
    if (g_bSilent) g_nExitCode = 1;
  }
  PostMessageW(hwnd, WM_QUIT, 0, 0);
  _endthread();
}
