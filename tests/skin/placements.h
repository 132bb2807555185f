// Where the layouts put the controls the logic and the tests look for, in 96-DPI units.
#pragma once

#include <vector>

#include "kit/core/ui_types.h"

namespace skin_test {

struct Placement {
  const wchar_t* name;
  DuiLib::UiRect rect;
};

// The 670 x 420 main window on its installation page.
inline const std::vector<Placement>& MainWindowPlacements() {
  static const std::vector<Placement> table = {
      {L"closebtn", {627, 5, 655, 33}},
      {L"minbtn", {593, 5, 617, 33}},
      {L"tab.main", {200, 40, 670, 420}},
      {L"checkbox.install.server", {256, 130, 356, 154}},
      {L"checkbox.install.client", {256, 206, 356, 230}},
      {L"installbtn", {360, 310, 510, 354}},
      {L"checkbox.accept", {329, 362, 345, 384}},
      {L"button.user.agreement", {410, 362, 540, 384}},
      {L"btn.install.detail", {220, 400, 312, 415}},
  };
  return table;
}

// The 330 x 150 popup with its OK row.
inline const std::vector<Placement>& PopupPlacements() {
  static const std::vector<Placement> table = {
      {L"Label.WndTitle", {7, 3, 107, 32}},
      {L"btnclose", {305, 7, 324, 26}},
      {L"container.ok", {0, 107, 330, 150}},
      {L"btnok", {130, 107, 200, 134}},
  };
  return table;
}

}  // namespace skin_test
