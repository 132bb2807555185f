// Where the shipped layouts place their named controls, in the 670 x 420 main window and the
// 330 x 150 popup: one table for the kit's layout tests (the layouts as plain files) and the
// skin's geometry tests (the layouts from the packed archive).
#pragma once

#include "kit/core/ui_types.h"

namespace shipped_layouts {

struct Placement {
  const wchar_t* name;
  DuiLib::UiRect rect;
};

inline const Placement kMainWindow[] = {
    {L"closebtn", {627, 5, 655, 33}},
    {L"minbtn", {593, 5, 617, 33}},
    {L"tab.main", {200, 40, 670, 420}},
    {L"checkbox.install.server", {256, 130, 356, 154}},
    {L"checkbox.install.client", {256, 206, 356, 230}},
    {L"installbtn", {360, 310, 510, 354}},
    {L"checkbox.accept", {327, 362, 343, 384}},
    {L"button.user.agreement", {408, 362, 542, 384}},
    {L"btn.install.detail", {220, 400, 312, 415}},
};

inline const Placement kPopup[] = {
    {L"Label.WndTitle", {7, 3, 107, 32}},
    {L"btnclose", {305, 7, 324, 26}},
    {L"container.ok", {0, 107, 330, 150}},
    {L"btnok", {130, 107, 200, 134}},
};

}  // namespace shipped_layouts
