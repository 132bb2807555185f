// The installation procedure and its worker thread.
#include <windows.h>
#include <io.h>
#include <oleauto.h>
#include <process.h>
#include <shlobj.h>

#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/edition.h"
#include "app/edition_switch.h"
#include "app/exit_codes.h"
#include "app/folder_check.h"
#include "app/folder_removal.h"
#include "app/install_journal.h"
#include "app/install_log.h"
#include "app/install_steps.h"
#include "app/path_rules.h"
#include "app/product_files.h"
#include "app/shell_folders.h"
#include "app/staged_update.h"
#include "app/uninstall_details.h"
#include "app/workers.h"
#include "base/path.h"
#include "base/win32/system_library.h"
#include "base/win32/unique_handle.h"
#include "quor_version.h"
#include "sysops/dir_tree.h"
#include "sysops/process.h"
#include "sysops/registration.h"
#include "sysops/undo_records.h"
#include "base/decimal.h"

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
// so such a path is never handed to it. Without a program there is nothing to unregister, and
// oleaut32, which loads the window system, stays unloaded before the files are in place.
bool UnregisterOldTypeLibrary(const std::wstring& program) {
  if (!FitsPathLimit(program) || GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  const TypeLibraryApi& api = TypeLibraries();
  if (!api.loadEx || !api.unregisterLibrary) return false;
  ITypeLib* library = nullptr;
  if (FAILED(api.loadEx(const_cast<LPOLESTR>(program.c_str()), REGKIND_NONE, &library)) || !library) return false;
  TLIBATTR* attributes = nullptr;
  bool unregistered = false;
  if (SUCCEEDED(library->GetLibAttr(&attributes)) && attributes) {
    unregistered = SUCCEEDED(api.unregisterLibrary(attributes->guid, attributes->wMajorVerNum,
                                                   attributes->wMinorVerNum, attributes->lcid, attributes->syskind));
    library->ReleaseTLibAttr(attributes);
  }
  library->Release();
  return unregistered;
}

bool RegisterTypeLibrary(const std::wstring& program) {
  const TypeLibraryApi& api = TypeLibraries();
  if (!FitsPathLimit(program) || !api.load || !api.registerLibrary) return false;
  ITypeLib* library = nullptr;
  if (FAILED(api.load(const_cast<LPOLESTR>(program.c_str()), &library)) || !library) return false;
  const bool registered = SUCCEEDED(api.registerLibrary(library, const_cast<LPOLESTR>(program.c_str()), nullptr));
  library->Release();
  return registered;
}

// The registry values of a step: each is saved, and all are recorded in the run's journal,
// before the first is written, so that the step can be undone in the run and at the next start.
class RegistryWrites {
 public:
  void String(const std::wstring& key, const std::wstring& name, const std::wstring& text) {
    m_pending.push_back({key, name, text, 0, false});
  }
  void Dword(const std::wstring& key, const std::wstring& name, unsigned long value) {
    m_pending.push_back({key, name, {}, value, true});
  }
  // False when the journal cannot be written (nothing is written then) or a value cannot.
  bool Apply(RunJournal& journal) {
    std::vector<SavedHklmValue> saved;
    for (const Pending& value : m_pending) saved.push_back(SaveHklmValue(value.key, value.name));
    if (!journal.RecordValues(saved)) return false;
    m_saved = std::move(saved);
    for (const Pending& value : m_pending) {
      const bool written = value.dword ? WriteHklmDword(value.key, value.name, value.number)
                                       : WriteHklmString(value.key, value.name, value.text);
      if (!written) return false;
    }
    return true;
  }
  void Undo() {
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) RestoreHklmValue(*it);
    m_saved.clear();
  }

 private:
  struct Pending {
    std::wstring key, name, text;
    unsigned long number;
    bool dword;
  };
  std::vector<Pending> m_pending;
  std::vector<SavedHklmValue> m_saved;
};

// The product's shortcuts, made side by side: under Wine each waits for the shell's menu helper,
// and their order does not matter. Every link file is saved, and all are recorded in the run's
// journal, before the first is started; the folder they go in is recorded before it is made.
class ShortcutBatch {
 public:
  ShortcutBatch() = default;
  ShortcutBatch(const ShortcutBatch&) = delete;
  ShortcutBatch& operator=(const ShortcutBatch&) = delete;
  ~ShortcutBatch() { Join(); }  // a thread still running uses its link's record

  void Link(const Shortcut& shortcut, const std::wstring& link) {
    m_links.push_back(std::make_unique<Pending>(Pending{shortcut, link, false}));
  }
  bool Folder(RunJournal& journal, const std::wstring& folder) {
    const std::wstring created = FirstMissingFolder(folder);
    if (!created.empty() && !journal.RecordMadeFolder(created)) return false;
    if (!created.empty()) m_folders.push_back(created);
    return CreateDirectoryPath(folder);
  }
  // False, with nothing started, when an existing link cannot be saved for the undo or the
  // journal cannot be written.
  bool Start(RunJournal& journal) {
    std::vector<SavedFile> saved(m_links.size());
    for (size_t i = 0; i < m_links.size(); ++i)
      if (!SaveSmallFile(m_links[i]->link, saved[i])) return false;
    if (!journal.RecordFiles(saved)) return false;
    m_saved = std::move(saved);
    for (const std::unique_ptr<Pending>& link : m_links) {
      UniqueHandle thread(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, MakeLink, link.get(), 0, nullptr)));
      if (thread) m_threads.push_back(std::move(thread));
      else MakeLink(link.get());  // no thread: made here, one after another
    }
    return true;
  }
  // Waits for every link; the first one that could not be made, or empty.
  std::wstring Join() {
    for (UniqueHandle& thread : m_threads) WaitForSingleObject(thread.get(), INFINITE);
    m_threads.clear();
    for (const std::unique_ptr<Pending>& link : m_links)
      if (!link->made) return link->link;
    return {};
  }
  void Undo() {
    Join();
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) RestoreSmallFile(*it);
    for (auto it = m_folders.rbegin(); it != m_folders.rend(); ++it) RemoveCreatedFolder(*it);
    m_saved.clear();
    m_folders.clear();
  }

 private:
  struct Pending {
    Shortcut shortcut;
    std::wstring link;
    bool made;  // written by its thread, read after the thread has ended
  };
  static unsigned __stdcall MakeLink(void* param) {
    Pending& link = *static_cast<Pending*>(param);
    try {
      link.made = CreateShortcut(link.shortcut, link.link);
    } catch (...) {
      link.made = false;  // nothing may leave a thread's entry
    }
    return 0;
  }

  std::vector<std::unique_ptr<Pending>> m_links;
  std::vector<UniqueHandle> m_threads;
  std::vector<SavedFile> m_saved;
  std::vector<std::wstring> m_folders;
};

StepResult ShortcutsFailed(const std::wstring& folder) {
  InstallFailure failure;
  failure.kind = FailureKind::kNoShortcuts;
  failure.file = folder;
  return StepResult::Failed(L"cannot make the shortcuts in " + folder, failure);
}

StepResult RegistrationFailed(const std::wstring& what) {
  InstallFailure failure;
  failure.kind = FailureKind::kNotRegistered;
  return StepResult::Failed(what, failure);
}

// The files of one installation run: a fresh installation fills a folder it makes (and removes
// it again on a failure); into a folder that was there already (an update, or another edition's
// installation) the files go through staging and swaps, so that what was there comes back.
class ProductFiles {
 public:
  ProductFiles(const InstallJob& job, RunJournal& journal, const std::wstring& folder, const Edition& other)
      : m_job(job), m_journal(journal), m_folder(folder), m_update(folder, {std::begin(other.files), std::end(other.files)},
                                               job.payloadModule) {
    const bool preparedHere = (job.prepared == PrepareOutcome::kExtracted || job.prepared == PrepareOutcome::kIncomplete) &&
                              IsSameFolder(folder, job.preparedDir);
    m_bSwapped = job.existing || (!preparedHere && !IsMissing(folder));
  }

  // Whether the files go in by staging and swaps.
  bool Swapped() const { return m_bSwapped; }

  // `whenExtracting` is called once the payload's extraction is under way, if there is one.
  StepResult Put(const std::function<void()>& whenExtracting) {
    if (!ListPayloadFiles(m_job.payloadModule, m_files)) {
      InstallFailure failure;
      failure.kind = FailureKind::kInstallerDamaged;
      return StepResult::Failed(L"the payload cannot be read", failure);
    }
    if (StepResult space = CheckSpace(); space.status == StepStatus::kFailed) return space;
    if (m_bSwapped) {
      if (!m_job.existing && m_job.prepared == PrepareOutcome::kIncomplete) RemoveCreatedFolder(m_job.preparedDir);
      m_bStaged = true;  // from here on the undo clears what staging made
      StepResult staged = m_update.Stage(m_files, m_journal, whenExtracting);
      if (staged.status == StepStatus::kFailed) return staged;
      return m_update.Swap(m_journal);
    }
    return PutFresh(whenExtracting);
  }

  void Undo() {
    if (m_bSwapped) {
      if (m_bStaged) m_update.RollBack(m_journal);
      return;
    }
    // A fresh installation takes away the folders it made, so a retry starts clean.
    if (!m_created.empty() && !IsMissing(m_created)) {
      LogLine(L"removing " + m_created);
      RemoveCreatedFolder(m_created);
    }
  }

  // Once the run is committed, what an update leaves (the backup, the staging folder, files
  // prepared in another folder) is removed on a thread of its own while the last steps run; a
  // run killed meanwhile is finished by the next start.
  StepResult StartCommit() {
    if (!m_bSwapped) return StepResult::Skipped(L"a fresh installation");
    m_committer.reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, CommitThread, this, 0, nullptr)));
    if (m_committer) return StepResult::Done(L"on a helper thread");
    Commit();
    return m_bCommitted ? StepResult::Done() : StepResult::NotDone(L"the next start removes what is left");
  }
  StepResult FinishCommit() {
    if (!m_bSwapped) return StepResult::Skipped(L"a fresh installation");
    if (m_committer) WaitForSingleObject(m_committer.get(), INFINITE);
    m_committer.reset();
    return m_bCommitted ? StepResult::Done() : StepResult::NotDone(L"the next start removes what is left");
  }
  ~ProductFiles() { FinishCommit(); }

 private:
  StepResult CheckSpace() {
    const bool preparedHere = m_job.prepared == PrepareOutcome::kExtracted && IsSameFolder(m_folder, m_job.preparedDir);
    if (preparedHere) return StepResult::Done();
    // An update stages a whole payload beside the installed one; a fresh one writes it once.
    const unsigned long long needed = SpaceTaken(m_files);
    const unsigned long long free = FreeSpaceFor(m_folder);
    if (free >= needed) return StepResult::Done();
    InstallFailure failure;
    failure.kind = FailureKind::kNoSpace;
    failure.bytesNeeded = needed;
    return StepResult::Failed(DecimalText(free) + L" bytes free, " + DecimalText(needed) + L" needed", failure);
  }

  void Commit() {
    // Files prepared in another folder were not used: they go now.
    if (!m_job.existing && !m_job.preparedDir.empty() && !IsMissing(m_job.preparedDir))
      RemoveCreatedFolder(m_job.preparedDir);
    m_bCommitted = m_update.Commit();
  }
  static unsigned __stdcall CommitThread(void* param) {
    try {
      static_cast<ProductFiles*>(param)->Commit();
    } catch (...) {
      // Nothing may leave a thread's entry; the next start removes what is left.
    }
    return 0;
  }

  StepResult PutFresh(const std::function<void()>& whenExtracting) {
    const bool preparedHere = IsSameFolder(m_folder, m_job.preparedDir);
    if (m_job.prepared == PrepareOutcome::kExtracted && preparedHere) {
      m_created = m_job.preparedDir;
      return StepResult::Done(L"prepared there");
    }
    if (m_job.prepared == PrepareOutcome::kIncomplete && preparedHere) {
      m_created = m_job.preparedDir;
      return StepResult::Failed(L"the prepared folder misses files", InstallFailure{});
    }
    if (m_job.prepared == PrepareOutcome::kIncomplete) {
      LogLine(L"removing the incomplete prepared folder " + m_job.preparedDir);
      RemoveCreatedFolder(m_job.preparedDir);
    }
    // Recorded before it is made: the next start removes it when this run is killed.
    m_created = FirstMissingFolder(m_folder);
    if (!m_created.empty() && !m_journal.RecordMadeFolder(m_created)) {
      m_created.clear();
      return StepResult::Failed(L"the journal cannot be written", InstallFailure{});
    }
    if (m_job.prepared == PrepareOutcome::kExtracted) {
      LogLine(L"moving the prepared files from " + m_job.preparedDir + L" to " + m_folder);
      switch (MoveDirectoryTree(m_job.preparedDir, m_folder)) {
        case MoveResult::kMoved: return StepResult::Done(L"moved");
        case MoveResult::kNotCopied: return StepResult::Failed(L"the files could not be copied", InstallFailure{});
        case MoveResult::kSourceKept:
          return StepResult::Failed(L"the prepared folder could not be removed", InstallFailure{});
      }
    }
    // Nothing usable was prepared: the files go straight into the chosen folder.
    ZipResult why = kZipOk;
    if (ExtractProductFiles(m_folder, m_job.payloadModule, &why, whenExtracting)) return StepResult::Done(L"extracted");
    InstallFailure failure;
    if (why == kZipDataError || why == kZipChecksum || why == kZipBadArchive) failure.kind = FailureKind::kInstallerDamaged;
    return StepResult::Failed(L"the payload could not be extracted", failure);
  }

  const InstallJob& m_job;
  RunJournal& m_journal;
  const std::wstring m_folder;
  StagedUpdate m_update;
  std::vector<PayloadFile> m_files;
  std::wstring m_created;  // the outermost folder a fresh installation made
  bool m_bSwapped = false;
  bool m_bStaged = false;
  UniqueHandle m_committer;
  bool m_bCommitted = false;  // written by the committing thread, read after it has ended
};

// Everything the steps of one run share.
struct RunState {
  const InstallJob& job;
  const Edition& edition;
  const Edition& other;
  const std::wstring folder;
  const std::wstring program;
  RunJournal journal;
  ProductFiles files;
  ShellFolderLookup shellFolders;
  std::optional<OtherEditionCleanup> otherEdition;  // made once the folders of its links are known
  bool stopped = false;
  bool unregistered = false;
  bool registered = false;
  RegistryWrites appPaths, uninstallEntry;
  ShortcutBatch shortcuts;
  std::vector<std::wstring> runtimeCopies;

  RunState(const InstallJob& j, const std::wstring& f)
      : job(j), edition(EditionOf(j.mode)), other(OtherEdition(j.mode)), folder(f),
        program(JoinPath(f, edition.program)), files(j, journal, f, other) {}
};

// A link as Windows users expect one: started in the installation folder, with the edition's
// icon and a description.
Shortcut LinkTo(const RunState& run, const std::wstring& target, const wchar_t* description) {
  return Shortcut{target, run.folder, run.program, description};
}

StepResult WriteAppPaths(RunState& run) {
  const std::wstring key = AppPathsKey(run.edition);
  RegistryWrites& w = run.appPaths;
  w.String(key, L"", run.program);
  w.String(key, L"Path", run.folder);
  w.String(key, L"Version", kVersion);
  return w.Apply(run.journal) ? StepResult::Done(key) : RegistrationFailed(L"cannot write " + key);
}

StepResult WriteUninstallEntry(RunState& run) {
  RegistryWrites& w = run.uninstallEntry;
  const std::wstring& folder = run.folder;
  const std::vector<std::wstring> leftOut(std::begin(run.other.files), std::end(run.other.files));
  const wchar_t* key = product::kUninstallKey;
  w.String(key, L"DisplayName", product::kName);
  w.String(key, L"UninstallString", QuoteIfBlank(JoinPath(folder, product::kUninstaller)));
  w.String(key, L"DisplayIcon", run.program);
  w.String(key, L"DisplayVersion", kVersion);
  // An empty address would show as a dead link in the program list.
  if (QUOR_URL_INFO_ABOUT[0] != L'\0') w.String(key, L"URLInfoAbout", QUOR_URL_INFO_ABOUT);
  w.String(key, L"Publisher", product::kPublisher);
  w.String(key, L"InstallLocation", folder);
  w.Dword(key, L"EstimatedSize", InstalledSizeKb(folder, leftOut));
  w.Dword(key, L"NoModify", 1);
  w.Dword(key, L"NoRepair", 1);
  return w.Apply(run.journal) ? StepResult::Done() : RegistrationFailed(L"cannot write the uninstall entry");
}

// The Start-menu links and the desktop link, started side by side. Link paths live in 260-unit
// buffers: one past the path limit fails rather than being cut.
StepResult StartShortcuts(RunState& run) {
  const ShellFolders& folders = run.shellFolders.Folders();
  const std::wstring& menuFolder = folders.startMenu;
  if (menuFolder.empty()) return RegistrationFailed(L"the Start menu's Programs folder is unknown or too long");
  ShortcutBatch& links = run.shortcuts;
  links.Link(LinkTo(run, run.program, product::kName), JoinPath(menuFolder, run.edition.linkName));
  links.Link(LinkTo(run, JoinPath(run.folder, product::kUninstaller), run.edition.uninstallLinkText),
             JoinPath(menuFolder, run.edition.uninstallLinkName));
  // A user with no desktop folder gets no desktop shortcut, and the product still works.
  const std::wstring& desktop = folders.desktop;
  if (desktop.empty()) LogLine(L"the desktop folder is unknown: no desktop shortcut");
  else links.Link(LinkTo(run, run.program, product::kName), JoinPath(desktop, run.edition.linkName));
  if (!links.Folder(run.journal, menuFolder)) return ShortcutsFailed(menuFolder);
  if (!links.Start(run.journal)) return ShortcutsFailed(menuFolder);
  return StepResult::Done(menuFolder + (desktop.empty() ? L"" : L", " + desktop));
}

StepResult JoinShortcuts(RunState& run) {
  const std::wstring failed = run.shortcuts.Join();
  if (failed.empty()) return StepResult::Done();
  return ShortcutsFailed(failed.substr(0, failed.find_last_of(L'\\')));
}

StepResult WriteVersionMarker(const RunState& run) {
  const std::wstring marker = JoinPath(run.folder, L"version.txt");
  if (_waccess(marker.c_str(), 0) == 0) DeleteFileW(marker.c_str());
  UniqueHandle file(CreateFileW(marker.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return StepResult::NotDone(L"cannot create " + marker);
  DWORD written = 0;
  if (!WriteFile(file.get(), QUOR_VERSION_MARKER, sizeof QUOR_VERSION_MARKER - 1, &written, nullptr))
    return StepResult::NotDone(L"cannot write " + marker);
  return StepResult::Done();
}

// The two runtime libraries go into the system folders of the system drive; existing ones stay,
// so the undo removes only the copies this run made.
StepResult CopyRuntimeLibraries(RunState& run) {
  wchar_t system[MAX_PATH] = {};
  if (GetSystemDirectoryW(system, MAX_PATH) == 0) return StepResult::NotDone(L"the system folder is unknown");
  std::wstring systemPath = system;
  std::wstring drive = systemPath.substr(0, systemPath.find(L':'));
  const wchar_t* copies[][2] = {
      {L"vcruntime140.dll", L":\\Windows\\System32\\vcruntime140.dll"},
      {L"vcruntime140.dll", L":\\Windows\\SysWOW64\\vcruntime140.dll"},
      {L"msvcp140.dll", L":\\Windows\\System32\\msvcp140.dll"},
      {L"msvcp140.dll", L":\\Windows\\SysWOW64\\msvcp140.dll"},
  };
  int copied = 0;
  for (const auto& copy : copies) {
    const std::wstring target = drive + copy[1];
    if (CopyFileW(JoinPath(run.folder, copy[0]).c_str(), target.c_str(), TRUE)) {
      run.runtimeCopies.push_back(target);
      ++copied;
    }
  }
  return StepResult::Done(DecimalText(copied) + L" copied, the others were there or cannot be copied");
}

StepResult RemoveOtherEditionFiles(const RunState& run) {
  // A swap moved them aside; a fresh installation's files are all its own.
  if (run.files.Swapped()) return StepResult::Skipped(L"moved aside with the swap");
  for (const wchar_t* file : run.other.files) DeleteFileW(JoinPath(run.folder, file).c_str());
  return StepResult::Done();
}

StepResult StartProgram(const RunState& run) {
  const LaunchResult result = LaunchAsInteractiveUser(run.program, run.folder);
  const std::wstring how = LaunchResultText(result);
  const bool started = result == LaunchResult::kInteractiveUser || result == LaunchResult::kShell;
  return started ? StepResult::Done(how) : StepResult::NotDone(how);
}

// The procedure after the folder check, in order. The steps up to the shortcuts must succeed;
// what follows cannot fail the installation, and the program starts only once nothing can be
// undone any more.
std::vector<InstallStep> InstallSteps(RunState& run) {
  return {
      {L"stopping the running program", 5,
       [&run] {
         run.stopped = KillProcessByName(run.edition.program);
         // An edition switch replaces the other edition, whose running program holds its files.
         if (IsEditionRegistered(run.other)) KillProcessByName(run.other.program);
         return run.stopped ? StepResult::Done() : StepResult::Skipped(L"none was running");
       },
       // The previous version runs again, as it did before.
       [&run] { if (run.stopped) LaunchAsInteractiveUser(run.program, run.folder); }},
      {L"unregistering the old type library", 2,
       [&run] {
         run.unregistered = UnregisterOldTypeLibrary(run.program);
         return run.unregistered ? StepResult::Done() : StepResult::Skipped(L"none registered");
       },
       [&run] { if (run.unregistered) RegisterTypeLibrary(run.program); }},
      // The shell folders are looked up while the files are extracted: by then this thread's own
      // library loads are over, and the extraction's threads have started.
      {L"putting the files in place", 50, [&run] { return run.files.Put([&run] { run.shellFolders.Start(); }); },
       [&run] { run.files.Undo(); }},
      // They wait on the shell while the registry is written; their undo waits for them first.
      {L"creating the shortcuts", 5, [&run] { return StartShortcuts(run); }, [&run] { run.shortcuts.Undo(); }},
      {L"registering the type library", 3,
       [&run] {
         run.registered = RegisterTypeLibrary(run.program);
         return run.registered ? StepResult::Done() : StepResult::Skipped(L"the program has none");
       },
       [&run] { if (run.registered) UnregisterOldTypeLibrary(run.program); }},
      {L"writing the App Paths entry", 5, [&run] { return WriteAppPaths(run); }, [&run] { run.appPaths.Undo(); }},
      {L"writing the uninstall entry", 5, [&run] { return WriteUninstallEntry(run); },
       [&run] { run.uninstallEntry.Undo(); }},
      {L"waiting for the shortcuts", 10, [&run] { return JoinShortcuts(run); }, {}},
      // The last step that can fail: a run killed from here on is finished, not undone. Without
      // the record, an update's backup could not be deleted safely.
      {L"committing the installation", 1,
       [&run] {
         return run.journal.RecordCommitted()
                    ? StepResult::Done()
                    : StepResult::Failed(L"the journal cannot be written", InstallFailure{});
       },
       {}},
      {L"removing the update's backup and staging", 1, [&run] { return run.files.StartCommit(); }, {}},
      // The new edition's links and key are in place: the other edition's may go.
      {L"removing the other edition's registration", 1,
       [&run] {
         const ShellFolders& folders = run.shellFolders.Folders();
         run.otherEdition.emplace(run.other, folders.startMenu, folders.desktop);
         return run.otherEdition->Remove() ? StepResult::Done() : StepResult::NotDone(L"something of it stays");
       },
       [&run] { if (run.otherEdition) run.otherEdition->Restore(); }},
      {L"writing the version marker", 1, [&run] { return WriteVersionMarker(run); }, {}},
      {L"copying the runtime libraries", 2, [&run] { return CopyRuntimeLibraries(run); },
       [&run] { for (const std::wstring& copy : run.runtimeCopies) DeleteFileW(copy.c_str()); }},
      {L"removing the other edition's files", 1, [&run] { return RemoveOtherEditionFiles(run); }, {}},
      {L"starting the program", 1, [&run] { return StartProgram(run); }, {}},
      {L"finishing the installation", 1,
       [&run] {
         StepResult result = run.files.FinishCommit();
         run.journal.Close();
         RemoveJournal();
         return result;
       },
       {}},
  };
}

// True when installed; false after a failure, which has been handled and told.
bool RunInstall(const InstallJob& job) {
  InstallObserver& observer = *job.observer;
  LogLine(L"installing the " + std::wstring(EditionOf(job.mode).name) + L" edition into " +
          job.folder + (job.existing ? L" (an update)" : L""));
  // Every path below is built from the folder: one that is not a usable folder, or would make a
  // path too long for the system, is refused before anything is touched.
  std::wstring folder;
  InstallFailure refused;
  refused.folderProblem = ResolveInstallFolder(job.folder, job.payloadModule, 0, folder);
  if (folder != job.folder) LogLine(L"the folder resolves to " + folder);
  RunState run(job, folder);
  // Nothing is changed that the journal could not record.
  if (!run.journal.Open()) {
    LogLine(L"the journal " + JournalPath() + L" cannot be written");
    FailInstallation(job, InstallFailure{});
    return false;
  }
  // Files swapped in are staged beside the folder, whose paths must fit too.
  if (refused.folderProblem == FolderProblem::kNone && run.files.Swapped())
    refused.folderProblem = CheckInstallFolder(folder, job.payloadModule, kStagingSuffixUnits);
  if (refused.folderProblem != FolderProblem::kNone) {
    refused.kind = FailureKind::kFolderUnusable;
    LogLine(L"the folder is refused: " + std::wstring(FolderProblemText(refused.folderProblem)));
    FailInstallation(job, refused);
    return false;
  }

  const std::vector<InstallStep> steps = InstallSteps(run);
  const StepResult result = RunSteps(steps, 10, 100, [&observer](int percent) { observer.OnProgress(percent); });
  if (result.status == StepStatus::kFailed) {
    run.journal.Close();
    FailInstallation(job, result.failure);
    return false;
  }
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

void FailInstallation(const InstallJob& job, const InstallFailure& failure) {
  // A folder the preparation made for a fresh installation goes too, so a retry starts clean.
  if (!job.existing && !job.preparedDir.empty() && !IsMissing(job.preparedDir)) {
    LogLine(L"removing " + job.preparedDir);
    RemoveCreatedFolder(job.preparedDir);
  }
  RemoveJournal();  // everything it recorded is undone
  LogLine(L"the installation failed: " + FailureLogText(failure));
  job.exitCode->store(kExitFailed);  // silent or not, a caller can tell
  job.observer->OnFailed(failure);
  job.observer->OnDone();
}

UniqueHandle StartInstallWorker(const InstallJob& job) {
  auto copy = std::make_unique<InstallJob>(job);
  UniqueHandle thread(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, InstallWorker, copy.get(), 0, nullptr)));
  if (thread) copy.release();  // the worker owns it now
  return thread;
}
