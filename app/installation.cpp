#include "app/installation.h"

#include "app/exit_codes.h"
#include "app/folder_removal.h"
#include "app/install_journal.h"
#include "app/install_log.h"
#include "app/settings.h"
#include "app/workers.h"

Installation::Installation(const RunValues& values, HMODULE payloadModule)
    : m_values(values),
      m_hPayloadModule(payloadModule),
      m_installMode(values.options.edition != Unset ? values.options.edition : values.rememberedEdition) {}

void Installation::StartPreparation() {
  if (m_bQuitting || m_bPreparing) return;
  PrepareJob job;
  job.rememberedEdition = m_values.rememberedEdition;
  job.requestedEdition = RequestedEdition();
  job.silent = IsUnattended();
  job.silentDir = m_values.options.silentDir;
  job.payloadModule = m_hPayloadModule;
  job.observer = m_pObserver;
  m_prepareWorker = StartPrepareWorker(job);
  m_bPreparing = m_prepareWorker.valid();
  if (m_bPreparing) return;
  LogLine(L"the preparation worker could not be started");
  ApplyPreparation(PrepareReport{});
}

void Installation::ApplyPreparation(const PrepareReport& report) {
  if (m_bReported) return;  // the preparation reports once
  m_bReported = true;
  if (report.outcome == PrepareOutcome::kNewer) {
    RefuseOverNewerVersion(report.newerVersion);
    return;
  }
  m_prepared = report.outcome;
  m_bExistingInstall = report.outcome == PrepareOutcome::kExisting;
  // The installation found is of the edition it installs, as long as none is remembered.
  if (m_bExistingInstall && m_installMode == Unset) m_installMode = report.edition;
  // Only what the preparation made (or found installed) is the prepared folder.
  const bool prepared = report.outcome == PrepareOutcome::kExisting ||
                        report.outcome == PrepareOutcome::kExtracted ||
                        report.outcome == PrepareOutcome::kIncomplete;
  m_sPreparedDir = prepared ? report.folder : std::wstring();
  // A folder the user typed or browsed meanwhile stays.
  if (!m_bFolderChosen && !report.folder.empty()) m_sInstallDir = report.folder;
  LogLine(L"proposed folder: " + report.folder +
          (m_bFolderChosen ? L" (the user's own " + m_sInstallDir + L" kept)" : L""));
  if (m_bQuitting) {
    Abandon();
    m_pObserver->OnDone();
    return;
  }
  if (report.outcome == PrepareOutcome::kDamaged) {
    // Nothing was written and nothing may be: the run ends with the reason.
    m_bStarted = true;
    InstallFailure failure;
    failure.kind = FailureKind::kInstallerDamaged;
    LogLine(L"the installation failed: " + FailureLogText(failure));
    m_nExitCode.store(kExitFailed);
    m_pObserver->OnFailed(failure);
    m_pObserver->OnDone();
    return;
  }

  // An installation that started before this report keeps its installing page.
  if (!m_bStarted)
    m_pObserver->OnPage(m_bExistingInstall ? InstallPage::kExisting : InstallPage::kStart, m_sInstallDir);

  if (IsUnattended()) {
    // An unattended run goes on to install, and remembers the edition as the wizard's buttons do.
    if (m_installMode == Unset) m_installMode = Server;
    WriteSetting(L"QUOR-RDS", EditionOf(m_installMode).name);
  }
  if (IsUnattended() && !m_bStarted) {
    StartInstallation();
  } else if (m_bStarted) {
    LaunchInstallWorker();  // it was asked for before the folders were known (passive: at once)
  }
}

void Installation::RefuseOverNewerVersion(const std::wstring& installedVersion) {
  // Nothing was extracted and nothing may be written: no installation can start any more.
  m_bStarted = true;
  if (m_bQuitting) {  // the user left first: that is the run's end
    m_pObserver->OnDone();
    return;
  }
  m_nExitCode = kExitNewerInstalled;
  LogLine(L"a newer version is installed: nothing is changed");
  m_pObserver->OnNewerInstalled(installedVersion);
  m_pObserver->OnDone();
}

void Installation::ChooseEdition(InstallMode mode) {
  m_installMode = mode;
  WriteSetting(L"QUOR-RDS", EditionOf(mode).name);
}

void Installation::ChooseFolder(const std::wstring& folder) {
  m_sInstallDir = folder;
  m_bFolderChosen = true;
}

void Installation::StartInstallation() {
  if (m_bStarted || m_bQuitting) return;  // a second click must not start a second installation
  m_bStarted = true;
  m_pObserver->OnPage(InstallPage::kInstalling, m_sInstallDir);
  m_pObserver->OnProgress(10);
  if (m_bReported) LaunchInstallWorker();
}

void Installation::LaunchInstallWorker() {
  InstallJob job;
  job.mode = m_installMode;
  job.folder = m_sInstallDir;
  job.existing = m_bExistingInstall;
  job.prepared = m_prepared;
  job.preparedDir = m_sPreparedDir;
  job.payloadModule = m_hPayloadModule;
  job.observer = m_pObserver;
  job.exitCode = &m_nExitCode;
  m_installWorker = StartInstallWorker(job);
  if (m_installWorker) return;
  // No worker, no installation: a failure like any other, told here.
  LogLine(L"the installation worker could not be started");
  FailInstallation(job, InstallFailure{});
}

bool Installation::Quit() {
  if (m_bStarted) return false;
  if (m_bQuitting) return true;
  m_bQuitting = true;
  m_nExitCode = kExitCancelled;
  if (m_bPreparing && !m_bReported) {
    LogLine(L"quit: waiting for the preparation to report");
    return true;
  }
  Abandon();
  m_pObserver->OnDone();
  return true;
}

void Installation::WaitForWorkers() {
  for (UniqueHandle* worker : {&m_prepareWorker, &m_installWorker}) {
    if (*worker) WaitForSingleObject(worker->get(), INFINITE);
    worker->reset();
  }
}

void Installation::Abandon() {
  // Only a folder the preparation made goes; an existing installation or a folder that was
  // already there stays.
  if (!m_bExistingInstall && !m_sPreparedDir.empty()) {
    LogLine(L"quit: removing the prepared folder " + m_sPreparedDir);
    RemoveCreatedFolder(m_sPreparedDir);
    RemoveJournal();  // it recorded that folder, which is gone
  } else {
    LogLine(L"quit");
  }
}
