// Keyboard focus traversal: the controls a user can reach with Tab, in layout order.
//
// A focus stop is a visible, enabled control a user can act on or read: a `Button` or `Option`, an
// `Edit`, a `RichEdit`, a `Progress`, or one link of a `Text` with html-style text (each link is a stop of its
// own). Hidden controls, controls inside hidden containers (the pages a `TabLayout` does not
// show) and disabled controls or containers are skipped. The layout order is the order of the
// layout file: a depth-first walk of the tree.
#pragma once

#include <vector>

namespace DuiLib {

class CControlUI;

struct FocusStop {
  CControlUI* control = nullptr;
  int link = -1;  // the link's index in a `Text`; -1 for the control itself

  bool operator==(const FocusStop& o) const { return control == o.control && link == o.link; }
};

// The kind of control that can be a stop (whatever its state): buttons, options, edits, rich
// edits, progress bars, and `Text` controls that have clickable links.
bool IsFocusStopKind(const CControlUI* control);
// The clickable links of a `Text` with html-style text (at most CTextUI::kMaxClickableLinks).
int ClickableLinkCount(const CControlUI* control);
// The stops of a subtree in layout order.
std::vector<FocusStop> CollectFocusStops(CControlUI* root);

}  // namespace DuiLib
