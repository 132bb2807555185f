// What the two layouts cannot tell a screen reader by themselves: names for the controls that
// show no text (their caption is part of their image, or a label beside them says it), in the
// window's language; that the two edition options act as one radio group although they have no
// `group` (which would change how the mouse works with them); and that the popup is a dialog.
#pragma once

#include "kit/core/paint_manager.h"

namespace DuiLib {

// For the window built from "install.xml".
void DescribeInstallWindow(CPaintManagerCore& pm);
// For the window built from "PopUpMsgWnd.xml".
void DescribePopupWindow(CPaintManagerCore& pm);

}  // namespace DuiLib
