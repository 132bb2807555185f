// The preparation worker: finds an existing installation, or extracts the payload into the
// default folder when that folder does not exist yet, and reports on every path.
#include <windows.h>
#include <process.h>

#include <memory>
#include <string>

#include "app/archive_digest.h"
#include "app/edition.h"
#include "app/folder_check.h"
#include "app/install_journal.h"
#include "app/install_log.h"
#include "app/product_files.h"
#include "app/staged_update.h"
#include "app/version_rules.h"
#include "app/workers.h"
#include "base/win32/unique_handle.h"
#include "quor_version.h"

namespace {

// A text value below HKEY_LOCAL_MACHINE (the key's default value for an empty name), cut at 256
// units; false when there is none.
bool ReadHklmText(const std::wstring& key, const wchar_t* name, std::wstring& text) {
  RegKey handle;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, handle.receive()) != ERROR_SUCCESS) return false;
  wchar_t value[257] = {};  // 512 bytes for the value, one more unit so the text always ends
  DWORD size = 512;
  if (RegQueryValueExW(handle.get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS)
    return false;
  text = value;
  return true;
}

// The folder of the installed edition's program, from its App Paths default value.
bool FindInstalledEdition(InstallMode mode, PrepareReport& report) {
  std::wstring text;
  if (!ReadHklmText(AppPathsKey(EditionOf(mode)), nullptr, text)) return false;
  size_t lastBackslash = text.rfind(L'\\');
  report.folder = lastBackslash == std::wstring::npos ? text : text.substr(0, lastBackslash);
  report.edition = mode;
  return true;
}

// The requested edition's installation, else the other edition's, which the requested one then
// replaces where it is. Without a request, the remembered edition's; with none remembered, the
// Server's and then the Client's, so that an installation made without the wizard is found too.
bool FindExistingInstallation(const PrepareJob& job, PrepareReport& report) {
  if (job.requestedEdition != Unset)
    return FindInstalledEdition(job.requestedEdition, report) ||
           FindInstalledEdition(OtherEdition(job.requestedEdition).mode, report);
  if (job.rememberedEdition != Unset) return FindInstalledEdition(job.rememberedEdition, report);
  return FindInstalledEdition(Server, report) || FindInstalledEdition(Client, report);
}

// The version the uninstall entry or either edition's App Paths key names when it is newer than
// this installer's, else empty.
std::wstring NewerInstalledVersion() {
  const std::wstring places[][2] = {{product::kUninstallKey, L"DisplayVersion"},
                                    {AppPathsKey(EditionOf(Server)), L"Version"},
                                    {AppPathsKey(EditionOf(Client)), L"Version"}};
  std::wstring newest = QUOR_VERSION_TEXT;
  for (const auto& place : places) {
    std::wstring version;
    if (ReadHklmText(place[0], place[1].c_str(), version) && IsNewerVersion(version, newest)) newest = version;
  }
  return newest == QUOR_VERSION_TEXT ? std::wstring() : newest;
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

// Nothing may close while the preparation writes, however the writing ends.
class ExtractingScope {
 public:
  explicit ExtractingScope(InstallObserver& observer) : m_observer(observer) { m_observer.OnExtracting(true); }
  ~ExtractingScope() {
    try {
      m_observer.OnExtracting(false);
    } catch (...) {
    }
  }
  ExtractingScope(const ExtractingScope&) = delete;
  ExtractingScope& operator=(const ExtractingScope&) = delete;

 private:
  InstallObserver& m_observer;
};

// A run that was killed is undone (or finished) first; then what an ended update could not
// remove beside either edition's folder goes.
void RecoverUnfinishedRuns() {
  RecoverUnfinishedRun();
  for (InstallMode mode : {Server, Client}) {
    PrepareReport found;
    if (FindInstalledEdition(mode, found) && !found.folder.empty()) RemoveLeftoverStaging(found.folder);
  }
}

// A pre-extraction that cannot fit is left to the installation, which says so.
bool FitsOnDrive(const std::wstring& folder, HMODULE payloadModule) {
  std::vector<PayloadFile> files;
  if (!ListPayloadFiles(payloadModule, files)) return true;
  return FreeSpaceFor(folder) >= SpaceTaken(files);
}

void Prepare(const PrepareJob& job, PrepareReport& report) {
  RecoverUnfinishedRuns();
  if (!ArchivesIntact(job.payloadModule)) {
    LogLine(L"the installer is damaged: its archives do not match their digest");
    report.outcome = PrepareOutcome::kDamaged;
    return;
  }
  report.newerVersion = NewerInstalledVersion();
  if (!report.newerVersion.empty()) {
    LogLine(L"installed version: " + report.newerVersion + L", newer than this installer's " QUOR_VERSION_TEXT);
    report.outcome = PrepareOutcome::kNewer;
    return;
  }
  if (FindExistingInstallation(job, report)) {
    report.outcome = PrepareOutcome::kExisting;
    LogLine(L"existing installation: " + std::wstring(EditionOf(report.edition).name) + L" in " + report.folder);
    return;
  }
  LogLine(L"existing installation: none");
  if (job.silent) {
    // Nobody can choose another folder: the installation checks this one and extracts into it.
    report.folder = job.silentDir.empty() ? DefaultInstallFolder() : ProductFolderBelow(job.silentDir);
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
  if (!FitsOnDrive(report.folder, job.payloadModule)) {
    LogLine(L"too little free space for the files in " + report.folder + L": nothing extracted beforehand");
    report.outcome = PrepareOutcome::kNothing;
    return;
  }
  // The folder is recorded before it is made: a run killed from here on leaves it to the next
  // start to remove.
  RunJournal journal;
  if (!journal.Open() || !journal.RecordMadeFolder(report.folder)) {
    LogLine(L"the journal cannot be written: nothing extracted beforehand");
    report.outcome = PrepareOutcome::kNothing;
    return;
  }
  journal.Close();
  ExtractingScope extracting(*job.observer);
  report.outcome = PrepareOutcome::kIncomplete;  // from here on the folder is ours
  if (ExtractProductFiles(report.folder, job.payloadModule)) report.outcome = PrepareOutcome::kExtracted;
}

unsigned __stdcall PrepareWorker(void* param) {
  try {
    std::unique_ptr<PrepareJob> job(static_cast<PrepareJob*>(param));
    PrepareReport report;
    try {
      Prepare(*job, report);
    } catch (...) {
      LogLine(L"the preparation stopped on an error");
    }
    // The report goes out however the preparation ended, with what it got to.
    job->observer->OnPrepared(report);
  } catch (...) {
    // Nothing may leave a thread's entry.
  }
  return 0;
}

}  // namespace

UniqueHandle StartPrepareWorker(const PrepareJob& job) {
  auto copy = std::make_unique<PrepareJob>(job);
  UniqueHandle thread(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, PrepareWorker, copy.get(), 0, nullptr)));
  if (thread) copy.release();  // the worker owns it now
  return thread;
}
