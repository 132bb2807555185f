// The step table: results logged and progress moved by weight; a failure undoes that step and
// every step before it, last first, and nothing after it runs.
#include "app/install_steps.h"
#include "app/popup_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds steps that write what happens to them into one list, so a test can compare a whole run,
// actions and undos, in a single check. The steps hold a pointer to their recorder, so it must be
// declared before them and stay in place while they run.
struct Recorder {
  std::vector<std::wstring> events;
  std::vector<int> progress;

  InstallStep Step(const std::wstring& name, int weight, StepStatus status) {
    return {name, weight,
            [this, name, status] {
              events.push_back(L"do " + name);
              // The failure is filled in whatever the status; the step's name goes in as the file,
              // so a test can tell whose failure RunSteps handed back.
              return StepResult{status, L"", InstallFailure{FailureKind::kFileInUse, name, 0, FolderProblem::kNone}};
            },
            [this, name] { events.push_back(L"undo " + name); }};
  }
};

TEST(InstallSteps, ProgressFollowsTheWeightsAndNothingIsUndoneOnSuccess) {
  Recorder r;
  const std::vector<InstallStep> steps = {r.Step(L"a", 1, StepStatus::kDone), r.Step(L"b", 2, StepStatus::kSkipped),
                                          r.Step(L"c", 1, StepStatus::kNotDone)};
  // The weights add up to 4 over the range 10 to 90, so a weight of 1 is worth 20: 30, then 30 +
  // 40 = 70, then 90. A skipped step and one not done move the progress like a done one and leave
  // the result at kDone.
  const StepResult result = RunSteps(steps, 10, 90, [&r](int p) { r.progress.push_back(p); });
  EXPECT_EQ(result.status, StepStatus::kDone);
  EXPECT_EQ(r.events, (std::vector<std::wstring>{L"do a", L"do b", L"do c"}));
  EXPECT_EQ(r.progress, (std::vector<int>{30, 70, 90}));
}

TEST(InstallSteps, AFailureUndoesItselfAndEveryEarlierStepInReverse) {
  Recorder r;
  std::vector<InstallStep> steps = {r.Step(L"a", 1, StepStatus::kDone), r.Step(L"b", 1, StepStatus::kDone),
                                    r.Step(L"c", 1, StepStatus::kFailed), r.Step(L"d", 1, StepStatus::kDone)};
  steps[1].undo = nullptr;  // a step with nothing to put back
  const StepResult result = RunSteps(steps, 0, 100, [&r](int p) { r.progress.push_back(p); });
  EXPECT_EQ(result.status, StepStatus::kFailed);
  EXPECT_EQ(result.failure.kind, FailureKind::kFileInUse);
  EXPECT_EQ(result.failure.file, L"c");
  EXPECT_EQ(r.events, (std::vector<std::wstring>{L"do a", L"do b", L"do c", L"undo c", L"undo a"}));
  // Four equal weights give 25 each; the failed third step adds no entry.
  EXPECT_EQ(r.progress, (std::vector<int>{25, 50}));
}

TEST(InstallSteps, AnActionThatThrowsFailsLikeAnyFailure) {
  Recorder r;
  std::vector<InstallStep> steps = {r.Step(L"a", 1, StepStatus::kDone)};
  // The throw comes before anything is recorded, so "do b" does not show, yet the undo of b still
  // runs ahead of that of a.
  steps.push_back({L"b", 1, []() -> StepResult { throw std::bad_alloc(); }, [&r] { r.events.push_back(L"undo b"); }});
  EXPECT_EQ(RunSteps(steps, 0, 100, [](int) {}).status, StepStatus::kFailed);
  EXPECT_EQ(r.events, (std::vector<std::wstring>{L"do a", L"undo b", L"undo a"}));
}

TEST(FailureMessages, EachReasonSaysWhy) {
  const auto chinese = [](const InstallFailure& failure) { return JoinPopupText(FailureMessage(failure), nullptr); };
  InstallFailure space{FailureKind::kNoSpace, L"", 35 * 1024 * 1024, FolderProblem::kNone};
  InstallFailure held{FailureKind::kFileInUse, L"quor_server_lib.dll", 0, FolderProblem::kNone};
  InstallFailure folder{FailureKind::kFolderUnusable, L"", 0, FolderProblem::kDevicePath};
  EXPECT_EQ(chinese(InstallFailure{}), L"安装失败，拷贝文件错误!");
  EXPECT_EQ(chinese({FailureKind::kInstallerDamaged, L"", 0, FolderProblem::kNone}), L"安装程序已损坏，请重新下载。");
  EXPECT_EQ(chinese(space), L"安装失败，磁盘空间不足，需要 35.0 MB 可用空间。");
  EXPECT_EQ(chinese(held), L"安装失败，文件 quor_server_lib.dll 正被其他程序使用，请关闭后重试。");
  EXPECT_NE(chinese(folder).find(L"\\\\?\\"), std::wstring::npos);
  EXPECT_EQ(chinese({FailureKind::kNoShortcuts, L"C:\\Menu\\澜岫穿透", 0, FolderProblem::kNone}),
            L"安装失败，无法在 C:\\Menu\\澜岫穿透 中创建快捷方式。");
  // The ull suffix keeps the shift in 64 bits: 3 << 30 is 3,221,225,472, more than a 32-bit int
  // holds.
  EXPECT_EQ(SizeText(3ull << 30), L"3.00 GB");
}

}  // namespace
