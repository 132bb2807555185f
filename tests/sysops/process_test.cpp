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

// The installation replaces the program's file right after the stop: by then every copy must
// have ended and let go of it. Several rounds, since ending runs on behind a forced stop.
TEST_F(ProcessTest, ReturnsOnlyOnceEveryCopyHasEndedAndItsFileIsFree) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    auto first = Start();
    auto second = Start();
    ASSERT_TRUE(KillProcessByName(L"quor_client.exe"));
    EXPECT_EQ(WaitForSingleObject(first->process(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(second->process(), 0), WAIT_OBJECT_0);
    HANDLE file = CreateFileW(program_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << "the program's file is still held";
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    first->WaitEnded();
    second->WaitEnded();
  }
}

// The planted taskkill in the system folder's place: it reports success and ends nothing. Wine
// would run its built-in program of that name unless told to take the file.
class SystemTaskkillStandIn {
 public:
  SystemTaskkillStandIn() {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    real_ = std::wstring(system) + L"\\taskkill.exe";
    aside_ = real_ + L".real";
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring planted = self;
    planted = planted.substr(0, planted.find_last_of(L'\\')) + L"\\taskkill.exe";
    placed_ = MoveFileExW(real_.c_str(), aside_.c_str(), MOVEFILE_REPLACE_EXISTING) &&
              CopyFileW(planted.c_str(), real_.c_str(), FALSE);
    SetNativeOverride(L"native");
  }
  ~SystemTaskkillStandIn() {
    SetNativeOverride(nullptr);
    MoveFileExW(aside_.c_str(), real_.c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  bool placed() const { return placed_; }

 private:
  static void SetNativeOverride(const wchar_t* order) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\DllOverrides", 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
      return;
    }
    if (order) {
      RegSetValueExW(key, L"taskkill.exe", 0, REG_SZ, reinterpret_cast<const BYTE*>(order),
                     static_cast<DWORD>((wcslen(order) + 1) * sizeof(wchar_t)));
    } else {
      RegDeleteValueW(key, L"taskkill.exe");
    }
    RegCloseKey(key);
  }

  std::wstring real_, aside_;
  bool placed_ = false;
};

TEST_F(ProcessTest, TaskkillThatEndsNothingIsFollowedByDirectTermination) {
  auto running = Start();
  {
    SystemTaskkillStandIn standIn;
    ASSERT_TRUE(standIn.placed());
    EXPECT_TRUE(KillProcessByName(L"quor_client.exe"));
  }
  EXPECT_TRUE(Exists(marker_)) << "the stand-in taskkill did not run";
  EXPECT_EQ(WaitForSingleObject(running->process(), 0), WAIT_OBJECT_0);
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
