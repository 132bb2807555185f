#include "app/staged_update.h"

#include <algorithm>

#include "app/folder_removal.h"
#include "app/install_journal.h"
#include "app/install_log.h"
#include "base/decimal.h"
#include "base/path.h"
#include "sysops/dir_tree.h"
#include "sysops/zip_reader.h"

namespace {

// A file held by a program that is still ending is tried again for this long.
constexpr DWORD kHeldFileRetryMs = 5000;

std::wstring WithoutTrailingSeparators(std::wstring folder) {
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  return folder;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Staging and backup are made by the installer: removed whole, read-only files too; what stays
// is logged.
bool RemoveFolder(const std::wstring& folder) { return !Exists(folder) || RemoveCreatedFolder(folder); }

// Makes the parent folders of the files placed below one folder, when missing. The payload
// lists a folder's files together, so each parent is looked at once, not once per file.
class ParentMaker {
 public:
  explicit ParentMaker(const std::wstring& folder) : m_folder(folder) {}
  void For(const std::wstring& name) {
    const size_t separator = name.find_last_of(L"\\/");
    if (separator == std::wstring::npos || (m_last.size() == separator && name.compare(0, separator, m_last) == 0))
      return;
    m_last = name.substr(0, separator);
    CreateDirectoryPath(JoinPath(m_folder, m_last));
  }

 private:
  const std::wstring& m_folder;
  std::wstring m_last;
};

// One rename on the volume; a file another program holds is tried again for `retryMs`.
bool Rename(const std::wstring& from, const std::wstring& to, DWORD retryMs = 0) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    const DWORD error = GetLastError();
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
    if (!held || GetTickCount() - start >= retryMs) {
      SetLastError(error);
      return false;
    }
    Sleep(100);
  }
}

// The folders below `folder` that placing `name` makes, parents first, each once in `made`.
void AddMissingParents(const std::wstring& folder, const std::wstring& name, std::vector<std::wstring>& made) {
  for (size_t separator = name.find_first_of(L"\\/"); separator != std::wstring::npos;
       separator = name.find_first_of(L"\\/", separator + 1)) {
    const std::wstring parent = name.substr(0, separator);
    if (!Exists(JoinPath(folder, parent)) && std::find(made.begin(), made.end(), parent) == made.end())
      made.push_back(parent);
  }
}

}  // namespace

void RollBackUpdate(const UpdatePlan& plan) {
  const std::wstring staging = StagingFolderOf(plan.folder), backup = BackupFolderOf(plan.folder);
  // The file system says what was done: a file in the backup was moved there by this update, and
  // a planned file gone from the staging folder was placed.
  for (auto it = plan.files.rbegin(); it != plan.files.rend(); ++it) {
    const std::wstring installed = JoinPath(plan.folder, it->name);
    const std::wstring staged = JoinPath(staging, it->name);
    const std::wstring saved = JoinPath(backup, it->name);
    const bool placed = !it->aside && !Exists(staged) && Exists(installed) && (!it->installed || Exists(saved));
    if (placed && !Rename(installed, staged)) {
      LogLine(L"rollback: " + it->name + L" cannot be taken back out of the installation folder");
      continue;
    }
    if (it->installed && Exists(saved) && !Rename(saved, installed))
      LogLine(L"rollback: " + it->name + L" cannot be put back from the backup");
  }
  // The folders the swap made, deepest first; one that holds something else stays.
  for (auto it = plan.newFolders.rbegin(); it != plan.newFolders.rend(); ++it)
    RemoveDirectoryW(JoinPath(plan.folder, *it).c_str());
  RemoveFolder(backup);
  RemoveFolder(staging);
}

bool FinishUpdate(const std::wstring& folder) {
  // The backup first: while the journal is there, a run killed here is finished by the next.
  return RemoveFolder(BackupFolderOf(folder)) && RemoveFolder(StagingFolderOf(folder));
}

void RemoveLeftoverStaging(const std::wstring& installFolder) {
  const std::wstring staging = StagingFolderOf(WithoutTrailingSeparators(installFolder));
  if (!Exists(staging)) return;
  LogLine(L"removing the staging folder " + staging + L" that an ended update left");
  RemoveFolder(staging);
}

std::wstring StagingFolderOf(const std::wstring& folder) { return WithoutTrailingSeparators(folder) + L".quor-staging"; }
std::wstring BackupFolderOf(const std::wstring& folder) { return WithoutTrailingSeparators(folder) + L".quor-backup"; }

StagedUpdate::StagedUpdate(std::wstring folder, std::vector<std::wstring> asideNames, HMODULE payloadModule)
    : m_asideNames(std::move(asideNames)), m_hPayloadModule(payloadModule) {
  m_plan.folder = WithoutTrailingSeparators(std::move(folder));
  m_sStaging = StagingFolderOf(m_plan.folder);
  m_sBackup = BackupFolderOf(m_plan.folder);
}

StepResult StagedUpdate::Stage(const std::vector<PayloadFile>& files, RunJournal& journal,
                               const std::function<void()>& whenExtracting) {
  const std::wstring& folder = m_plan.folder;
  // Leftovers of an update that ended without a journal hold nothing of the installation.
  for (const std::wstring& leftover : {m_sStaging, m_sBackup})
    if (Exists(leftover) && !RemoveFolder(leftover))
      return StepResult::Failed(L"cannot clear " + leftover, InstallFailure{});
  // Recorded first, so that a run killed while it stages leaves nothing behind for long.
  if (!journal.RecordUpdate(folder) || !journal.RecordPhase(L"staging"))
    return StepResult::Failed(L"the journal cannot be written", InstallFailure{});
  if (!CreateDirectoryPath(m_sStaging)) return StepResult::Failed(L"cannot create " + m_sStaging, InstallFailure{});
  ZipResult why = kZipOk;
  if (!ExtractProductFiles(m_sStaging, m_hPayloadModule, &why, whenExtracting)) {
    InstallFailure failure;
    if (why == kZipDataError || why == kZipChecksum || why == kZipBadArchive) failure.kind = FailureKind::kInstallerDamaged;
    return StepResult::Failed(L"the payload could not be staged", failure);
  }
  for (const PayloadFile& file : files) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    const std::wstring path = JoinPath(m_sStaging, file.name);
    const bool sized = GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
                       ((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow) == file.size;
    if (!sized) return StepResult::Failed(L"the staged " + file.name + L" is not whole", InstallFailure{});
  }
  for (const PayloadFile& file : files) {
    const bool aside = std::find(m_asideNames.begin(), m_asideNames.end(), file.name) != m_asideNames.end();
    if (aside) continue;
    // A folder is never taken for a file to replace: what is in it is not ours.
    const DWORD attributes = GetFileAttributesW(JoinPath(folder, file.name).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      LogLine(L"failed entry: " + file.name + L" (a folder stands where the file goes)");
      return StepResult::Failed(L"a folder stands where " + file.name + L" goes", InstallFailure{});
    }
    AddMissingParents(folder, file.name, m_plan.newFolders);
    m_plan.files.push_back({file.name, attributes != INVALID_FILE_ATTRIBUTES, false});
  }
  for (const std::wstring& name : m_asideNames)
    if (Exists(JoinPath(folder, name))) m_plan.files.push_back({name, true, true});
  if (!journal.RecordPlan(m_plan) || !journal.RecordPhase(L"staged"))
    return StepResult::Failed(L"the journal cannot be written", InstallFailure{});
  return StepResult::Done(DecimalText(files.size()) + L" files staged in " + m_sStaging);
}

StepResult StagedUpdate::Swap(RunJournal& journal) {
  if (!journal.RecordPhase(L"swapping")) return StepResult::Failed(L"the journal cannot be written", InstallFailure{});
  if (!CreateDirectoryPath(m_sBackup)) return StepResult::Failed(L"cannot create " + m_sBackup, InstallFailure{});
  ParentMaker backupParents(m_sBackup), installedParents(m_plan.folder);
  for (const UpdatePlan::File& file : m_plan.files) {
    const std::wstring installed = JoinPath(m_plan.folder, file.name);
    bool done = true;
    if (file.installed) {
      backupParents.For(file.name);
      done = Rename(installed, JoinPath(m_sBackup, file.name), kHeldFileRetryMs);
    }
    if (done && !file.aside) {
      installedParents.For(file.name);
      done = Rename(JoinPath(m_sStaging, file.name), installed);
    }
    const DWORD error = GetLastError();
    if (!done) {
      RollBack(journal);
      InstallFailure failure;
      if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED) {
        failure.kind = FailureKind::kFileInUse;
        failure.file = file.name;
      }
      return StepResult::Failed(L"swapping " + file.name + L" failed (error " + DecimalText(error) + L")", failure);
    }
    journal.RecordSwapped(file.name);
  }
  if (!journal.RecordPhase(L"swapped")) {
    RollBack(journal);
    return StepResult::Failed(L"the journal cannot be written", InstallFailure{});
  }
  return StepResult::Done(DecimalText(m_plan.files.size()) + L" files swapped");
}

void StagedUpdate::RollBack(RunJournal& journal) {
  journal.RecordPhase(L"rollback");
  RollBackUpdate(m_plan);
}

bool StagedUpdate::Commit() { return FinishUpdate(m_plan.folder); }
