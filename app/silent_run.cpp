#include "app/silent_run.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "app/installation.h"

namespace {

// An observer that shows nothing: the preparation's report and the end of the run are queued
// for the thread that owns the installation, which runs them in order.
class SilentObserver : public InstallObserver {
 public:
  explicit SilentObserver(Installation& installation) : m_installation(installation) {}

  void OnPrepared(const PrepareReport& report) override {
    Post([this, report] { m_installation.ApplyPreparation(report); });
  }
  void OnExtracting(bool) override {}
  void OnPage(InstallPage, const std::wstring&) override {}
  void OnProgress(int) override {}
  void OnFailed() override {}  // the exit code tells the deployment
  void OnNewerInstalled(const std::wstring&) override {}
  void OnDone() override {
    Post([this] { m_bDone = true; });
  }

  // Runs what the workers posted until the run is over.
  void RunUntilDone() {
    while (!m_bDone) {
      std::function<void()> action;
      {
        std::unique_lock<std::mutex> lock(m_lock);
        m_posted.wait(lock, [this] { return !m_queue.empty(); });
        action = std::move(m_queue.front());
        m_queue.pop_front();
      }
      action();
    }
  }

 private:
  // Notified under the lock: once the owning thread can take the last action, nothing of the
  // worker's call is left to touch this observer.
  void Post(std::function<void()> action) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_queue.push_back(std::move(action));
    m_posted.notify_one();
  }

  Installation& m_installation;
  std::mutex m_lock;
  std::condition_variable m_posted;
  std::deque<std::function<void()>> m_queue;
  bool m_bDone = false;  // only the owning thread reads and writes it
};

}  // namespace

int RunSilently(const RunValues& values, HMODULE payloadModule) {
  Installation installation(values, payloadModule);
  SilentObserver observer(installation);
  installation.SetObserver(&observer);
  installation.StartPreparation();
  observer.RunUntilDone();
  installation.WaitForWorkers();  // before the observer they may still be calling goes
  return installation.ExitCode();
}
