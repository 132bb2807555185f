// Stopping the sample payload's stand-in programs, really started under Wine. A planted
// taskkill.exe lies beside this program (see CMakeLists.txt); it must never be the one that runs.
#include "sysops/process.h"

#include <gtest/gtest.h>

#include <memory>

#include "test_support.h"

using namespace sysops_test;

namespace {

// Every process this program starts, directly or through a child, counts in a job.
class ChildCounter {
 public:
  ChildCounter() : job_(CreateJobObjectW(nullptr, nullptr)) {
    assigned_ = job_ && AssignProcessToJobObject(job_, GetCurrentProcess());
  }
  ~ChildCounter() {
    if (job_) CloseHandle(job_);
  }
  bool usable() const { return assigned_; }
  DWORD TotalProcesses() const {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
    QueryInformationJobObject(job_, JobObjectBasicAccountingInformation, &info, sizeof info, nullptr);
    return info.TotalProcesses;
  }

 private:
  HANDLE job_;
  bool assigned_ = false;
};

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = FreshFolder();
    program_ = folder_ + L"\\quor_client.exe";
    ASSERT_TRUE(CopyFileW(FromUnixPath(QUOR_STUB_CLIENT_EXE).c_str(), program_.c_str(), FALSE));
    marker_ = folder_ + L"\\planted-taskkill-ran";
    SetEnvironmentVariableW(L"QUOR_FAKE_TASKKILL_MARKER", marker_.c_str());
    ASSERT_TRUE(ProcessIdsNamed(L"quor_client.exe").empty());
  }

  // Starts a stand-in and waits until it has logged its start, so that it is really running.
  std::unique_ptr<StartedProgram> Start() {
    auto program = std::make_unique<StartedProgram>(program_);
    const size_t before = starts_;
    ++starts_;
    EXPECT_TRUE(program->started());
    EXPECT_TRUE(WaitFor([&] { return CountLines(ReadFileBytes(program_ + L".log")) > before; }));
    return program;
  }

  static size_t CountLines(const std::string& text) {
    return text == "<missing>" ? 0 : static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  }

  std::wstring folder_, program_, marker_;
  size_t starts_ = 0;
};

}  // namespace

TEST_F(ProcessTest, NoneRunningGivesFalseAndStartsNoChild) {
  ChildCounter children;
  if (!children.usable()) GTEST_SKIP() << "no job object to count children";
  const DWORD before = children.TotalProcesses();
  EXPECT_FALSE(KillProcessByName(L"quor_client.exe"));
  EXPECT_EQ(children.TotalProcesses(), before);
}

TEST_F(ProcessTest, OneRunningIsEndedByTaskkill) {
  auto running = Start();
  EXPECT_TRUE(RunHiddenAndWait(L"quor_client.exe", 5000));
  EXPECT_TRUE(running->WaitEnded());
  EXPECT_FALSE(Exists(marker_));
}

TEST_F(ProcessTest, OneRunningIsStopped) {
  auto running = Start();
  EXPECT_TRUE(KillProcessByName(L"quor_client.exe"));
  EXPECT_TRUE(running->WaitEnded());
  EXPECT_TRUE(ProcessIdsNamed(L"quor_client.exe").empty());
}

TEST_F(ProcessTest, SeveralRunningAllEnd) {
  auto first = Start();
  auto second = Start();
  auto third = Start();
  ASSERT_EQ(ProcessIdsNamed(L"quor_client.exe").size(), 3u);
  EXPECT_TRUE(KillProcessByName(L"quor_client.exe"));
  EXPECT_TRUE(first->WaitEnded());
  EXPECT_TRUE(second->WaitEnded());
  EXPECT_TRUE(third->WaitEnded());
}

TEST_F(ProcessTest, NameInOtherLetterCaseMatches) {
  auto running = Start();
  EXPECT_TRUE(KillProcessByName(L"QUOR_CLIENT.EXE"));
  EXPECT_TRUE(running->WaitEnded());
}

TEST_F(ProcessTest, OtherNamesDoNotMatch) {
  auto running = Start();
  EXPECT_FALSE(KillProcessByName(L"quor_client.ex"));
  EXPECT_FALSE(KillProcessByName(L"quor_client.exe "));
  EXPECT_FALSE(KillProcessByName(L"\u00e0uor_client.exe"));
  EXPECT_FALSE(running->WaitEnded(0));
}

TEST_F(ProcessTest, TaskkillWithNothingToEndFails) {
  EXPECT_FALSE(RunHiddenAndWait(L"quor_client.exe", 5000));
  EXPECT_FALSE(Exists(marker_));
}

// The planted taskkill.exe beside this program would report success and end nothing.
TEST_F(ProcessTest, PlantedTaskkillBesideTheProgramIsNotRun) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring planted = self;
  planted = planted.substr(0, planted.find_last_of(L'\\')) + L"\\taskkill.exe";
  ASSERT_TRUE(Exists(planted)) << "the planted taskkill.exe is missing: " << WideToUtf8(planted);

  auto running = Start();
  EXPECT_TRUE(RunHiddenAndWait(L"quor_client.exe", 5000));
  EXPECT_TRUE(running->WaitEnded());
  EXPECT_FALSE(Exists(marker_));
}
