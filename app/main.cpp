// The installer's entry: start-up, the main loop, and the end of the run.
#include <windows.h>
#include <objbase.h>
#include <process.h>

#include "app/command_line.h"
#include "app/globals.h"
#include "app/install_frame.h"
#include "app/install_log.h"
#include "app/settings.h"
#include "app/single_instance.h"
#include "app/startup_rules.h"
#include "app/usage.h"

using namespace DuiLib;

namespace {

constexpr UINT kIconId = 101;
// Another installer was running; this one did nothing.
constexpr int kExitAlreadyRunning = 2;

// An elevated installer usually runs from a Downloads folder: before anything loads a library,
// take the program's own folder out of the DLL search, so a planted DLL is never loaded.
void RestrictDllSearchToSystemFolder() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (setDefault) setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

int Run(HINSTANCE instance, const char* ansiCommandLine) {
  if (IsUsageRequest(ansiCommandLine)) return ShowUsage();
  const std::wstring commandLine = GetCommandLineW();
  const CommandLineOptions options = ParseCommandLine(ArgumentsOf(commandLine));
  if (options.log) OpenInstallLog(options.logFile);
  LogLine(L"command line: " + commandLine);

  SingleInstance instanceLock;
  if (!instanceLock.IsFirst()) {
    LogLine(L"another installer is running; ending with exit code 2");
    if (!options.silent) BringRunningWizardToFront();
    return kExitAlreadyRunning;
  }

  g_installMode = InstallModeFromSetting(ReadInstallModeSetting());
  g_bSilent = options.silent;
  g_sSilentDir = options.silentDir;
  LogLine(std::wstring(g_bSilent ? L"silent" : L"wizard") +
          (g_sSilentDir.empty() ? L"" : L", folder given: " + g_sSilentDir) + L", remembered edition: " +
          (g_installMode == Client ? L"Client" : g_installMode == Server ? L"Server" : L"none"));

  CPaintManagerUI::SetInstance(instance);
  CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath() + L"setup\\inst");

  if (FAILED(CoInitialize(nullptr))) return 0;

  auto* frame = new CInstallFrameWnd();
  const std::wstring title = WindowTitleForLocale(GetSystemDefaultLCID());
  if (!frame->Create(nullptr, title.c_str(), WS_MINIMIZEBOX, WS_EX_APPWINDOW | WS_EX_STATICEDGE,
                     0, 0, 616, 397, nullptr)) {
    // Nothing to show and nothing to wait for.
    LogLine(L"the window could not be created");
    delete frame;
    CoUninitialize();
    return 1;
  }
  frame->SetIcon(kIconId);
  frame->CenterWindow();

  if (g_bSilent) {
    ShowWindow(frame->GetHWND(), SW_HIDE);
    frame->StartPrepareWorker();
  } else {
    ShowWindow(frame->GetHWND(), SW_SHOW);
  }

  CPaintManagerUI::MessageLoop();

  delete[] g_pSkinArchiveData;
  g_pSkinArchiveData = nullptr;
  CoUninitialize();
  return g_nExitCode;
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int) {
  RestrictDllSearchToSystemFolder();
  int exitCode = 1;
  try {
    exitCode = Run(hInstance, lpCmdLine);
  } catch (...) {
  }
  try {
    LogLine(L"exit code " + std::to_wstring(exitCode));
  } catch (...) {
  }
  return exitCode;
}
