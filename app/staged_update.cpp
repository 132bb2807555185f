#include "app/staged_update.h"

#include <algorithm>

#include "app/install_log.h"
#include "base/path.h"
#include "base/utf8.h"
#include "base/win32/unique_handle.h"
#include "app/folder_removal.h"
#include "sysops/dir_tree.h"
#include "sysops/zip_reader.h"
#include "base/decimal.h"

namespace {

constexpr wchar_t kJournalName[] = L"~quor-update.journal";
constexpr char kJournalHeader[] = "QUOR-RDS update journal 1";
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

// The parent folders of `name` below `folder`, made when missing.
void MakeParents(const std::wstring& folder, const std::wstring& name) {
  const size_t separator = name.find_last_of(L"\\/");
  if (separator != std::wstring::npos) CreateDirectoryPath(JoinPath(folder, name.substr(0, separator)));
}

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

// What a journal holds.
struct JournalRecord {
  struct Planned {
    std::wstring name;
    bool installed = false;  // an installed file was there to be moved into the backup
    bool aside = false;      // the other edition's file: moved aside, nothing placed
  };
  std::vector<Planned> plan;
  std::wstring phase;  // the last phase written: "staged", "swapping", "swapped", "rollback"
  size_t swapped = 0;  // swaps recorded as done
};

// The journal: appended line by line, each line on the disk before the rename it announces or
// after the one it records.
class Journal {
 public:
  explicit Journal(const std::wstring& staging) : m_path(JoinPath(staging, kJournalName)) {}

  bool Create() {
    m_file.reset(CreateFileW(m_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    return m_file && Write(kJournalHeader);
  }
  bool Reopen() {
    m_file.reset(CreateFileW(m_path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    return m_file.valid();
  }
  void Close() { m_file.reset(); }
  bool Write(const std::string& line) {
    const std::string text = line + "\n";
    DWORD written = 0;
    return m_file && WriteFile(m_file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size() && FlushFileBuffers(m_file.get());
  }
  bool Write(const char* tag, const std::wstring& value) { return Write(std::string(tag) + "\t" + WideToUtf8(value)); }

  // False when there is no journal or it is not one.
  static bool Read(const std::wstring& staging, JournalRecord& record) {
    UniqueHandle file(CreateFileW(JoinPath(staging, kJournalName).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    if (!file) return false;
    std::string text;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
    // Only whole lines count: a line cut by a kill was never acted on.
    text.erase(text.find_last_of('\n') == std::string::npos ? 0 : text.find_last_of('\n') + 1);
    size_t at = 0;
    bool header = false;
    while (at < text.size()) {
      const size_t end = text.find('\n', at);
      const std::string line = text.substr(at, end - at);
      at = end + 1;
      if (!header) {
        if (line != kJournalHeader) return false;
        header = true;
        continue;
      }
      const size_t tab = line.find('\t');
      if (tab == std::string::npos) continue;
      const std::string tag = line.substr(0, tab);
      const std::wstring value = Utf8ToWide(line.substr(tab + 1));
      if (tag == "phase") record.phase = value;
      else if (tag == "swapped") ++record.swapped;
      else if (tag == "replace") record.plan.push_back({value, true, false});
      else if (tag == "add") record.plan.push_back({value, false, false});
      else if (tag == "aside") record.plan.push_back({value, true, true});
    }
    return header;
  }

 private:
  std::wstring m_path;
  UniqueHandle m_file;
};

// Undoes whatever part of each planned swap was done, last first. The file system says what was
// done: a file in the backup was moved there by this update, and a planned file gone from the
// staging folder was placed. Then backup and staging go.
void RollBackPlan(const std::wstring& folder, const std::wstring& staging, const std::wstring& backup,
                  const std::vector<JournalRecord::Planned>& plan) {
  for (auto it = plan.rbegin(); it != plan.rend(); ++it) {
    const std::wstring installed = JoinPath(folder, it->name);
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
  RemoveFolder(backup);
  RemoveFolder(staging);
}

}  // namespace

std::wstring StagingFolderOf(const std::wstring& folder) { return WithoutTrailingSeparators(folder) + L".quor-staging"; }
std::wstring BackupFolderOf(const std::wstring& folder) { return WithoutTrailingSeparators(folder) + L".quor-backup"; }

StagedUpdate::StagedUpdate(std::wstring folder, std::vector<std::wstring> asideNames, HMODULE payloadModule)
    : m_sFolder(WithoutTrailingSeparators(std::move(folder))),
      m_sStaging(StagingFolderOf(m_sFolder)),
      m_sBackup(BackupFolderOf(m_sFolder)),
      m_asideNames(std::move(asideNames)),
      m_hPayloadModule(payloadModule) {}

StepResult StagedUpdate::Stage(const std::vector<PayloadFile>& files) {
  // Leftovers of an update that ended without a journal hold nothing of the installation.
  for (const std::wstring& leftover : {m_sStaging, m_sBackup})
    if (Exists(leftover) && !RemoveFolder(leftover))
      return StepResult::Failed(L"cannot clear " + leftover, InstallFailure{});
  // The journal comes first, so that a run killed while it stages leaves nothing behind for long.
  Journal journal(m_sStaging);
  if (!CreateDirectoryPath(m_sStaging) || !journal.Create() || !journal.Write("folder", m_sFolder) ||
      !journal.Write("phase", L"staging"))
    return StepResult::Failed(L"the journal cannot be written in " + m_sStaging, InstallFailure{});
  ZipResult why = kZipOk;
  if (!ExtractProductFiles(m_sStaging, m_hPayloadModule, &why)) {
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
  bool written = true;
  for (const PayloadFile& file : files) {
    const bool aside = std::find(m_asideNames.begin(), m_asideNames.end(), file.name) != m_asideNames.end();
    if (aside) continue;
    // A folder is never taken for a file to replace: what is in it is not ours.
    const DWORD attributes = GetFileAttributesW(JoinPath(m_sFolder, file.name).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      LogLine(L"failed entry: " + file.name + L" (a folder stands where the file goes)");
      return StepResult::Failed(L"a folder stands where " + file.name + L" goes", InstallFailure{});
    }
    written = written && journal.Write(Exists(JoinPath(m_sFolder, file.name)) ? "replace" : "add", file.name);
  }
  for (const std::wstring& name : m_asideNames)
    if (Exists(JoinPath(m_sFolder, name))) written = written && journal.Write("aside", name);
  written = written && journal.Write("phase", L"staged");
  if (!written) return StepResult::Failed(L"the journal cannot be written", InstallFailure{});
  return StepResult::Done(DecimalText(files.size()) + L" files staged in " + m_sStaging);
}

StepResult StagedUpdate::Swap() {
  JournalRecord record;
  Journal journal(m_sStaging);
  if (!Journal::Read(m_sStaging, record) || !journal.Reopen() || !journal.Write("phase", L"swapping"))
    return StepResult::Failed(L"the journal cannot be written", InstallFailure{});
  if (!CreateDirectoryPath(m_sBackup)) return StepResult::Failed(L"cannot create " + m_sBackup, InstallFailure{});
  for (const JournalRecord::Planned& file : record.plan) {
    const std::wstring installed = JoinPath(m_sFolder, file.name);
    bool done = true;
    if (file.installed) {
      MakeParents(m_sBackup, file.name);
      done = Rename(installed, JoinPath(m_sBackup, file.name), kHeldFileRetryMs);
    }
    if (done && !file.aside) {
      MakeParents(m_sFolder, file.name);
      done = Rename(JoinPath(m_sStaging, file.name), installed);
    }
    const DWORD error = GetLastError();
    if (!done || !journal.Write("swapped", file.name)) {
      journal.Close();
      RollBack();
      InstallFailure failure;
      if (!done && (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED)) {
        failure.kind = FailureKind::kFileInUse;
        failure.file = file.name;
      }
      return StepResult::Failed(L"swapping " + file.name + L" failed (error " + DecimalText(error) + L")", failure);
    }
  }
  if (!journal.Write("phase", L"swapped")) {
    journal.Close();
    RollBack();
    return StepResult::Failed(L"the journal cannot be written", InstallFailure{});
  }
  return StepResult::Done(DecimalText(record.plan.size()) + L" files swapped");
}

void StagedUpdate::RollBack() {
  JournalRecord record;
  if (Journal::Read(m_sStaging, record)) {
    Journal journal(m_sStaging);
    if (journal.Reopen()) journal.Write("phase", L"rollback");
  }
  RollBackPlan(m_sFolder, m_sStaging, m_sBackup, record.plan);
}

bool StagedUpdate::Commit() {
  // The backup first: while the journal is there, a run killed here is finished by the next.
  return RemoveFolder(m_sBackup) && RemoveFolder(m_sStaging);
}

void RecoverUnfinishedUpdate(const std::wstring& installFolder) {
  const std::wstring folder = WithoutTrailingSeparators(installFolder);
  const std::wstring staging = StagingFolderOf(folder), backup = BackupFolderOf(folder);
  JournalRecord record;
  if (!Journal::Read(staging, record)) {
    // The staging folder only ever holds new files: without its journal (a run ended while it
    // was being deleted) it is left over, whatever phase that run was in.
    if (Exists(staging)) {
      LogLine(L"removing the staging folder " + staging + L" that an ended update left");
      RemoveFolder(staging);
    }
    return;
  }
  if (record.phase == L"swapped") {
    LogLine(L"an unfinished update of " + folder + L" had swapped every file: rolling it forward");
    RemoveFolder(backup);
    RemoveFolder(staging);
  } else {
    LogLine(L"an unfinished update of " + folder + L" (phase " + (record.phase.empty() ? L"none" : record.phase) +
            L", " + DecimalText(record.swapped) + L" of " + DecimalText(record.plan.size()) +
            L" swaps done): rolling it back");
    RollBackPlan(folder, staging, backup, record.plan);
  }
  LogLine(Exists(staging) || Exists(backup) ? L"the recovery left files behind" : L"the recovery is complete");
}
