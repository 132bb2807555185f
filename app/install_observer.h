#pragma once
// What an installation tells whoever shows it: the wizard window, or nobody in silent mode.
#include <string>

#include "app/edition.h"

// What the preparation found or did.
enum class PrepareOutcome {
  kExisting,    // an installation was found; nothing was extracted
  kExtracted,   // every payload entry is in a folder the preparation created
  kIncomplete,  // the preparation created the folder, but not every entry is in it
  kNothing,     // nothing was extracted beforehand (the folder exists, or silent mode)
  kFailed,      // the preparation did not finish
  kNewer,       // a newer version is installed: nothing was extracted, nothing may be changed
};

struct PrepareReport {
  PrepareOutcome outcome = PrepareOutcome::kFailed;
  InstallMode edition = Unset;  // of the installation found
  std::wstring folder;          // the installation found, the prepared folder, or the one proposed
  std::wstring newerVersion;    // with kNewer: the version installed
};

// The stages an observer may show.
enum class InstallPage { kStart, kExisting, kInstalling };

// Calls marked "worker" come from a worker thread; the others from the installation's own thread.
// An observer with a window moves what it changes to that window's thread.
class InstallObserver {
 public:
  virtual ~InstallObserver() = default;

  // Worker: the preparation's report, once, on every path. The observer hands it to
  // Installation::ApplyPreparation on the installation's thread.
  virtual void OnPrepared(const PrepareReport& report) = 0;
  // Worker: the preparation starts or stops writing into its folder; nothing may close meanwhile.
  virtual void OnExtracting(bool extracting) = 0;
  // The page to show; for kStart and kExisting with the folder proposed (kept when the user chose one).
  virtual void OnPage(InstallPage page, const std::wstring& folder) = 0;
  // Worker (or the installation's thread when no worker could start): 0 to 100.
  virtual void OnProgress(int percent) = 0;
  // Worker, or the installation's thread: the installation failed; returns once that was shown.
  virtual void OnFailed() = 0;
  // The installation's thread: a newer version is installed, so nothing will be; returns once
  // that was shown.
  virtual void OnNewerInstalled(const std::wstring& installedVersion) = 0;
  // Worker, or the installation's thread: the run is over, installed or failed.
  virtual void OnDone() = 0;
};
