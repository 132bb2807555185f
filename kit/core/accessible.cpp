// The accessible tree of a window: which controls are in it and what they say about themselves.
#include "kit/core/accessible.h"

#include <algorithm>
#include <climits>

#include "base/decimal.h"
#include "kit/core/container.h"
#include "kit/core/controls.h"
#include "kit/core/focus_nav.h"
#include "kit/core/html_text.h"
#include "kit/core/paint_manager.h"

namespace DuiLib {

namespace {

// A page is a container placed directly in a tab layout. The root control has no parent;
// dynamic_cast of null yields null, so it is never a page.
bool IsPage(const CControlUI* control) {
  return dynamic_cast<const CContainerUI*>(control) && dynamic_cast<const CTabLayoutUI*>(control->GetParent());
}

// Returns a pointer into the hint table, so it is meant for immediate use: a later
// SetAccessibleName for the same control changes the string behind it. Controls without a name are
// never looked up, so a hint stored under an empty name cannot match them all.
const std::wstring* HintedName(const CPaintManagerCore& pm, const CControlUI* control) {
  if (control->GetName().empty()) return nullptr;
  const auto& names = pm.GetAccessibleHints().names;
  auto it = names.find(control->GetName());
  return it == names.end() ? nullptr : &it->second;
}

bool IsHtml(const CControlUI* control) {
  const auto* label = dynamic_cast<const CLabelUI*>(control);
  return label && label->IsShowHtml();
}

// The role of a control by its kind alone (links are asked about separately).
AccRole ControlRole(const CPaintManagerCore& pm, const CControlUI* control) {
  // A role given by the window beats the kind of the control. A hint of None takes the control out
  // of the tree, and Lift then puts its visible children in its place.
  if (!control->GetName().empty()) {
    const auto& roles = pm.GetAccessibleHints().roles;
    auto it = roles.find(control->GetName());
    if (it != roles.end()) return it->second;
  }
  // Options must be tested before buttons: AccDefaultActionOf reaches options through the
  // CButtonUI cast too, so with the order reversed an option would be reported as a push button.
  if (auto* option = dynamic_cast<const COptionUI*>(control)) {
    return option->GetGroup().empty() ? AccRole::CheckBox : AccRole::RadioButton;
  }
  if (dynamic_cast<const CButtonUI*>(control)) return AccRole::PushButton;
  if (dynamic_cast<const CEditUI*>(control) || dynamic_cast<const CRichEditUI*>(control)) {
    return AccRole::EditableText;
  }
  if (dynamic_cast<const CProgressUI*>(control)) return AccRole::ProgressBar;
  if (dynamic_cast<const CLabelUI*>(control)) {
    // A label earns its place by having something to read: words, a clickable link or a name from
    // the window. One that holds only blanks counts as empty, because AccPlainText trims them.
    const bool says = !AccPlainText(control->GetText(), IsHtml(control)).empty() ||
                      ClickableLinkCount(control) > 0 || HintedName(pm, control);
    return says ? AccRole::StaticText : AccRole::None;
  }
  // Has to precede the container test, since a page is itself a container and would otherwise be
  // dropped.
  if (IsPage(control)) return AccRole::Page;
  if (dynamic_cast<const CContainerUI*>(control) || dynamic_cast<const CScrollBarUI*>(control)) {
    return AccRole::None;
  }
  return HintedName(pm, control) ? AccRole::Graphic : AccRole::None;
}

// The visible children of a container, with the containers that are not in the tree replaced
// by their own children.
void Lift(const CPaintManagerCore& pm, CControlUI* control, std::vector<AccItem>& out) {
  auto* container = dynamic_cast<CContainerUI*>(control);
  if (!container) return;
  for (int i = 0; i < container->GetCount(); ++i) {
    CControlUI* child = container->GetItemAt(i);
    // Skips the whole subtree, including descendants whose own flag still says visible.
    if (!child->IsVisible()) continue;
    // The descent stops at a control that has a role; what lies below it is asked for through
    // AccChildren of that item.
    if (ControlRole(pm, child) != AccRole::None) {
      out.push_back({child, -1});
    } else {
      // The order of the layout is kept. A container with button A and a roleless layout holding
      // text B and button C gives A, B, C.
      Lift(pm, child, out);
    }
  }
}

// A control is usable only when no ancestor is disabled. Null counts as enabled.
bool IsEnabledChain(const CControlUI* control) {
  for (; control; control = control->GetParent()) {
    if (!control->IsEnabled()) return false;
  }
  return true;
}

// One link can be spread over several text runs, so all runs with its index are joined. The markup
// is already gone at that point, hence the plain mode: parsing again could take literal characters
// of the text for markup.
std::wstring LinkText(const CControlUI* text, int link) {
  std::wstring out;
  for (const HtmlRun& run : ParseHtmlText(text->GetText())) {
    if (run.kind == HtmlRun::kText && run.linkIndex == link) out += run.text;
  }
  return AccPlainText(out, false);
}

// Works in long long because the range and the product with 100 can exceed int. The value is
// clamped to the range and the division drops the fraction: 2 in 0..3 gives 200 / 3, "66%". With
// both limits at 5 the range becomes 5..6, so a value of 5 gives "0%" and 9 gives "100%".
std::wstring Percent(const CProgressUI* progress) {
  long long lo = progress->GetMinValue(), hi = progress->GetMaxValue();
  if (lo >= hi) hi = lo + 1;  // as the bar is painted
  const long long value = std::max(lo, std::min<long long>(progress->GetValue(), hi));
  return DecimalText((value - lo) * 100 / (hi - lo)) + L"%";
}

}  // namespace

// None, or a value outside the enumeration, ends at the empty string, so the result is never null.
const wchar_t* AccRoleName(AccRole role) {
  switch (role) {
    case AccRole::Client: return L"client";
    case AccRole::PushButton: return L"push button";
    case AccRole::RadioButton: return L"radio button";
    case AccRole::CheckBox: return L"check box";
    case AccRole::Link: return L"link";
    case AccRole::StaticText: return L"static text";
    case AccRole::EditableText: return L"editable text";
    case AccRole::ProgressBar: return L"progress bar";
    case AccRole::Page: return L"page";
    case AccRole::Graphic: return L"graphic";
    case AccRole::Dialog: return L"dialog";
    case AccRole::None: break;
  }
  return L"";
}

std::wstring AccPlainText(const std::wstring& text, bool html) {
  std::wstring out;
  if (html) {
    for (const HtmlRun& run : ParseHtmlText(text)) {
      if (run.kind == HtmlRun::kText) {
        // A break becomes a blank so that the words on both sides of it do not run together.
        out += run.text;
      } else if (run.kind == HtmlRun::kLineBreak || run.kind == HtmlRun::kParagraph) {
        out += L' ';
      }
    }
  } else {
    out = text;
  }
  // Done before the trimming, so that line breaks and tabs at the ends are dropped as well. Blanks
  // inside the text are not merged: "\r\n" between two words leaves two.
  for (wchar_t& c : out) {
    if (c == L'\r' || c == L'\n' || c == L'\t') c = L' ';
  }
  const size_t first = out.find_first_not_of(L' ');
  // Nothing but blanks. Without this return, substr would be called with npos and throw.
  if (first == std::wstring::npos) return std::wstring();
  return out.substr(first, out.find_last_not_of(L' ') - first + 1);
}

// Null counts as shown. RaiseAccessibleEvent relies on this when a control without a parent is
// hidden.
bool AccIsShown(const CControlUI* control) {
  for (; control; control = control->GetParent()) {
    if (!control->IsVisible()) return false;
  }
  return true;
}

bool AccIsAlive(const CPaintManagerCore& pm, const AccItem& item) {
  if (item.IsRoot()) return true;
  // The membership test comes before the link count, which works on the control itself and so
  // needs one that is still in the tree.
  if (!pm.IsInAttachedTree(item.control)) return false;
  // A link can die while its text lives on: once a text with three links is changed to have one,
  // the items for links 1 and 2 are no longer alive.
  return item.link < 0 || item.link < ClickableLinkCount(item.control);
}

std::vector<AccItem> AccChildren(const CPaintManagerCore& pm, const AccItem& item) {
  std::vector<AccItem> out;
  if (item.IsRoot()) {
    CControlUI* root = pm.GetRoot();
    if (!root || !root->IsVisible()) return out;
    // A root control with a role of its own is the window's only child; otherwise its contents
    // take its place, as for any other container without a role.
    if (ControlRole(pm, root) != AccRole::None) {
      out.push_back({root, -1});
    } else {
      Lift(pm, root, out);
    }
    return out;
  }
  // Links are leaves. A link item carries the same control as its text, so without this return it
  // would list the text's links again and a walk of the tree would never end.
  if (item.link >= 0) return out;
  const int links = ClickableLinkCount(item.control);
  for (int i = 0; i < links; ++i) out.push_back({item.control, i});
  if (ControlRole(pm, item.control) == AccRole::Page) Lift(pm, item.control, out);
  return out;
}

// The counterpart of AccChildren: climbs over the ancestors that Lift left out, up to the nearest
// one with a role. The two must agree on who is in the tree. Since the window item is its own
// parent, a loop that climbs has to end on IsRoot.
AccItem AccParent(const CPaintManagerCore& pm, const AccItem& item) {
  if (item.IsRoot()) return item;
  if (item.link >= 0) return {item.control, -1};
  if (item.control == pm.GetRoot()) return AccItem{};
  for (CControlUI* p = item.control->GetParent(); p; p = p->GetParent()) {
    // The climb ends at the manager's root control, which stands for itself if it has a role and
    // for the window item if not.
    if (p == pm.GetRoot()) return ControlRole(pm, p) != AccRole::None ? AccItem{p, -1} : AccItem{};
    if (ControlRole(pm, p) != AccRole::None) return {p, -1};
  }
  return AccItem{};
}

AccRole AccRoleOf(const CPaintManagerCore& pm, const AccItem& item) {
  if (item.IsRoot()) return pm.GetAccessibleHints().windowRole;
  if (item.link >= 0) return AccRole::Link;
  return ControlRole(pm, item.control);
}

std::wstring AccNameOf(const CPaintManagerCore& pm, const AccItem& item) {
  if (item.IsRoot()) {
    std::wstring title = pm.GetWindowTitle();
    if (!title.empty()) return title;
    // A window without a title (the popup) is named by the label of its caption band.
    const UiRect caption = pm.GetCaptionRect();
    // The caption's right value is a distance from the right edge of the window: 100 in a client
    // area 800 wide puts the end of the band at 700.
    const long long right = static_cast<long long>(pm.GetClientSize().cx) - caption.right;  // any margins
    const UiRect band{caption.left, caption.top, static_cast<int>(std::clamp<long long>(right, INT_MIN, INT_MAX)),
                      caption.bottom};
    // Searches the tree level by level, with the vector as a queue that grows during the loop;
    // hence the index instead of iterators.
    std::vector<AccItem> pending = AccChildren(pm, item);
    for (size_t i = 0; i < pending.size(); ++i) {
      const AccItem& child = pending[i];
      const UiRect r = AccRectOf(pm, child);
      // Only the vertical position is compared with the band. In a band from 0 to 32 a label at
      // 6..26 matches and one at 20..40 does not. An empty band matches nothing.
      if (AccRoleOf(pm, child) == AccRole::StaticText && !band.IsEmpty() && r.top >= band.top &&
          r.bottom <= band.bottom) {
        return AccNameOf(pm, child);
      }
      // Adding to the vector may move its elements and leave `child` dangling. AccChildren is
      // evaluated once before the first addition, and `child` must not be used after it.
      for (const AccItem& grandChild : AccChildren(pm, child)) pending.push_back(grandChild);
    }
    return std::wstring();
  }
  if (item.link >= 0) return LinkText(item.control, item.link);
  const CControlUI* c = item.control;
  const AccRole role = ControlRole(pm, c);
  // The content of an edit or progress bar is its value, so the name comes from the tooltip or the
  // window's hint.
  if (role != AccRole::EditableText && role != AccRole::ProgressBar) {
    std::wstring text = AccPlainText(c->GetText(), IsHtml(c));
    if (!text.empty()) return text;
  }
  if (!c->GetToolTip().empty()) return AccPlainText(c->GetToolTip(), false);
  if (const std::wstring* hinted = HintedName(pm, c)) return *hinted;
  return std::wstring();
}

std::wstring AccValueOf(const CPaintManagerCore& pm, const AccItem& item) {
  if (item.IsRoot() || item.link >= 0) return std::wstring();
  // Goes by the class and not the role, so a progress bar given another role by the window still
  // reports its percentage.
  if (auto* progress = dynamic_cast<const CProgressUI*>(item.control)) return Percent(progress);
  if (ControlRole(pm, item.control) == AccRole::EditableText) return item.control->GetText();
  return std::wstring();
}

unsigned AccStateOf(const CPaintManagerCore& pm, const AccItem& item) {
  if (item.IsRoot()) return kAccFocusable;
  unsigned state = 0;
  const CControlUI* c = item.control;
  const AccRole role = AccRoleOf(pm, item);
  const bool enabled = IsEnabledChain(c);
  if (!enabled) state |= kAccUnavailable;
  // A visible control without any area, or a link without rectangles, is also reported as
  // invisible.
  if (!AccIsShown(c) || AccRectOf(pm, item).IsEmpty()) state |= kAccInvisible;
  if (auto* option = dynamic_cast<const COptionUI*>(c)) {
    if (option->IsSelected()) state |= kAccChecked;
  }
  // In a text with links the links are the focus stops and not the text, which matches
  // AccTakeFocus sending the focus on to the first link.
  const bool stop = item.link >= 0 || (IsFocusStopKind(c) && ClickableLinkCount(c) == 0);
  if (stop && enabled) state |= kAccFocusable;
  AccItem focused;
  // Control and link must both match: with the focus on link 1 only that link is focused, not its
  // text or its other links.
  if (AccFocusedItem(pm, &focused) && focused == item) state |= kAccFocused;
  if (item.link >= 0) state |= kAccLinked;
  if (role == AccRole::StaticText || role == AccRole::ProgressBar) state |= kAccReadOnly;
  if (auto* rich = dynamic_cast<const CRichEditUI*>(c)) {
    if (rich->IsReadOnly()) state |= kAccReadOnly;
  }
  return state;
}

UiRect AccRectOf(const CPaintManagerCore& pm, const AccItem& item) {
  if (item.IsRoot()) return {0, 0, pm.GetClientSize().cx, pm.GetClientSize().cy};
  if (item.link >= 0) {
    UiRect r;
    if (auto* text = dynamic_cast<const CTextUI*>(item.control)) {
      // A link that wraps has one rectangle per part, and this returns their bounds:
      // {200,0,300,20} and {0,20,50,40} give {0,0,300,40}. That covers area outside the link, so
      // AccHitTest tests the parts one by one.
      for (const UiRect& part : text->GetLinkRects(item.link)) r = r.Union(part);
    }
    return r;
  }
  return item.control->GetDevicePos();
}

std::wstring AccDefaultActionOf(const CPaintManagerCore&, const AccItem& item) {
  if (item.IsRoot()) return std::wstring();
  if (item.link >= 0 || dynamic_cast<const CButtonUI*>(item.control)) return L"click";
  return std::wstring();
}

bool AccDoDefaultAction(CPaintManagerCore& pm, const AccItem& item) {
  // Also turns away the window item, so the control is not null from here on.
  if (AccDefaultActionOf(pm, item).empty()) return false;
  CControlUI* c = item.control;
  if (!AccIsShown(c) || !IsEnabledChain(c)) return false;
  pm.NoteInput(false);
  // As a press: the focus first, then the action, unless a focus listener removed the control.
  const long id = pm.AccessibleIds().IdOf(item);
  pm.SetFocusStop(c, item.link);
  AccItem still;
  if (!pm.AccessibleIds().Find(id, &still)) return true;
  if (item.link >= 0) {
    pm.SendNotify(c, L"link", static_cast<uintptr_t>(item.link));
  } else if (auto* button = dynamic_cast<CButtonUI*>(c)) {
    // A handler may delete the control, so nothing may touch it after this call or the
    // notification above.
    button->Activate();
  }
  return true;
}

bool AccTakeFocus(CPaintManagerCore& pm, const AccItem& item) {
  if (item.IsRoot() || !AccIsShown(item.control) || !IsEnabledChain(item.control)) return false;
  if (!IsFocusStopKind(item.control)) return false;
  int link = item.link;
  // The text itself is no stop when it has links; its first link stands in for it.
  if (link < 0 && ClickableLinkCount(item.control) > 0) link = 0;
  pm.NoteInput(false);
  pm.SetFocusStop(item.control, link);
  return true;
}

AccItem AccHitTest(const CPaintManagerCore& pm, UiPoint pt) {
  CControlUI* c = pm.FindControl(pt);
  if (auto* text = dynamic_cast<CTextUI*>(c)) {
    const int links = ClickableLinkCount(text);
    for (int i = 0; i < links; ++i) {
      for (const UiRect& r : text->GetLinkRects(i)) {
        if (r.Contains(pt)) return {text, i};
      }
    }
  }
  // Climbs from the innermost control to the first one with a role. When nothing was hit, `c` is
  // null, the loop does not run and the window item is returned.
  for (; c; c = c->GetParent()) {
    if (ControlRole(pm, c) != AccRole::None) return {c, -1};
  }
  return AccItem{};
}

bool AccFocusedItem(const CPaintManagerCore& pm, AccItem* out) {
  CControlUI* f = pm.GetFocus();
  if (!f || !pm.IsInAttachedTree(f)) return false;
  AccItem item{f, pm.GetFocusLink()};
  // The focus can sit on a control that is not in the tree; then no item is reported and `out`
  // keeps its value. A focused link counts whatever the role of its text.
  if (item.link < 0 && ControlRole(pm, f) == AccRole::None) return false;
  *out = item;
  return true;
}

// ---------------------------------------------------------------------------------------------

long CAccessibleIds::IdOf(const AccItem& item) {
  std::lock_guard<std::mutex> lock(lock_);
  auto key = std::make_pair(static_cast<const CControlUI*>(item.control), item.link);
  auto it = ids_.find(key);
  if (it != ids_.end()) return it->second;
  // Ids run -1, -2, -3 and so on. Both maps are filled under the same lock, so each stays the
  // inverse of the other.
  const long id = next_--;
  ids_.emplace(key, id);
  items_.emplace(id, item);
  return id;
}

// The lock covers the lookup only. The item handed out holds a plain pointer, and keeping that
// control alive while it is used is up to the caller.
bool CAccessibleIds::Find(long id, AccItem* out) const {
  std::lock_guard<std::mutex> lock(lock_);
  auto it = items_.find(id);
  if (it == items_.end()) return false;
  *out = it->second;
  return true;
}

void CAccessibleIds::Forget(const CControlUI* control) {
  std::lock_guard<std::mutex> lock(lock_);
  // Keys sort by control and then by link, and -1 is the lowest link, so the entries of a control
  // form one block: (c,-1), (c,0), (c,1). The id must be removed from items_ first, while the
  // iterator still gives it.
  for (auto it = ids_.lower_bound({control, -1}); it != ids_.end() && it->first.first == control;) {
    items_.erase(it->second);
    it = ids_.erase(it);
  }
}

// The counter is not reset, so ids handed out earlier find nothing even after new ones are
// assigned.
void CAccessibleIds::Clear() {
  std::lock_guard<std::mutex> lock(lock_);
  ids_.clear();
  items_.clear();
}

// ---------------------------------------------------------------------------------------------
// The manager's side

void CPaintManagerCore::SetAccessibleName(const std::wstring& controlName, const std::wstring& name) {
  // Stored by name, so it can be set before the control exists; a second call for the name
  // replaces the first.
  accHints_.names[controlName] = name;
}

void CPaintManagerCore::SetAccessibleRole(const std::wstring& controlName, AccRole role) {
  accHints_.roles[controlName] = role;
}

void CPaintManagerCore::SetAccessibleWindowRole(AccRole role) { accHints_.windowRole = role; }

void CPaintManagerCore::RaiseAccessibleEvent(AccEvent event, CControlUI* control, int link) {
  // Controls outside the window's tree, such as those still being built, raise nothing.
  if (!control || !root_ || !IsInTree(control)) return;
  // A hidden control is announced while its parent is on screen; everything else only while
  // the control itself is.
  const bool shown = event == AccEvent::Hide ? AccIsShown(control->GetParent()) : AccIsShown(control);
  if (!shown) return;
  const AccRole role = link >= 0 ? AccRole::Link : ControlRole(*this, control);
  if (role == AccRole::None) return;
  // For an edit the text is its value, so a change of text is announced as one.
  if (event == AccEvent::NameChange && role == AccRole::EditableText) event = AccEvent::ValueChange;
  OnAccessibleEvent(event, accIds_.IdOf({control, link}));
}

}  // namespace DuiLib
