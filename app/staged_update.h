#pragma once
// An update of an installed product in two phases, so that a failure, or a run that is killed,
// never leaves a mix of two versions.
//
// 1. Stage: the payload is extracted into the staging folder beside the installation folder (on
//    the same volume) and every file is checked there (the extraction checks each entry's
//    CRC-32 and sizes; then each file's size is compared with its entry).
// 2. Swap: file by file, the installed file is renamed into the backup folder (also beside the
//    installation folder) and the staged one renamed into its place; the other edition's
//    installed files are renamed into the backup folder too. Renames on one volume are atomic.
// 3. Commit, once every step of the installation has succeeded: backup and staging are deleted.
//    Or roll back: every rename is undone in reverse order, and both folders are deleted.
//
// The journal, a file in the staging folder, records the plan, the phase and each swap as it is
// done. A run that finds one (RecoverUnfinishedUpdate) rolls that update back, or forward when
// its swap had finished; ARCHITECTURE.md gives the format and the rules.
#include <windows.h>

#include <string>
#include <vector>

#include "app/install_steps.h"
#include "app/product_files.h"

// "<folder>.quor-staging" and "<folder>.quor-backup" (`folder` without a trailing separator).
std::wstring StagingFolderOf(const std::wstring& folder);
std::wstring BackupFolderOf(const std::wstring& folder);
// The longest addition these make to the installation folder's text.
constexpr size_t kStagingSuffixUnits = 13;

class StagedUpdate {
 public:
  // `asideNames`: the other edition's files, moved out of the installation folder, not replaced.
  StagedUpdate(std::wstring folder, std::vector<std::wstring> asideNames, HMODULE payloadModule);

  // Phase 1; nothing in the installation folder changes.
  StepResult Stage(const std::vector<PayloadFile>& files);
  // Phase 2; on a failure the swaps done are undone before it returns.
  StepResult Swap();
  // Puts the installation back as it was and removes staging and backup; at any point.
  void RollBack();
  // Removes backup and staging: the update is final. False when something could not be removed
  // (the journal then finishes the job at the next start).
  bool Commit();

 private:
  std::wstring m_sFolder, m_sStaging, m_sBackup;
  std::vector<std::wstring> m_asideNames;
  HMODULE m_hPayloadModule;
};

// The update a killed or crashed run left beside `folder`, if any: rolled back (or forward,
// when its swap had finished) and logged. Does nothing when there is no journal.
void RecoverUnfinishedUpdate(const std::wstring& folder);
