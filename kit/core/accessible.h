// What assistive technology is told about a window (the model behind MSAA, without Win32): which
// controls make up the accessible tree, their roles, names, values, states and places, the
// default action, and the stable ids the host's objects and events refer to.
//
// The tree holds the visible controls only. A `Button` is a push button, an `Option` a check box
// (a radio button when it has a `group`, or when the window was told so), a `Text` or `Label`
// with text static text (each link of an html text a link below it), an `Edit` or `RichEdit`
// editable text, a `Progress` a progress bar, and the current page of a `TabLayout` a page. Other
// containers are not in the tree: their children take their place. A plain `Control` is there
// only when the window gave it a name.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "kit/core/ui_types.h"

namespace DuiLib {

class CControlUI;
class CPaintManagerCore;

enum class AccRole {
  None, Client, PushButton, RadioButton, CheckBox, Link, StaticText, EditableText, ProgressBar,
  Page, Graphic, Dialog,
};

enum AccState : unsigned {
  kAccUnavailable = 0x01,
  kAccChecked = 0x02,
  kAccFocused = 0x04,
  kAccFocusable = 0x08,
  kAccInvisible = 0x10,
  kAccReadOnly = 0x20,
  kAccLinked = 0x40,
};

// What the host passes on to assistive technology (NotifyWinEvent on Windows).
enum class AccEvent { Focus, StateChange, ValueChange, NameChange, Show, Hide };

// One element of the tree: the window's client area (no control), a control, or one link of an
// html text (a `Text` control and the link's index).
struct AccItem {
  CControlUI* control = nullptr;
  int link = -1;

  bool IsRoot() const { return control == nullptr; }
  bool operator==(const AccItem& o) const { return control == o.control && link == o.link; }
  bool operator!=(const AccItem& o) const { return !(*this == o); }
};

// English names of the roles, as Windows' GetRoleText gives them ("push button", ...).
const wchar_t* AccRoleName(AccRole role);

// The text as a reader should hear it: html-style markup removed when `html`, line breaks as
// blanks, blanks at both ends dropped.
std::wstring AccPlainText(const std::wstring& text, bool html);

// Whether the item still belongs to the window's attached tree.
bool AccIsAlive(const CPaintManagerCore& pm, const AccItem& item);
std::vector<AccItem> AccChildren(const CPaintManagerCore& pm, const AccItem& item);
// The root's parent is the root itself.
AccItem AccParent(const CPaintManagerCore& pm, const AccItem& item);
AccRole AccRoleOf(const CPaintManagerCore& pm, const AccItem& item);
// The text without markup, else the tooltip, else the name the window was given; the root is
// named by the window's title, else by the first static text of the caption band.
std::wstring AccNameOf(const CPaintManagerCore& pm, const AccItem& item);
// An edit's text; a progress bar's position in percent ("70%").
std::wstring AccValueOf(const CPaintManagerCore& pm, const AccItem& item);
unsigned AccStateOf(const CPaintManagerCore& pm, const AccItem& item);
// In client coordinates, device pixels.
UiRect AccRectOf(const CPaintManagerCore& pm, const AccItem& item);
// "click" for buttons, options and links; empty for everything else.
std::wstring AccDefaultActionOf(const CPaintManagerCore& pm, const AccItem& item);
// What a click does: the control takes the focus and is activated ("click"; "link" for a link).
// False when the item has no default action or is hidden or disabled.
bool AccDoDefaultAction(CPaintManagerCore& pm, const AccItem& item);
// Gives the item the keyboard focus; false when it cannot take it.
bool AccTakeFocus(CPaintManagerCore& pm, const AccItem& item);
// The innermost item at a client point; the root when no control of the tree is there.
AccItem AccHitTest(const CPaintManagerCore& pm, UiPoint pt);
// The item that has the keyboard focus; false when none does.
bool AccFocusedItem(const CPaintManagerCore& pm, AccItem* out);
// Shown on screen: the control and all of its ancestors are visible.
bool AccIsShown(const CControlUI* control);

// Stable ids for the items of one window: negative numbers, never used twice, so that an id held
// by a reader after its control is gone finds nothing. Safe to use from any thread.
class CAccessibleIds {
 public:
  long IdOf(const AccItem& item);  // assigns one at the first call
  bool Find(long id, AccItem* out) const;
  void Forget(const CControlUI* control);  // every item of the control
  void Clear();

 private:
  mutable std::mutex lock_;
  std::map<std::pair<const CControlUI*, int>, long> ids_;
  std::map<long, AccItem> items_;
  long next_ = -1;
};

// What the layout cannot say, given by the window: names for controls without text or tooltip,
// and roles (the options that act as one radio group although they have no `group`). By control
// name.
struct AccHints {
  std::map<std::wstring, std::wstring> names;
  std::map<std::wstring, AccRole> roles;
  AccRole windowRole = AccRole::Client;  // the root's: a message box is a dialog
};

}  // namespace DuiLib
