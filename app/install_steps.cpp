/*
 * Runs a table of install steps in one loop: log the name, call the action, log the result, then
 * either move the progress on or unwind. An exception from an action becomes a kFailed result, so
 * both kinds of failure go through UndoThrough and back to the caller. A skipped or not-done step
 * counts as progress like a done one and shows only in the log.
 */
#include "app/install_steps.h"

#include "app/install_log.h"

namespace {

const wchar_t* StatusText(StepStatus status) {
  switch (status) {
    case StepStatus::kDone: return L"done";
    case StepStatus::kSkipped: return L"skipped";
    case StepStatus::kNotDone: return L"not done (the installation goes on)";
    case StepStatus::kFailed: return L"FAILED";
  }
  return L"?";
}

void UndoThrough(const std::vector<InstallStep>& steps, size_t last) {
  // Tests before it decrements, so the unsigned index visits `last` down to 0 and stops without
  // wrapping.
  for (size_t i = last + 1; i-- > 0;) {
    if (!steps[i].undo) continue;
    LogLine(L"undo: " + steps[i].name);
    try {
      steps[i].undo();
    } catch (...) {
      LogLine(L"undo " + steps[i].name + L": stopped on an error");  // the undos before it still run
    }
  }
}

}  // namespace

StepResult RunSteps(const std::vector<InstallStep>& steps, int from, int to,
                    const std::function<void(int)>& progress) {
  int total = 0;
  for (const InstallStep& step : steps) total += step.weight;
  int done = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    const InstallStep& step = steps[i];
    LogLine(L"step: " + step.name);
    StepResult result;
    try {
      result = step.action();
    } catch (...) {
      result = StepResult::Failed(L"stopped on an error", InstallFailure{});
    }
    LogLine(L"step " + step.name + L": " + StatusText(result.status) +
            (result.detail.empty() ? L"" : L" (" + result.detail + L")"));
    if (result.status == StepStatus::kFailed) {
      LogLine(FailureLogText(result.failure));
      UndoThrough(steps, i);
      return result;
    }
    done += step.weight;
    // Multiplies before dividing, or integer division would give 0 until the last step. From 10 to
    // 90 with weights 1 and 3: 10 + 80 * 1 / 4 = 30, then 90. A total of 0 would divide by zero.
    if (total > 0) progress(from + (to - from) * done / total);
  }
  return StepResult::Done();
}
