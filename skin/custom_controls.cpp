/*
 * Supplies the one custom element and fills it from its own layout.
 */
#include "skin/custom_controls.h"

#include <memory>

namespace DuiLib {

ComputerExamineUI::ComputerExamineUI() {
  CDialogBuilder builder;
  std::unique_ptr<CControlUI> content(builder.Create(kLayoutFile));
  // Released only once Add succeeds; otherwise the unique_ptr deletes the content.
  if (content && Add(content.get())) content.release();
}

CControlUI* CDialogBuilderCallbackEx::CreateControl(const std::wstring& className) {
  if (className == L"ComputerExamine") return new ComputerExamineUI;
  return nullptr;
}

}  // namespace DuiLib
