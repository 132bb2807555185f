// The preparation worker: finds an existing installation, or extracts the payload into the
// default folder when that folder does not exist yet, and reports on every path.
#include <windows.h>
#include <process.h>

#include <memory>
#include <string>

#include "app/edition_names.h"
#include "app/folder_check.h"
#include "app/install_log.h"
#include "app/product_files.h"
#include "app/workers.h"
#include "base/win32/unique_handle.h"

namespace {

const wchar_t* EditionName(InstallMode mode) { return mode == Client ? L"Client" : L"Server"; }

// The folder of the installed edition's program, from its App Paths default value.
bool FindInstalledEdition(InstallMode mode, PrepareReport& report) {
  const std::wstring key = AppPathsKey(mode);
  RegKey handle;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, handle.receive()) != ERROR_SUCCESS) return false;
  wchar_t value[257] = {};  // 512 bytes for the value, one more unit so the text always ends
  DWORD size = 512;
  bool found = RegQueryValueExW(handle.get(), nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value),
                                &size) == ERROR_SUCCESS;
  if (!found) return false;
  std::wstring text = value;
  size_t lastBackslash = text.rfind(L'\\');
  report.folder = lastBackslash == std::wstring::npos ? text : text.substr(0, lastBackslash);
  report.edition = mode;
  return true;
}

// The remembered edition's installation; with none remembered, the Server's and then the Client's,
// so that an installation made without the wizard is found too.
bool FindExistingInstallation(InstallMode remembered, PrepareReport& report) {
  if (remembered != Unset) return FindInstalledEdition(remembered, report);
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

void Prepare(const PrepareJob& job, PrepareReport& report) {
  if (FindExistingInstallation(job.rememberedEdition, report)) {
    report.outcome = PrepareOutcome::kExisting;
    LogLine(L"existing installation: " + std::wstring(EditionName(report.edition)) + L" in " + report.folder);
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
