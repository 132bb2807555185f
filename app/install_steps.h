#pragma once
// The installation as a table of steps. Each step has a name for the log, a weight for the
// progress bar, an action that says how it went, and an undo that puts back what the action
// changed (also after an action that failed half-way). The steps run in order; when one fails,
// the undos of that step and of every step before it run in reverse order, and the machine is as
// it was before the first step.
#include <functional>
#include <string>
#include <vector>

#include "app/install_failure.h"

enum class StepStatus {
  kDone,
  kSkipped,     // nothing to do here (logged as such)
  kNotDone,     // it failed, but the installation stands without it (logged)
  kFailed,      // it failed, and so does the installation
};

struct StepResult {
  StepStatus status = StepStatus::kDone;
  std::wstring detail;      // for the log
  InstallFailure failure;   // kFailed: why, for the popup

  static StepResult Done(std::wstring detail = {}) { return {StepStatus::kDone, std::move(detail), {}}; }
  static StepResult Skipped(std::wstring detail) { return {StepStatus::kSkipped, std::move(detail), {}}; }
  static StepResult NotDone(std::wstring detail) { return {StepStatus::kNotDone, std::move(detail), {}}; }
  static StepResult Failed(std::wstring detail, InstallFailure failure) {
    return {StepStatus::kFailed, std::move(detail), std::move(failure)};
  }
};

struct InstallStep {
  std::wstring name;
  int weight = 1;
  std::function<StepResult()> action;
  std::function<void()> undo;  // may be empty: nothing to put back
};

// Runs the steps and moves the progress from `from` to `to` by their weights, logging each
// step's result. On a failure everything is undone and the failed step's result is returned;
// otherwise a kDone result.
StepResult RunSteps(const std::vector<InstallStep>& steps, int from, int to,
                    const std::function<void(int)>& progress);
