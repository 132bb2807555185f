#pragma once
// The two workers. Each gets a copy of what it needs and reports through the observer only.
#include <windows.h>

#include <atomic>
#include <string>

#include "app/install_observer.h"
#include "base/win32/unique_handle.h"

struct PrepareJob {
  InstallMode rememberedEdition = Unset;
  InstallMode requestedEdition = Unset;  // "/EDITION="
  bool silent = false;     // unattended: "/S" or "/PASSIVE"
  std::wstring silentDir;  // the "/D=" folder
  HMODULE payloadModule = nullptr;
  InstallObserver* observer = nullptr;
};

struct InstallJob {
  InstallMode mode = Unset;
  std::wstring folder;
  bool existing = false;  // an update in place: nothing in the folder is ours
  PrepareOutcome prepared = PrepareOutcome::kFailed;
  std::wstring preparedDir;
  HMODULE payloadModule = nullptr;
  InstallObserver* observer = nullptr;
  std::atomic<int>* exitCode = nullptr;  // set to 1 when the installation fails
};

// The worker's thread, for its owner to wait for; none when no thread could be started (nothing
// has been reported then).
UniqueHandle StartPrepareWorker(const PrepareJob& job);
UniqueHandle StartInstallWorker(const InstallJob& job);

// The end of a failed installation, on the calling thread: a fresh installation takes away the
// folders it made (`created`, and the prepared one), then the failure is told and the run is over.
void FailInstallation(const InstallJob& job, const std::wstring& created);
