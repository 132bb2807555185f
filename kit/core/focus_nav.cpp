// Keyboard focus: the stops in layout order, Tab and Shift+Tab, arrows in a radio group, Enter on
// a link, the focus on a new page and at the first paint, and the focus cue.
#include "kit/core/focus_nav.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <map>
#include <utility>

#include "kit/core/canvas.h"
#include "kit/core/container.h"
#include "kit/core/controls.h"
#include "kit/core/html_text.h"
#include "kit/core/paint_manager.h"

namespace DuiLib {

namespace {

constexpr int kKeyTab = 0x09;
constexpr int kKeyLeft = 0x25;
constexpr int kKeyRight = 0x27;
// The cue: a two-pixel frame with a one-pixel gap around the control (96-DPI units), in the
// window's text colour, which the layout makes readable on its backgrounds.
constexpr int kCueOutset = 3;
constexpr int kCueWidth = 2;

// Whether the last input of the process was a key: a window attached afterwards (a popup opened
// by a keyboard user) shows its cue at once, as Windows dialogs do.
std::atomic<bool> g_lastInputKeyboard{false};

void Collect(CControlUI* control, std::vector<FocusStop>& out) {
  if (!control->IsVisible() || !control->IsEnabled()) return;
  if (IsFocusStopKind(control)) {
    if (dynamic_cast<CTextUI*>(control)) {
      const int links = ClickableLinkCount(control);
      for (int i = 0; i < links; ++i) out.push_back({control, i});
    } else {
      out.push_back({control, -1});
    }
    return;
  }
  if (auto* container = dynamic_cast<CContainerUI*>(control)) {
    for (int i = 0; i < container->GetCount(); ++i) Collect(container->GetItemAt(i), out);
  }
}

// Every control of the tree (shown or not) numbered in layout order.
void Number(CControlUI* control, std::map<const CControlUI*, int>& order) {
  order.emplace(control, static_cast<int>(order.size()));
  if (auto* container = dynamic_cast<CContainerUI*>(control)) {
    for (int i = 0; i < container->GetCount(); ++i) Number(container->GetItemAt(i), order);
  }
}

// The stop after (or before) the focus in layout order, wrapping around; a focus that is no stop
// (a page, a Text clicked outside its links) goes on from its place in the tree.
const FocusStop* NextStop(const std::vector<FocusStop>& stops, CControlUI* root, const CControlUI* focus,
                          int focusLink, bool forward) {
  if (stops.empty()) return nullptr;
  std::map<const CControlUI*, int> order;
  Number(root, order);
  auto it = order.find(focus);
  if (it == order.end()) return forward ? &stops.front() : &stops.back();
  // By layout order, then link: a Text itself comes before its links.
  auto positionOf = [&](const FocusStop& s) { return std::make_pair(order[s.control], s.link); };
  const auto here = std::make_pair(it->second, focusLink);
  if (forward) {
    for (const FocusStop& s : stops) {
      if (positionOf(s) > here) return &s;
    }
    return &stops.front();
  }
  for (auto s = stops.rbegin(); s != stops.rend(); ++s) {
    if (positionOf(*s) < here) return &*s;
  }
  return &stops.back();
}

UiRect Outset(const UiRect& r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

bool IsRadio(const CPaintManagerCore& pm, CControlUI* control) {
  return dynamic_cast<COptionUI*>(control) && AccRoleOf(pm, {control, -1}) == AccRole::RadioButton;
}

}  // namespace

bool IsFocusStopKind(const CControlUI* control) {
  if (dynamic_cast<const CButtonUI*>(control) || dynamic_cast<const CEditUI*>(control) ||
      dynamic_cast<const CRichEditUI*>(control) || dynamic_cast<const CProgressUI*>(control)) {
    return true;
  }
  return ClickableLinkCount(control) > 0;
}

int ClickableLinkCount(const CControlUI* control) {
  const auto* text = dynamic_cast<const CTextUI*>(control);
  if (!text || !text->IsShowHtml() || text->GetText().empty()) return 0;
  int count = 0;
  for (const HtmlRun& run : ParseHtmlText(text->GetText())) {
    if (run.kind == HtmlRun::kText && !run.text.empty()) count = std::max(count, run.linkIndex + 1);
  }
  return std::min(count, CTextUI::kMaxClickableLinks);
}

std::vector<FocusStop> CollectFocusStops(CControlUI* root) {
  std::vector<FocusStop> stops;
  if (root) Collect(root, stops);
  return stops;
}

// ---------------------------------------------------------------------------------------------
// CFocusNavigator

CFocusNavigator::CFocusNavigator(CPaintManagerCore& manager) : pm_(manager) {}

void CFocusNavigator::NoteInput(bool pointer) {
  lastInputMouse_ = pointer;
  g_lastInputKeyboard = !pointer;
}

void CFocusNavigator::OnTreeAttached() {
  link_ = nextLink_ = -1;
  if (g_lastInputKeyboard) cuesShown_ = true;
}

bool CFocusNavigator::OnNavigationKey(int key, bool ctrl, bool shift) {
  NoteInput(false);
  if (!cuesShown_) {
    cuesShown_ = true;
    InvalidateCue();
  }
  if (!pm_.GetRoot()) return false;
  if (key == kKeyTab && !ctrl) {
    const std::vector<FocusStop> stops = CollectFocusStops(pm_.GetRoot());
    if (const FocusStop* next = NextStop(stops, pm_.GetRoot(), pm_.GetFocus(), link_, !shift)) {
      SetFocusStop(next->control, next->link);
    }
    return true;
  }
  if (key == kKeyReturn && link_ >= 0 && dynamic_cast<CTextUI*>(pm_.GetFocus())) {
    CControlUI* text = pm_.GetFocus();
    if (text->IsEnabled() && AccIsShown(text)) pm_.SendNotify(text, L"link", static_cast<uintptr_t>(link_));
    return true;
  }
  if (!ctrl && key >= kKeyLeft && key <= kKeyDown) {
    return MoveInRadioGroup(key == kKeyRight || key == kKeyDown);
  }
  return false;
}

bool CFocusNavigator::MoveInRadioGroup(bool forward) {
  if (!IsRadio(pm_, pm_.GetFocus())) return false;
  const std::vector<FocusStop> stops = CollectFocusStops(pm_.GetRoot());
  auto here = std::find(stops.begin(), stops.end(), FocusStop{pm_.GetFocus(), -1});
  if (here == stops.end()) return true;
  // The group: the radio buttons next to each other in the tab order (of one `group`, if any).
  const std::wstring& group = static_cast<COptionUI*>(pm_.GetFocus())->GetGroup();
  auto member = [&](const FocusStop& s) {
    return IsRadio(pm_, s.control) && static_cast<COptionUI*>(s.control)->GetGroup() == group;
  };
  auto first = here, last = here;
  while (first != stops.begin() && member(*(first - 1))) --first;
  while (last + 1 != stops.end() && member(*(last + 1))) ++last;
  if (first == last) return true;
  auto target = forward ? (here == last ? first : here + 1) : (here == first ? last : here - 1);
  auto* option = static_cast<COptionUI*>(target->control);
  const long id = pm_.AccessibleIds().IdOf({option, -1});
  SetFocusStop(option, -1);
  // A listener may have moved the focus on, or removed the option.
  AccItem alive;
  if (!pm_.AccessibleIds().Find(id, &alive) || pm_.GetFocus() != option) return true;
  if (!option->IsSelected()) option->Activate();
  return true;
}

void CFocusNavigator::SetFocusStop(CControlUI* control, int link) {
  if (control && control == pm_.GetFocus()) {
    if (link == link_) return;
    InvalidateCue();
    link_ = link;
    FocusMoved();
    return;
  }
  nextLink_ = link;
  // Focus listeners may end the window.
  const CWeakRef<CPaintManagerCore> self(&pm_);
  pm_.SetFocus(control);
  if (self) nextLink_ = -1;
}

void CFocusNavigator::OnPageSelected(CControlUI* page) {
  // Mouse users, and pages selected while building, keep the kit's old way: the page itself.
  if (lastInputMouse_ || !pm_.IsInAttachedTree(page)) {
    pm_.SetFocus(page);
    return;
  }
  const std::vector<FocusStop> stops = CollectFocusStops(page);
  if (stops.empty()) {
    pm_.SetFocus(page);
  } else {
    SetFocusStop(stops.front().control, stops.front().link);
  }
}

void CFocusNavigator::FocusFirstStop() {
  if (pm_.GetFocus() || !pm_.GetRoot()) return;
  // The caption band's controls (minimise, close) come first in layout order, but a window opens
  // with the focus on its content, as a dialog does.
  // A layout may give the caption any margins: the band's right edge is what an int holds.
  const UiRect caption = pm_.GetCaptionRect();
  const long long right = static_cast<long long>(pm_.GetDpiScale().Cover(pm_.GetClientSize().cx)) - caption.right;
  const UiRect band{caption.left, caption.top,
                    static_cast<int>(std::clamp<long long>(right, INT_MIN, INT_MAX)), caption.bottom};
  for (const FocusStop& stop : CollectFocusStops(pm_.GetRoot())) {
    const UiRect& r = stop.control->GetPos();
    const bool inBand = !band.IsEmpty() && r.top >= band.top && r.bottom <= band.bottom &&
                        r.left >= band.left && r.right <= band.right;
    if (inBand) continue;
    SetFocusStop(stop.control, stop.link);
    return;
  }
}

namespace {

// The rectangles of the cue for the focused stop in device pixels, before clipping; none when
// the control shows its own `focusedimage` instead.
std::vector<UiRect> CueRects(CControlUI* focus, int link) {
  std::vector<UiRect> rects;
  if (!focus || !IsFocusStopKind(focus) || !AccIsShown(focus)) return rects;
  if (auto* button = dynamic_cast<CButtonUI*>(focus)) {
    if (button->HasFocusedImage()) return rects;
  }
  if (auto* text = dynamic_cast<CTextUI*>(focus)) {
    if (link >= 0) {
      for (const UiRect& r : text->GetLinkRects(link))
        rects.push_back(Outset(r, focus->Scale().Length(kCueOutset)));
      return rects;
    }
    if (ClickableLinkCount(focus) > 0) return rects;  // focused by a click, no link chosen
  }
  if (!focus->GetPos().IsEmpty())
    rects.push_back(Outset(focus->GetDevicePos(), focus->Scale().Length(kCueOutset)));
  return rects;
}

}  // namespace

void CFocusNavigator::InvalidateCue() {
  for (const UiRect& r : paintedCue_) pm_.Invalidate(r);
  if (!cuesShown_ || !pm_.GetFocus()) return;
  if (auto* button = dynamic_cast<CButtonUI*>(pm_.GetFocus())) {
    if (button->HasFocusedImage()) button->Invalidate();
  }
  for (const UiRect& r : CueRects(pm_.GetFocus(), link_)) pm_.Invalidate(r);
}

void CFocusNavigator::FocusChanging() {
  InvalidateCue();
  link_ = std::exchange(nextLink_, -1);
}

void CFocusNavigator::FocusMoved() {
  InvalidateCue();
  if (pm_.GetFocus()) pm_.RaiseAccessibleEvent(AccEvent::Focus, pm_.GetFocus(), link_);
}

void CFocusNavigator::PaintCue(CCanvas& canvas, const UiRect& area) {
  if (!cuesShown_) return;
  std::vector<UiRect> rects = CueRects(pm_.GetFocus(), link_);
  // The focused control moved (a layout pass): the frame it left behind goes at the next paint.
  if (rects != paintedCue_) {
    for (const UiRect& r : paintedCue_) pm_.Invalidate(r);
    paintedCue_ = rects;
  }
  const uint32_t color = pm_.GetDefaultFontColor() | 0xFF000000;
  for (const UiRect& r : rects) {
    if (r.Intersect(area).IsEmpty()) continue;
    canvas.DrawFrame(r, pm_.GetDpiScale().Length(kCueWidth), color);
  }
}

}  // namespace DuiLib
