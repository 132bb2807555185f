// The installer's entry: start-up, the main loop, and the end of the run.
#include <windows.h>
#include <objbase.h>
#include <process.h>

#include "app/globals.h"
#include "app/install_frame.h"
#include "app/settings.h"
#include "app/startup_rules.h"
#include "app/usage.h"

using namespace DuiLib;

namespace {

constexpr UINT kIconId = 101;

// An elevated installer usually runs from a Downloads folder: before anything loads a library,
// take the program's own folder out of the DLL search, so a planted DLL is never loaded.
void RestrictDllSearchToSystemFolder() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (setDefault) setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

int Run(HINSTANCE instance, const char* commandLine) {
  if (IsUsageRequest(commandLine)) return ShowUsage();
  g_installMode = InstallModeFromSetting(ReadInstallModeSetting());

  CommandLineOptions options = ParseCommandLine(commandLine);
  g_bSilent = options.silent;
  g_sSilentDir = options.silentDir;

  CPaintManagerUI::SetInstance(instance);
  CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath() + L"setup\\inst");

  if (FAILED(CoInitialize(nullptr))) return 0;

  auto* frame = new CInstallFrameWnd();
  const std::wstring title = WindowTitleForLocale(GetSystemDefaultLCID());
  if (!frame->Create(nullptr, title.c_str(), WS_MINIMIZEBOX, WS_EX_APPWINDOW | WS_EX_STATICEDGE,
                     0, 0, 616, 397, nullptr)) {
    // Nothing to show and nothing to wait for.
    delete frame;
    CoUninitialize();
    return 1;
  }
  frame->SetIcon(kIconId);
  frame->CenterWindow();

  if (g_bSilent) {
    ShowWindow(frame->GetHWND(), SW_HIDE);
    _beginthread(PrepareWorker, 0, frame);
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
  try {
    return Run(hInstance, lpCmdLine);
  } catch (...) {
    return 1;
  }
}
