// The installation procedure and its worker thread.
#include <windows.h>
#include <io.h>
#include <oleauto.h>
#include <process.h>
#include <shlobj.h>

#include <iterator>
#include <memory>
#include <string>

#include "app/edition.h"
#include "app/edition_switch.h"
#include "app/exit_codes.h"
#include "app/folder_check.h"
#include "app/folder_removal.h"
#include "app/install_log.h"
#include "app/path_rules.h"
#include "app/product_files.h"
#include "app/uninstall_details.h"
#include "app/workers.h"
#include "base/path.h"
#include "base/win32/system_library.h"
#include "base/win32/unique_handle.h"
#include "quor_version.h"
#include "sysops/dir_tree.h"
#include "sysops/process.h"
#include "sysops/registration.h"

#ifndef QUOR_URL_INFO_ABOUT
#define QUOR_URL_INFO_ABOUT L""
#endif

namespace {

constexpr wchar_t kVersion[] = QUOR_VERSION_TEXT;

const wchar_t* LaunchResultText(LaunchResult result) {
  switch (result) {
    case LaunchResult::kInteractiveUser: return L"as the interactive user";
    case LaunchResult::kShell: return L"through the shell";
    case LaunchResult::kShellFailed: return L"no (the shell could not start it)";
    case LaunchResult::kPathTooLong: return L"no (a path is too long)";
  }
  return L"?";
}

// oleaut32 at first use: only an installation registers type libraries. A missing function
// skips the step, as a failing one does.
struct TypeLibraryApi {
  decltype(&::LoadTypeLib) load = nullptr;
  decltype(&::LoadTypeLibEx) loadEx = nullptr;
  decltype(&::RegisterTypeLib) registerLibrary = nullptr;
  decltype(&::UnRegisterTypeLib) unregisterLibrary = nullptr;
};

const TypeLibraryApi& TypeLibraries() {
  static const TypeLibraryApi api = [] {
    TypeLibraryApi a;
    HMODULE oleaut = LoadSystemLibrary(L"oleaut32.dll");
    BindFunction(oleaut, "LoadTypeLib", a.load);
    BindFunction(oleaut, "LoadTypeLibEx", a.loadEx);
    BindFunction(oleaut, "RegisterTypeLib", a.registerLibrary);
    BindFunction(oleaut, "UnRegisterTypeLib", a.unregisterLibrary);
    return a;
  }();
  return api;
}

// Unregisters the type library of an earlier installation of the program, if it has one.
// The type-library loader is not safe with paths past the limit (it crashes rather than fails),
// so such a path is never handed to it.
void UnregisterOldTypeLibrary(const std::wstring& program) {
  const TypeLibraryApi& api = TypeLibraries();
  if (!FitsPathLimit(program) || !api.loadEx || !api.unregisterLibrary) return;
  ITypeLib* library = nullptr;
  if (FAILED(api.loadEx(const_cast<LPOLESTR>(program.c_str()), REGKIND_NONE, &library)) || !library) return;
  TLIBATTR* attributes = nullptr;
  if (SUCCEEDED(library->GetLibAttr(&attributes)) && attributes) {
    api.unregisterLibrary(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum,
                          attributes->lcid, attributes->syskind);
    library->ReleaseTLibAttr(attributes);
  }
  library->Release();
}

void RegisterTypeLibrary(const std::wstring& program) {
  const TypeLibraryApi& api = TypeLibraries();
  if (!FitsPathLimit(program) || !api.load || !api.registerLibrary) return;
  ITypeLib* library = nullptr;
  if (FAILED(api.load(const_cast<LPOLESTR>(program.c_str()), &library)) || !library) return;
  api.registerLibrary(library, const_cast<LPOLESTR>(program.c_str()), nullptr);
  library->Release();
}

void WriteRegistryValues(const std::wstring& folder, const std::wstring& program, const Edition& edition) {
  const std::wstring appPath = AppPathsKey(edition);
  WriteHklmString(appPath, L"", program);
  WriteHklmString(appPath, L"Path", folder);
  WriteHklmString(appPath, L"Version", kVersion);
  WriteHklmString(product::kUninstallKey, L"DisplayName", product::kName);
  WriteHklmString(product::kUninstallKey, L"UninstallString", QuoteIfBlank(JoinPath(folder, product::kUninstaller)));
  WriteHklmString(product::kUninstallKey, L"DisplayIcon", program);
  WriteHklmString(product::kUninstallKey, L"DisplayVersion", kVersion);
  // An empty address would show as a dead link in the program list.
  if (QUOR_URL_INFO_ABOUT[0] != L'\0') WriteHklmString(product::kUninstallKey, L"URLInfoAbout", QUOR_URL_INFO_ABOUT);
  WriteHklmString(product::kUninstallKey, L"Publisher", product::kPublisher);
}

// A link to `target` as Windows users expect one: started in the installation folder, with the
// edition's icon and a description.
Shortcut LinkTo(const std::wstring& target, const std::wstring& folder, const std::wstring& program,
                const wchar_t* description) {
  return Shortcut{target, folder, program, description};
}

// The product's folder in the all-users Start menu, or empty when it is unknown or too long.
std::wstring StartMenuFolder() {
  const std::wstring programs = CommonProgramsFolder();
  if (programs.empty()) return {};
  std::wstring menuFolder = JoinPath(programs, product::kStartMenuFolder);
  return FitsPathLimit(menuFolder) ? menuFolder : std::wstring();
}

// Link paths live in 260-unit buffers: one past the path limit is skipped rather than cut.
void CreateStartMenuShortcuts(const std::wstring& folder, const std::wstring& program, const Edition& edition) {
  const std::wstring menuFolder = StartMenuFolder();
  if (menuFolder.empty()) return;
  CreateDirectoryPath(menuFolder);
  CreateShortcut(LinkTo(program, folder, program, product::kName), JoinPath(menuFolder, edition.linkName));
  CreateShortcut(LinkTo(JoinPath(folder, product::kUninstaller), folder, program, edition.uninstallLinkText),
                 JoinPath(menuFolder, edition.uninstallLinkName));
}

void WriteVersionMarker(const std::wstring& folder) {
  std::wstring marker = JoinPath(folder, L"version.txt");
  if (_waccess(marker.c_str(), 0) == 0) DeleteFileW(marker.c_str());
  UniqueHandle file(CreateFileW(marker.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  DWORD written = 0;
  WriteFile(file.get(), QUOR_VERSION_MARKER, sizeof QUOR_VERSION_MARKER - 1, &written, nullptr);
}

// The two runtime libraries go into the system folders of the system drive; existing ones stay.
void CopyRuntimeLibraries(const std::wstring& folder) {
  wchar_t system[MAX_PATH] = {};
  if (GetSystemDirectoryW(system, MAX_PATH) == 0) return;
  std::wstring systemPath = system;
  std::wstring drive = systemPath.substr(0, systemPath.find(L':'));
  const wchar_t* copies[][2] = {
      {L"vcruntime140.dll", L":\\Windows\\System32\\vcruntime140.dll"},
      {L"vcruntime140.dll", L":\\Windows\\SysWOW64\\vcruntime140.dll"},
      {L"msvcp140.dll", L":\\Windows\\System32\\msvcp140.dll"},
      {L"msvcp140.dll", L":\\Windows\\SysWOW64\\msvcp140.dll"},
  };
  for (const auto& copy : copies)
    CopyFileW(JoinPath(folder, copy[0]).c_str(), (drive + copy[1]).c_str(), TRUE);
}

// Puts every payload file into the job's folder; `created` names the outermost folder this made,
// for the clean-up after a failure. Files are in place only when every entry is.
bool PutProductFilesInPlace(const InstallJob& job, std::wstring& created) {
  const std::wstring& folder = job.folder;
  if (job.existing) return ExtractProductFiles(folder, job.payloadModule);  // an update in place: nothing is ours
  const bool preparedHere = IsSameFolder(folder, job.preparedDir);
  if (job.prepared == PrepareOutcome::kExtracted && preparedHere) return true;
  if (job.prepared == PrepareOutcome::kIncomplete && preparedHere) {
    LogLine(L"the prepared folder misses files");
    return false;
  }
  if (job.prepared == PrepareOutcome::kIncomplete) {
    LogLine(L"removing the incomplete prepared folder " + job.preparedDir);
    RemoveCreatedFolder(job.preparedDir);
  }
  created = FirstMissingFolder(folder);
  if (job.prepared == PrepareOutcome::kExtracted) {
    LogLine(L"moving the prepared files from " + job.preparedDir + L" to " + folder);
    switch (MoveDirectoryTree(job.preparedDir, folder)) {
      case MoveResult::kMoved: return true;
      case MoveResult::kNotCopied: LogLine(L"the move failed: the files could not be copied"); return false;
      case MoveResult::kSourceKept: LogLine(L"the move failed: the prepared folder could not be removed"); return false;
    }
    return false;
  }
  // Nothing usable was prepared: the files go straight into the chosen folder.
  return ExtractProductFiles(folder, job.payloadModule);
}

// True when installed; false after a failure, which has been handled and told.
bool RunInstall(const InstallJob& job) {
  InstallObserver& observer = *job.observer;
  const Edition& edition = EditionOf(job.mode);
  const Edition& other = OtherEdition(job.mode);
  const std::wstring& folder = job.folder;
  const std::wstring program = JoinPath(folder, edition.program);
  LogLine(L"installing the " + std::wstring(edition.name) + L" edition into " +
          folder + (job.existing ? L" (an update in place)" : L""));
  // Every path below is built from the folder: one that is not a usable folder, or would make a
  // path too long for the system, is refused before anything is touched.
  const FolderProblem problem = CheckInstallFolder(folder, job.payloadModule);
  if (problem != FolderProblem::kNone) {
    LogLine(L"the folder is refused: " + std::wstring(FolderProblemText(problem)));
    FailInstallation(job, {});
    return false;
  }

  LogLine(L"step: stopping the running program");
  KillProcessByName(edition.program);
  // An edition switch replaces the other edition, whose running program holds its files.
  if (IsEditionRegistered(other)) KillProcessByName(other.program);
  observer.OnProgress(20);
  LogLine(L"step: unregistering the old type library");
  UnregisterOldTypeLibrary(program);
  observer.OnProgress(25);
  LogLine(L"step: putting the files in place");
  std::wstring created;
  if (!PutProductFilesInPlace(job, created)) {
    FailInstallation(job, created);
    return false;
  }
  observer.OnProgress(30);
  LogLine(L"step: registering the type library");
  RegisterTypeLibrary(program);
  observer.OnProgress(70);
  LogLine(L"step: writing the registry values");
  WriteRegistryValues(folder, program, edition);
  WriteUninstallDetails(product::kUninstallKey, folder, {std::begin(other.files), std::end(other.files)});
  observer.OnProgress(75);
  LogLine(L"step: creating the Start-menu shortcuts");
  CreateStartMenuShortcuts(folder, program, edition);
  observer.OnProgress(88);
  LogLine(L"step: creating the desktop shortcut");
  CreateDesktopShortcut(LinkTo(program, folder, program, product::kName), edition.linkName);
  observer.OnProgress(90);
  // The new edition's links and key are in place: the other edition's may go.
  LogLine(L"step: removing the other edition's registration");
  OtherEditionCleanup otherEdition(other, StartMenuFolder(), DesktopFolder(RunsAsLocalSystem()));
  otherEdition.Remove();
  LogLine(L"step: starting " + program);
  LogLine(L"started: " + std::wstring(LaunchResultText(LaunchAsInteractiveUser(program, folder))));
  LogLine(L"step: writing the version marker");
  WriteVersionMarker(folder);
  LogLine(L"step: copying the runtime libraries");
  CopyRuntimeLibraries(folder);
  observer.OnProgress(100);
  LogLine(L"step: removing the other edition's files");
  for (const wchar_t* file : other.files) DeleteFileW(JoinPath(folder, file).c_str());
  LogLine(L"the installation completed");
  return true;
}

unsigned __stdcall InstallWorker(void* param) {
  try {
    std::unique_ptr<InstallJob> job(static_cast<InstallJob*>(param));
    try {
      if (RunInstall(*job)) job->observer->OnDone();
    } catch (...) {
      LogLine(L"the installation stopped on an error");
      job->exitCode->store(kExitFailed);
      job->observer->OnDone();
    }
  } catch (...) {
    // Nothing may leave a thread's entry.
  }
  return 0;
}

}  // namespace

void FailInstallation(const InstallJob& job, const std::wstring& created) {
  // A fresh installation that failed takes away the folders it made, so a retry starts clean.
  if (!job.existing) {
    for (const std::wstring& folder : {created, job.preparedDir}) {
      if (folder.empty() || IsMissing(folder)) continue;
      LogLine(L"removing " + folder);
      RemoveCreatedFolder(folder);
    }
  }
  LogLine(L"the installation failed");
  job.exitCode->store(kExitFailed);  // silent or not, a caller can tell
  job.observer->OnFailed();
  job.observer->OnDone();
}

UniqueHandle StartInstallWorker(const InstallJob& job) {
  auto copy = std::make_unique<InstallJob>(job);
  UniqueHandle thread(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, InstallWorker, copy.get(), 0, nullptr)));
  if (thread) copy.release();  // the worker owns it now
  return thread;
}
