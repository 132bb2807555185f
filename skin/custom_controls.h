// The custom-control factory the main window hands to the layout builder, and its one control.
#pragma once

#include <string>

#include "kit/core/builder.h"
#include "kit/core/container.h"

namespace DuiLib {

// A container whose content comes from its own layout file, "ComputerExamine.xml". It is built
// while the container is created, by a builder that has no factory, window or parent of its own;
// when the file is absent or yields nothing the container simply stays empty.
class ComputerExamineUI : public CContainerUI {
 public:
  static constexpr const wchar_t* kLayoutFile = L"ComputerExamine.xml";

  ComputerExamineUI();
};

// Knows exactly one element name, "ComputerExamine" (case-sensitive); every other name is left
// to the builder, which then skips the element.
class CDialogBuilderCallbackEx : public IDialogBuilderCallback {
 public:
  CControlUI* CreateControl(const std::wstring& className) override;
};

}  // namespace DuiLib
