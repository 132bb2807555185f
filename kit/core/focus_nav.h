// Keyboard focus traversal: the controls a user can reach with Tab, in layout order.
//
// A focus stop is a visible, enabled control a user can act on or read: a `Button` or `Option`, an
// `Edit`, a `RichEdit`, a `Progress`, or one link of a `Text` with html-style text (each link is a stop of its
// own). Hidden controls, controls inside hidden containers (the pages a `TabLayout` does not
// show) and disabled controls or containers are skipped. The layout order is the order of the
// layout file: a depth-first walk of the tree.
#pragma once

#include <vector>

#include "kit/core/ui_types.h"

namespace DuiLib {

class CCanvas;
class CControlUI;
class CPaintManagerCore;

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

// A window's keyboard navigation, owned by its paint manager: Tab and Shift+Tab, arrows in a
// radio group, Enter on a link, the focus on a new page and at the first paint, and the focus
// cue, which is drawn once the keyboard has been used in the window (or was the last input of the
// process when the tree was attached).
class CFocusNavigator {
 public:
  explicit CFocusNavigator(CPaintManagerCore& manager);
  CFocusNavigator(const CFocusNavigator&) = delete;
  CFocusNavigator& operator=(const CFocusNavigator&) = delete;

  bool AreCuesShown() const { return cuesShown_; }
  // The focused link of a focused `Text`, or -1.
  int Link() const { return link_; }
  // The last input came from the pointer (a press) or not (a key, an assistive action).
  void NoteInput(bool pointer);
  void OnTreeAttached();
  // Tab, Enter on a link and the arrows; false for every other key.
  bool OnNavigationKey(int key, bool ctrl, bool shift);
  // Moves the focus to a stop (a link of a Text, or a control).
  void SetFocusStop(CControlUI* control, int link);
  // A TabLayout showed a new page: unless the mouse was the last input, the page's first stop
  // takes the focus.
  void OnPageSelected(CControlUI* page);
  // The first stop outside the caption band, at "windowinit".
  void FocusFirstStop();
  // The manager's focus is about to change, and has changed: the cue follows, the host hears of it.
  void FocusChanging();
  void FocusMoved();
  void PaintCue(CCanvas& canvas, const UiRect& area);

 private:
  bool MoveInRadioGroup(bool forward);
  void InvalidateCue();

  CPaintManagerCore& pm_;
  int link_ = -1, nextLink_ = -1;
  bool cuesShown_ = false, lastInputMouse_ = false;
  std::vector<UiRect> paintedCue_;  // where the cue was drawn last
};

}  // namespace DuiLib
