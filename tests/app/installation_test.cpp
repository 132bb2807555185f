// The installation's course against an observer that records what it is told: the order of the
// pages, a start asked for before the report, the folders the report leaves, silent mode's own
// start, and what quitting removes. The installations here are refused at their folder check, so
// nothing is written but the settings file.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "app/installation.h"

namespace {

// Turns each callback into a line of text in one list, so a test checks kind, order and arguments
// together. Callbacks may come from a worker thread while the test reads, so the list and the
// report are touched only under m_lock, and the readers hand out copies.
class RecordingObserver : public InstallObserver {
 public:
  void OnPrepared(const PrepareReport& report) override {
    {
      // Stored before "prepared" is recorded, so whoever wakes on that event finds the report in
      // place. The inner scope gives the lock back first: Record takes the same std::mutex, which
      // a thread must not lock twice.
      std::lock_guard<std::mutex> lock(m_lock);
      m_report = report;
    }
    Record(L"prepared");
  }
  void OnExtracting(bool extracting) override { Record(extracting ? L"extracting" : L"extracted"); }
  void OnPage(InstallPage page, const std::wstring& folder) override {
    // Indexed by the value of InstallPage, so the order here must follow the enum, and a page
    // added there needs a name here.
    const wchar_t* names[] = {L"start", L"existing", L"installing"};
    Record(std::wstring(L"page ") + names[static_cast<int>(page)] + (folder.empty() ? L"" : L" " + folder));
  }
  void OnProgress(int percent) override { Record(L"progress " + std::to_wstring(percent)); }
  void OnFailed() override { Record(L"failed"); }
  void OnNewerInstalled(const std::wstring& version) override { Record(L"newer " + version); }
  void OnDone() override { Record(L"done"); }

  // What was told so far, once "done" came (or after a bounded wait).
  std::vector<std::wstring> UntilDone() {
    std::unique_lock<std::mutex> lock(m_lock);
    // "done" has to be the last event; with anything after it the wait runs its full 30 seconds.
    // On a time-out the list comes back as it stands, for the caller's comparison to fail on.
    m_told.wait_for(lock, std::chrono::seconds(30), [this] { return !m_events.empty() && m_events.back() == L"done"; });
    return m_events;
  }
  // The preparation's report, once a worker sent it (or after a bounded wait).
  PrepareReport UntilPrepared() {
    std::unique_lock<std::mutex> lock(m_lock);
    // Looked for anywhere in the list, since other events may follow it. On a time-out the report
    // returned is a default one.
    m_told.wait_for(lock, std::chrono::seconds(30), [this] {
      return std::find(m_events.begin(), m_events.end(), L"prepared") != m_events.end();
    });
    return m_report;
  }
  std::vector<std::wstring> Events() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_events;
  }

 private:
  // Notified under the lock: a test that has seen "done" may end and take this observer away.
  void Record(const std::wstring& event) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_events.push_back(event);
    m_told.notify_all();
  }

  std::mutex m_lock;
  std::condition_variable m_told;
  std::vector<std::wstring> m_events;
  PrepareReport m_report;
};

PrepareReport Report(PrepareOutcome outcome, const std::wstring& folder, InstallMode edition = Unset) {
  PrepareReport report;
  report.outcome = outcome;
  report.folder = folder;
  report.edition = edition;
  return report;
}

class InstallationCourse : public ::testing::Test {
 protected:
  // May be called again within a test: the installation is replaced, but observer_ stays and keeps
  // the earlier events.
  void Make(bool silent = false, InstallMode remembered = Unset, InstallMode requested = Unset, bool passive = false) {
    RunValues values;
    values.options.silent = silent;
    values.options.passive = passive;
    values.options.edition = requested;
    values.rememberedEdition = remembered;
    installation_.reset(new Installation(values, GetModuleHandleW(nullptr)));
    installation_->SetObserver(&observer_);
  }

  // Declared before installation_ and so destroyed after it: the installation does not outlive the
  // observer it points to.
  RecordingObserver observer_;
  std::unique_ptr<Installation> installation_;
};

using Events = std::vector<std::wstring>;

TEST_F(InstallationCourse, AStartBeforeTheReportRunsOnceAfterIt) {
  Make();
  installation_->StartInstallation();
  installation_->StartInstallation();  // a second click
  EXPECT_EQ(observer_.Events(), (Events{L"page installing", L"progress 10"})) << "nothing runs before the report";
  // An empty folder is refused before anything is written.
  installation_->ApplyPreparation(Report(PrepareOutcome::kNothing, L""));
  EXPECT_EQ(observer_.UntilDone(), (Events{L"page installing", L"progress 10", L"failed", L"done"}))
      << "the report keeps the installing page";
  EXPECT_EQ(installation_->ExitCode(), 1);
}

TEST_F(InstallationCourse, TheReportIsAppliedOnce) {
  Make();
  installation_->ApplyPreparation(Report(PrepareOutcome::kExtracted, L"C:\\first"));
  // Differs from the first in outcome and folder, so a second application would show as "page
  // existing C:\second" or as a changed prepared folder.
  installation_->ApplyPreparation(Report(PrepareOutcome::kExisting, L"C:\\second", Client));
  EXPECT_EQ(observer_.Events(), (Events{L"page start C:\\first"}));
  EXPECT_EQ(installation_->PreparedFolder(), L"C:\\first");
  EXPECT_EQ(installation_->ExitCode(), 0);
}

// Each report carries Client, yet only kExisting passes it on, and then only when no edition is
// remembered. Folder() follows the report in each row, while PreparedFolder() stays empty for
// kNothing and kFailed.
TEST_F(InstallationCourse, WhatEachOutcomeLeaves) {
  struct Case {
    PrepareOutcome outcome;
    InstallMode remembered;
    const wchar_t* page;
    bool preparedFolder;  // the report's folder is the prepared one (quitting may remove it)
    InstallMode edition;
  };
  const Case cases[] = {
      {PrepareOutcome::kExisting, Unset, L"page existing C:\\Q", true, Client},  // the one found
      {PrepareOutcome::kExisting, Server, L"page existing C:\\Q", true, Server},  // the remembered one
      {PrepareOutcome::kExtracted, Unset, L"page start C:\\Q", true, Unset},
      {PrepareOutcome::kIncomplete, Unset, L"page start C:\\Q", true, Unset},
      {PrepareOutcome::kNothing, Unset, L"page start C:\\Q", false, Unset},
      {PrepareOutcome::kFailed, Unset, L"page start C:\\Q", false, Unset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.outcome));
    // A new observer for each case, so its list holds that case's events alone.
    RecordingObserver observer;
    RunValues values;
    values.rememberedEdition = c.remembered;
    Installation installation(values, GetModuleHandleW(nullptr));
    installation.SetObserver(&observer);
    installation.ApplyPreparation(Report(c.outcome, L"C:\\Q", Client));
    EXPECT_EQ(observer.Events(), Events{c.page});
    EXPECT_EQ(installation.Folder(), L"C:\\Q");
    EXPECT_EQ(installation.PreparedFolder(), c.preparedFolder ? L"C:\\Q" : L"");
    EXPECT_EQ(installation.Edition(), c.edition);
  }
}

// The typed folder becomes the one to install into and the one the start page shows. The report's
// folder is still kept as PreparedFolder(), because that is the one a quit may have to remove.
TEST_F(InstallationCourse, AFolderChosenBeforeTheReportStays) {
  Make();
  installation_->ChooseFolder(L"D:\\Typed\\QUOR-RDS");
  installation_->ApplyPreparation(Report(PrepareOutcome::kExtracted, L"C:\\Prepared"));
  EXPECT_EQ(observer_.Events(), (Events{L"page start D:\\Typed\\QUOR-RDS"}));
  EXPECT_EQ(installation_->Folder(), L"D:\\Typed\\QUOR-RDS");
  EXPECT_EQ(installation_->PreparedFolder(), L"C:\\Prepared");
}

// ApplyPreparation first brings the start page, then starts the installation itself, with no
// StartInstallation call from the test. "page start" has no folder after it because the report's
// is empty. The edition ends as Server though none was asked for, remembered or found.
TEST_F(InstallationCourse, SilentModeInstallsTheServerAfterTheReport) {
  Make(/*silent=*/true);
  EXPECT_FALSE(installation_->IsStarted());
  installation_->ApplyPreparation(Report(PrepareOutcome::kNothing, L""));
  EXPECT_TRUE(installation_->IsStarted());
  EXPECT_EQ(installation_->Edition(), Server);
  EXPECT_EQ(observer_.UntilDone(), (Events{L"page start", L"page installing", L"progress 10", L"failed", L"done"}));
  EXPECT_EQ(installation_->ExitCode(), 1);
}

TEST_F(InstallationCourse, QuittingRemovesOnlyAFolderThePreparationMade) {
  const std::wstring root = L"C:\\installation-course";
  CreateDirectoryW(root.c_str(), nullptr);
  struct Case {
    PrepareOutcome outcome;
    bool removed;
  };
  // The order matters little to the result but explains the check below: kExisting leaves the
  // folder on disk, so the kNothing case finds it there and must accept ERROR_ALREADY_EXISTS.
  for (const Case& c : {Case{PrepareOutcome::kExtracted, true}, Case{PrepareOutcome::kIncomplete, true},
                        Case{PrepareOutcome::kExisting, false}, Case{PrepareOutcome::kNothing, false}}) {
    SCOPED_TRACE(static_cast<int>(c.outcome));
    const std::wstring folder = root + L"\\prepared";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    Make();
    installation_->ApplyPreparation(Report(c.outcome, folder, Server));
    EXPECT_TRUE(installation_->Quit());
    // The observer is shared by the cases and its list grows, so only the last event is looked at.
    EXPECT_EQ(observer_.Events().back(), L"done");
    EXPECT_EQ(GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES, c.removed);
  }
}

// Quit answers true at once, but the clean-up and "done" come only when the report is applied. The
// worker merely tells the observer, and the test itself calls ApplyPreparation, so the check that
// "done" is absent does not depend on how fast the worker is.
TEST_F(InstallationCourse, AQuitWhileThePreparationRunsWaitsForItsReport) {
  const std::wstring folder = L"C:\\Program Files\\QUOR-RDS";
  if (GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "the default folder exists already, so the preparation would not fill it";
  Make();
  installation_->StartPreparation();  // a real worker: the small payload into the default folder
  EXPECT_TRUE(installation_->Quit());
  const Events beforeTheReport = observer_.Events();
  EXPECT_EQ(std::count(beforeTheReport.begin(), beforeTheReport.end(), L"done"), 0)
      << "the run is not over while the preparation may still write";
  const PrepareReport report = observer_.UntilPrepared();
  ASSERT_EQ(report.outcome, PrepareOutcome::kExtracted);
  installation_->ApplyPreparation(report);
  EXPECT_EQ(observer_.Events().back(), L"done");
  EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES) << "the folder it filled goes whole";
  installation_->StartInstallation();
  EXPECT_FALSE(installation_->IsStarted()) << "nothing starts after a quit";
}

// With no worker to wait for, Quit ends the run on the spot. Once an installation has started,
// Quit returns false and the run goes on to its own end.
TEST_F(InstallationCourse, AQuitBeforeAnyPreparationEndsAtOnceAndOneAfterTheStartIsRefused) {
  Make();
  EXPECT_TRUE(installation_->Quit());
  EXPECT_EQ(observer_.Events(), (Events{L"done"}));
  installation_->StartPreparation();
  EXPECT_EQ(observer_.Events(), (Events{L"done"})) << "no preparation starts after a quit";

  RecordingObserver observer;
  Installation started(RunValues{}, GetModuleHandleW(nullptr));
  started.SetObserver(&observer);
  started.ApplyPreparation(Report(PrepareOutcome::kNothing, L""));
  started.StartInstallation();
  EXPECT_FALSE(started.Quit());
  observer.UntilDone();  // the refused installation's worker ends before its observer goes
}

// The exit code 1602 sets a cancelled run apart from a refused installation, which ends with 1.
// The outcome is kNothing, so C:\Q is not a prepared folder and quitting leaves it alone.
TEST_F(InstallationCourse, QuittingTheWizardEndsAsCancelled) {
  Make();
  installation_->ApplyPreparation(Report(PrepareOutcome::kNothing, L"C:\\Q"));
  EXPECT_TRUE(installation_->Quit());
  EXPECT_EQ(installation_->ExitCode(), 1602);
}

TEST_F(InstallationCourse, TheEditionAskedForWinsOverTheRememberedAndTheFoundOne) {
  struct Case {
    InstallMode remembered, requested, found, edition;
  };
  // Requested comes first, then remembered, then found. In the second row Client is both
  // remembered and found, yet the requested Server wins; in the last row only the found Client is
  // left to take.
  const Case cases[] = {
      {Server, Client, Unset, Client}, {Client, Server, Client, Server},  // an edition switch in place
      {Server, Unset, Unset, Server},  {Unset, Unset, Client, Client},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.requested));
    Make(false, c.remembered, c.requested);
    EXPECT_EQ(installation_->RequestedEdition(), c.requested);
    // A found edition counts only with kExisting, so a row that has one reports that outcome and
    // the others report kExtracted.
    installation_->ApplyPreparation(
        Report(c.found == Unset ? PrepareOutcome::kExtracted : PrepareOutcome::kExisting, L"C:\\Q", c.found));
    EXPECT_EQ(installation_->Edition(), c.edition);
  }
}

// The report alone ends the run: no page is shown, and even silent mode does not go on to its own
// start.
TEST_F(InstallationCourse, ANewerVersionInstalledChangesNothing) {
  for (const bool silent : {true, false}) {
    SCOPED_TRACE(silent);
    RecordingObserver observer;
    RunValues values;
    values.options.silent = silent;
    Installation installation(values, GetModuleHandleW(nullptr));
    installation.SetObserver(&observer);
    PrepareReport report = Report(PrepareOutcome::kNewer, L"");
    report.newerVersion = L"9.0.0";
    installation.ApplyPreparation(report);
    EXPECT_EQ(observer.Events(), (Events{L"newer 9.0.0", L"done"}));
    EXPECT_EQ(installation.ExitCode(), 1638);
    installation.StartInstallation();  // a click that came late
    // Refused because the run is over already; "done" is not told a second time.
    EXPECT_FALSE(installation.Quit());
    EXPECT_EQ(observer.Events().size(), 2u) << "no installation after it";
  }
}

// Here the start is asked for before the report, where the silent run above starts on applying it.
// The requested Client is the edition installed, and as the installing page is up already, the
// report adds no start page.
TEST_F(InstallationCourse, APassiveRunStartedAtOnceInstallsAfterTheReport) {
  Make(false, Unset, Client, /*passive=*/true);
  EXPECT_TRUE(installation_->IsUnattended());
  installation_->StartInstallation();  // as the window does on its first paint
  EXPECT_EQ(observer_.Events(), (Events{L"page installing", L"progress 10"}));
  installation_->ApplyPreparation(Report(PrepareOutcome::kNothing, L""));
  EXPECT_EQ(observer_.UntilDone(), (Events{L"page installing", L"progress 10", L"failed", L"done"}))
      << "no start page, and the empty folder is refused";
  EXPECT_EQ(installation_->Edition(), Client);
  EXPECT_EQ(installation_->ExitCode(), 1);
}

}  // namespace
