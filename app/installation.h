#pragma once
// One run of the installer: the mode, the folders, the installation found, the preparation's
// outcome and the result. It runs the preparation and the installation procedure on worker
// threads and tells its observer what happens.
//
// Every member function is called on the installation's own thread (the window's, or the main
// thread in silent mode); the workers get what they need by value, so nothing here is shared
// with them but the result. No worker outlives the installation: it waits for them as it ends.
#include <windows.h>

#include <atomic>
#include <string>

#include "app/install_observer.h"
#include "app/run_values.h"
#include "base/win32/unique_handle.h"

class Installation {
 public:
  // `payloadModule` holds the payload archive.
  Installation(const RunValues& values, HMODULE payloadModule);
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;
  ~Installation() { WaitForWorkers(); }

  void SetObserver(InstallObserver* observer) { m_pObserver = observer; }

  // Starts the preparation worker; one that cannot start reports a failed preparation.
  void StartPreparation();
  // The preparation's report: fills the folders and shows the page; a silent run goes on to
  // install, and an installation asked for earlier starts now.
  void ApplyPreparation(const PrepareReport& report);

  // The wizard's choices.
  void ChooseEdition(InstallMode mode);
  void ChooseFolder(const std::wstring& folder);
  // At most one installation ever runs; one asked for before the report starts after it.
  void StartInstallation();
  // The user quits: a folder the preparation made goes, nothing else, and then the observer is
  // told the run is done, which ends with kExitCancelled. A preparation still running is waited
  // for, so that the folder it fills goes whole and no worker outlives the run. Refused (false)
  // once an installation started.
  bool Quit();

  // Waits until every worker started has ended. Called once the observer has been told the run
  // is done, and before the observer goes: a worker may still be returning from that call.
  void WaitForWorkers();

  bool IsSilent() const { return m_values.options.silent; }
  // The wizard's window showing the progress only; it asks nothing.
  bool IsPassive() const { return m_values.options.passive; }
  // Nobody chooses anything: silent or passive.
  bool IsUnattended() const { return IsSilent() || IsPassive(); }
  // The edition the command line asked for, or Unset.
  InstallMode RequestedEdition() const { return m_values.options.edition; }
  bool IsStarted() const { return m_bStarted; }
  // The preparation has reported, so the folder is the one an installation would use.
  bool IsPrepared() const { return m_bReported; }
  // The edition an installation started now would install.
  InstallMode Edition() const { return m_installMode; }
  const std::wstring& Folder() const { return m_sInstallDir; }
  const std::wstring& PreparedFolder() const { return m_sPreparedDir; }
  // The run's exit code (exit_codes.h); any thread may read it.
  int ExitCode() const { return m_nExitCode.load(); }

 private:
  void LaunchInstallWorker();
  void Abandon();
  void RefuseOverNewerVersion(const std::wstring& installedVersion);

  const RunValues m_values;
  const HMODULE m_hPayloadModule;
  InstallObserver* m_pObserver = nullptr;
  InstallMode m_installMode;
  std::wstring m_sInstallDir;
  std::wstring m_sPreparedDir;  // only a folder the preparation made or found installed
  PrepareOutcome m_prepared = PrepareOutcome::kFailed;
  bool m_bPreparing = false;      // a preparation worker was started
  bool m_bReported = false;       // the preparation has reported
  bool m_bQuitting = false;       // the user quit; the run ends once nothing is being written
  bool m_bExistingInstall = false;
  bool m_bFolderChosen = false;   // the user typed or browsed a folder; the report keeps it
  bool m_bStarted = false;
  std::atomic<int> m_nExitCode{0};
  UniqueHandle m_prepareWorker;
  UniqueHandle m_installWorker;
};
