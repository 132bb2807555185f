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
// The run's journal (app/install_journal.h) records the plan, the phase and each swap as it is
// done. A run that finds one rolls that update back, or forward when the run had committed.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/install_steps.h"
#include "app/product_files.h"

class RunJournal;

// "<folder>.quor-staging" and "<folder>.quor-backup" (`folder` without a trailing separator).
std::wstring StagingFolderOf(const std::wstring& folder);
std::wstring BackupFolderOf(const std::wstring& folder);
// The longest addition these make to the installation folder's text.
constexpr size_t kStagingSuffixUnits = 13;

// What an update is to do, as its journal holds it.
struct UpdatePlan {
  struct File {
    std::wstring name;
    bool installed = false;  // an installed file was there to be moved into the backup
    bool aside = false;      // the other edition's file: moved aside, nothing placed
  };
  std::wstring folder;
  std::vector<File> files;
  // Folders below the installation folder that the swap makes for new files, parents first.
  std::vector<std::wstring> newFolders;
};

class StagedUpdate {
 public:
  // `asideNames`: the other edition's files, moved out of the installation folder, not replaced.
  StagedUpdate(std::wstring folder, std::vector<std::wstring> asideNames, HMODULE payloadModule);

  // Phase 1; nothing in the installation folder changes. `whenExtracting` as ExtractProductFiles's
  // `whenRunning`.
  StepResult Stage(const std::vector<PayloadFile>& files, RunJournal& journal,
                   const std::function<void()>& whenExtracting = {});
  // Phase 2; on a failure the swaps done are undone before it returns.
  StepResult Swap(RunJournal& journal);
  // Puts the installation back as it was and removes staging and backup; at any point.
  void RollBack(RunJournal& journal);
  // Removes backup and staging: the update is final. False when something could not be removed
  // (the next start removes what is left of staging).
  bool Commit();

 private:
  UpdatePlan m_plan;
  std::wstring m_sStaging, m_sBackup;
  std::vector<std::wstring> m_asideNames;
  HMODULE m_hPayloadModule;
};

// Undoes whatever part of the plan was done, last first, and removes staging and backup.
void RollBackUpdate(const UpdatePlan& plan);
// Removes the backup, then the staging folder, of a finished update of `folder`; true when both
// are gone.
bool FinishUpdate(const std::wstring& folder);
// A staging folder beside `folder` that no journal speaks for (a run that could not remove it
// all) holds only new files: it is removed, and logged.
void RemoveLeftoverStaging(const std::wstring& folder);
