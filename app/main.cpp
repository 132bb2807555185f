// The installer's entry: start-up, the main loop, and the end of the run.
#include <windows.h>

#include <thread>

#include "app/command_line.h"
#include "app/exit_codes.h"
#include "app/install_frame.h"
#include "app/installation.h"
#include "app/install_log.h"
#include "app/settings.h"
#include "app/silent_run.h"
#include "app/single_instance.h"
#include "app/startup_rules.h"
#include "app/usage.h"
#include "base/decimal.h"
#include "base/win32/system_library.h"

using namespace DuiLib;

namespace {

constexpr UINT kIconId = 101;

// An elevated installer usually runs from a Downloads folder: before anything loads a library,
// take the program's own folder out of the DLL search, so a planted DLL is never loaded.
void RestrictDllSearchToSystemFolder() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  auto setDefault =
      FindFunction<SetDefaultDllDirectoriesFn>(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
  if (setDefault) setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// Choosing the font face and loading the icons take a few milliseconds each: a worker does both
// while the window is created (the face first: laying the window out needs it). It then loads
// the COM library, which the system's input method support loads when the window first takes
// the keyboard focus as it is shown, so that it is ready by then; it stays for the process.
class StartupLoader {
 public:
  StartupLoader() {
    try {
      worker_ = std::thread([this] {
        try {
          CPaintManagerUI::WarmUpText();
        } catch (...) {
          // The layout does it itself.
        }
        icons_ = LoadWindowIcons(CPaintManagerUI::GetResourceDll(), kIconId);
        LoadSystemLibrary(L"ole32.dll");
      });
    } catch (...) {
      // No worker: the layout chooses the face, and TakeIcons loads the icons, on the window's thread.
    }
  }
  StartupLoader(const StartupLoader&) = delete;
  StartupLoader& operator=(const StartupLoader&) = delete;
  ~StartupLoader() {
    if (worker_.joinable()) worker_.join();
  }

  WindowIcons TakeIcons() {
    if (!worker_.joinable()) return LoadWindowIcons(CPaintManagerUI::GetResourceDll(), kIconId);
    worker_.join();
    return std::move(icons_);
  }

 private:
  WindowIcons icons_;
  std::thread worker_;
};

// The wizard on the main thread until a quit message ends its loop.
int RunWizard(const RunValues& values) {
  StartupLoader loader;
  // Written while the worker above loads the window system: the window would otherwise wait for
  // the settings file as it is made.
  const std::wstring language = StoreWizardSettings(values.language);
  Installation installation(values, CPaintManagerUI::GetResourceDll());
  auto* frame = new CInstallFrameWnd(installation, language);
  frame->ReadFirstPageAhead();
  const std::wstring title = WindowTitle(values.language);
  if (!frame->Create(nullptr, title.c_str(), WS_MINIMIZEBOX, WS_EX_APPWINDOW | WS_EX_STATICEDGE,
                     0, 0, 616, 397, nullptr)) {
    // Nothing to show and nothing to wait for; the system's reason goes to the log.
    const DWORD error = GetLastError();
    LogLine(L"the window could not be created (error " + DecimalText<wchar_t>(error) + L")");
    delete frame;
    return kExitFailed;
  }
  frame->SetIcons(loader.TakeIcons());
  frame->CenterWindow();
  ShowWindow(frame->GetHWND(), SW_SHOW);  // the preparation starts on the first paint
  CPaintManagerUI::MessageLoop();
  return installation.ExitCode();
}

int Run(HINSTANCE instance, const char* ansiCommandLine) {
  const std::wstring commandLine = GetCommandLineW();
  const CommandLineOptions options = ParseCommandLine(ArgumentsOf(commandLine));
  const std::wstring language = UiLanguage(options.language, GetSystemDefaultLCID());
  if (IsUsageRequest(ansiCommandLine)) return ShowUsage(language);
  if (options.log) OpenInstallLog(options.logFile);
  LogLine(L"command line: " + commandLine);
  if (options.editionRefused) {
    LogLine(L"refused: /EDITION=" + options.editionText + L" names no edition (server or client); nothing was done");
    return kExitFailed;
  }

  SingleInstance instanceLock;
  if (!instanceLock.IsFirst()) {
    LogLine(L"another installer is running; this one does nothing");
    if (!options.silent && !options.passive) BringRunningWizardToFront();
    return kExitAlreadyRunning;
  }

  RunValues values;
  values.options = options;
  values.language = language;
  values.rememberedEdition = InstallModeFromSetting(ReadInstallModeSetting());
  const InstallMode remembered = values.rememberedEdition;
  LogLine(std::wstring(options.silent ? L"silent" : options.passive ? L"passive" : L"wizard") +
          (options.silentDir.empty() ? L"" : L", folder given: " + options.silentDir) +
          (options.edition == Unset ? L"" : L", edition asked for: " + std::wstring(EditionOf(options.edition).name)) +
          L", remembered edition: " + (remembered == Unset ? L"none" : EditionOf(remembered).name));

  CPaintManagerUI::SetInstance(instance);
  CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath() + L"setup\\inst");

  // No COM apartment here: under Wine one costs a hidden window and tens of milliseconds at
  // start, and only the folder browser needs one; it takes it when it opens.
  return options.silent ? RunSilently(values, CPaintManagerUI::GetResourceDll()) : RunWizard(values);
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
    LogLine(L"exit code " + DecimalText(exitCode));
  } catch (...) {
  }
  return exitCode;
}
