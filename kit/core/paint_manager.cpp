#include "kit/core/paint_manager.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "kit/core/canvas.h"
#include "kit/core/container.h"
#include "kit/core/resources.h"
#include "kit/core/values.h"

namespace DuiLib {

namespace {

bool Covers(const UiRect& outer, const UiRect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// A control counts as part of its own subtree. A null control or a null root gives false.
bool IsInSubtree(const CControlUI* control, const CControlUI* subtreeRoot) {
  for (const CControlUI* c = control; c; c = c->GetParent()) {
    if (c == subtreeRoot) return true;
  }
  return false;
}

uint32_t NowMs() {
  using namespace std::chrono;
  // The 32-bit count wraps after about 49.7 days, so compare timestamps by unsigned subtraction
  // rather than by size.
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

CPaintManagerCore::CPaintManagerCore() = default;

CPaintManagerCore::~CPaintManagerCore() {
  // The whole tree goes at once; there is nothing left to tidy per control.
  destroying_ = true;
  // Released here and not left to member destruction, so the other members still exist while the
  // controls go. The flag set above makes ReapControl return at once.
  root_.reset();
}

void CPaintManagerCore::AddFont(const FontSpec& f, bool isDefault) {
  fonts_.push_back(f);
  if (isDefault) SetDefaultFont(f);
}

const FontSpec& CPaintManagerCore::GetFont(int index) const {
  // Any index outside the list, -1 included, means the default font.
  if (index < 0 || index >= GetFontCount()) return defaultFont_;
  return fonts_[index];
}

void CPaintManagerCore::SetDefaultFont(const FontSpec& f) {
  defaultFont_ = f;
  RequestLayout({});
}

void CPaintManagerCore::AddDefaultAttributeList(const std::wstring& name, const std::wstring& list) {
  // The first list given for a name stays; emplace ignores later ones. AddString treats repeated
  // ids the same way.
  defaultAttributes_.emplace(name, list);
}

const std::wstring* CPaintManagerCore::GetDefaultAttributeList(const std::wstring& name) const {
  auto it = defaultAttributes_.find(name);
  return it == defaultAttributes_.end() ? nullptr : &it->second;
}

void CPaintManagerCore::AddString(const std::wstring& id, const std::wstring& text) {
  strings_.emplace(id, text);
}

const std::wstring* CPaintManagerCore::GetString(const std::wstring& id) const {
  auto it = strings_.find(id);
  return it == strings_.end() ? nullptr : &it->second;
}

// Values that lack the needed numbers leave the earlier setting unchanged, and unknown names are
// ignored.
void CPaintManagerCore::SetWindowAttribute(const std::wstring& name, const std::wstring& value) {
  int pair[2] = {};
  bool ok = false;
  if (name == L"size") {
    if (!ParseIntList(value, pair, 2)) return;
    initSize_ = {pair[0], pair[1]};
    // The window follows the size attribute only until a root is attached; afterwards just the
    // stored value changes.
    if (!root_) ResizeClient(scale_.Size(initSize_));
  } else if (name == L"caption") {
    UiRect r = ParseRect(value, &ok);
    if (ok) caption_ = r;
  } else if (name == L"sizebox") {
    UiRect r = ParseRect(value, &ok);
    if (ok) sizeBox_ = r;
  } else if (name == L"roundcorner") {
    if (ParseIntList(value, pair, 2)) roundCorner_ = {pair[0], pair[1]};
  } else if (name == L"mininfo") {
    if (ParseIntList(value, pair, 2)) minInfo_ = {pair[0], pair[1]};
  } else if (name == L"maxinfo") {
    if (ParseIntList(value, pair, 2)) maxInfo_ = {pair[0], pair[1]};
  } else if (name == L"bktrans") {
    layered_ = ParseBool(value);
  } else if (name == L"alpha") {
    alpha_ = static_cast<uint8_t>(std::max(0, std::min(255, ParseInt(value))));
  } else if (name == L"linkfontcolor") {
    linkFontColor_ = ParseColor(value);
  } else if (name == L"linkhoverfontcolor") {
    linkHoverFontColor_ = ParseColor(value);
  } else if (name == L"disabledfontcolor") {
    disabledFontColor_ = ParseColor(value);
  } else if (name == L"defaultfontcolor") {
    defaultFontColor_ = ParseColor(value);
  } else if (name == L"selectedcolor") {
    selectedBkColor_ = ParseColor(value);
  }
}

const Bitmap* CPaintManagerCore::GetImage(const std::wstring& file) { return images_.Get(file); }

bool CPaintManagerCore::GetImageSize(const std::wstring& file, UiSize& size) {
  return images_.GetSize(file, size);
}

void CPaintManagerCore::PrefetchImages() {
  if (!root_) return;
  // Laid out first, so that an image or part stretched over its control is resampled ahead too.
  UpdateLayout();
  std::vector<ShownImage> shown;
  root_->ListImages(shown);
  std::vector<ImageRequest> requests;
  for (const ShownImage& s : shown) {
    for (const ImageDrawItem& item : s.image->Items()) {
      const UiRect dst = ImageItemDest(ScaleImageItem(item, scale_), s.control);
      const bool stretched = IsPlainStretch(item) && !dst.IsEmpty();
      requests.push_back({item.file, {item.source, stretched ? UiSize{dst.Width(), dst.Height()} : UiSize{}}});
    }
  }
  images_.Prefetch(requests, scale_);
}

std::vector<ShownText> CPaintManagerCore::ListShownTexts() const {
  std::vector<ShownText> texts;
  if (root_) root_->ListTexts(texts);
  return texts;
}

bool CPaintManagerCore::PaintImageItem(CCanvas& canvas, const ImageDrawItem& item,
                                       const UiRect& control) {
  return images_.Paint(canvas, item, control, scale_);
}

void CPaintManagerCore::SetDpi(int dpi) {
  const DpiScale scale(dpi);
  if (scale == scale_) return;
  scale_ = scale;
  images_.DropScaled();
  RequestLayout({});
}

bool CPaintManagerCore::AttachDialog(CControlUI* root) {
  if (root && root == root_.get()) return true;
  focus_ = hover_ = capture_ = nullptr;
  names_.clear();
  root_.reset(root);
  windowInitSent_ = false;
  if (!root) return false;
  root->SetManager(this, nullptr);
  RegisterNames(root);
  focusNav_.OnTreeAttached();
  RequestLayout({});
  return true;
}

void CPaintManagerCore::RegisterNames(CControlUI* control) {
  // When two controls share a name, the one registered later is found. Children come after their
  // container, in item order.
  if (!control->GetName().empty()) names_[control->GetName()] = control;
  if (auto* container = dynamic_cast<CContainerUI*>(control)) {
    for (int i = 0; i < container->GetCount(); ++i) RegisterNames(container->GetItemAt(i));
  }
}

bool CPaintManagerCore::IsInTree(const CControlUI* control) const {
  return root_ && IsInSubtree(control, root_.get());
}

CControlUI* CPaintManagerCore::FindControl(const std::wstring& name) const {
  auto it = names_.find(name);
  return it == names_.end() ? nullptr : it->second;
}

CControlUI* CPaintManagerCore::FindControl(UiPoint pt) const {
  return root_ ? root_->FindControlAt(pt) : nullptr;
}

void CPaintManagerCore::SetFocus(CControlUI* control) {
  if (control == focus_) return;
  const CWeakRef<CPaintManagerCore> self(this);
  const CWeakRef<CControlUI> target(control);
  CControlUI* old = focus_;
  focusNav_.FocusChanging();  // the old control's cue goes
  focus_ = control;
  if (old) {
    old->focused_ = false;
    Dispatch(old, TEventUI(UiEventKind::KillFocus));
    SendNotify(old, L"killfocus");
    if (!self) return;
  }
  // A killfocus listener may have moved the focus on already, or removed the control.
  if (control && target && focus_ == control) {
    control->focused_ = true;
    Dispatch(control, TEventUI(UiEventKind::SetFocus));
    SendNotify(control, L"setfocus");
    if (!self) return;
  }
  focusNav_.FocusMoved();
}

bool CPaintManagerCore::AddNotifier(INotifyUI* n) {
  // Refusing duplicates keeps a listener from hearing each message twice.
  if (!n || std::find(notifiers_.begin(), notifiers_.end(), n) != notifiers_.end()) return false;
  notifiers_.push_back(n);
  return true;
}

bool CPaintManagerCore::RemoveNotifier(INotifyUI* n) {
  auto it = std::find(notifiers_.begin(), notifiers_.end(), n);
  if (it == notifiers_.end()) return false;
  notifiers_.erase(it);
  return true;
}

void CPaintManagerCore::SendNotify(CControlUI* sender, const std::wstring& type, uintptr_t w,
                                   intptr_t l) {
  TNotifyUI msg;
  msg.sType = type;
  msg.pSender = sender;
  msg.dwTimestamp = NowMs();
  msg.ptMouse = lastMouse_;
  msg.wParam = w;
  msg.lParam = l;
  // By index: a listener may add another while being notified. A listener may also end the
  // window or destroy the sender; later listeners then hear nothing of a sender that is gone.
  const CWeakRef<CPaintManagerCore> self(this);
  const CWeakRef<CControlUI> from(sender);
  for (size_t i = 0; i < notifiers_.size(); ++i) {
    notifiers_[i]->Notify(msg);
    // A null sender has no weak reference to lose, so then only the end of the window stops the
    // loop.
    if (!self || (sender && !from)) return;
  }
}

void CPaintManagerCore::SetClientSize(UiSize sz) {
  if (sz.cx == client_.cx && sz.cy == client_.cy) return;
  client_ = sz;
  RequestLayout({});
}

// Runs the pending layout and returns the device area that controls moved over, or an empty
// rectangle when nothing was pending. While inLayout_ is set, RequestLayout drops requests and
// NoteMoved collects into layoutDirty_, so one pass gives one area instead of an invalidation per
// control.
UiRect CPaintManagerCore::RunLayout() {
  if (!updateNeeded_ || !root_) return UiRect{};
  updateNeeded_ = false;
  inLayout_ = true;
  layoutDirty_ = UiRect{};
  const UiSize logical = scale_.Cover(client_);
  root_->SetPos({0, 0, logical.cx, logical.cy});
  inLayout_ = false;
  return layoutDirty_;
}

void CPaintManagerCore::UpdateLayout() {
  const UiRect moved = RunLayout();
  if (!moved.IsEmpty()) Invalidate(moved);
}

void CPaintManagerCore::Paint(CCanvas& canvas, const UiRect& invalid) {
  if (!root_ || client_.cx <= 0 || client_.cy <= 0) return;
  UiRect moved = RunLayout();
  if (!windowInitSent_) {
    windowInitSent_ = true;
    const CWeakRef<CPaintManagerCore> self(this);
    SendNotify(root_.get(), L"windowinit");
    if (!self || !root_) return;
    focusNav_.FocusFirstStop();
    if (!self || !root_) return;
    moved = moved.Union(RunLayout());
  }
  const UiRect area = invalid.Intersect({0, 0, client_.cx, client_.cy});
  // Controls that moved outside the area being painted now are painted by a later repaint.
  if (!moved.IsEmpty() && !Covers(area, moved)) Invalidate(moved);
  if (area.IsEmpty()) return;
  canvas.PushClip(area);
  root_->DoPaint(canvas, area);
  focusNav_.PaintCue(canvas, area);
  canvas.PopClip();
}

// The area is in logical units, and an empty one stands for the whole client area. With a client
// size of 0 the flag is still set but nothing is invalidated.
void CPaintManagerCore::RequestLayout(const UiRect& dirty) {
  // A layout pass never changes what layout depends on; requests from inside it are echoes.
  if (inLayout_) return;
  updateNeeded_ = true;
  const UiRect area = dirty.IsEmpty() ? UiRect{0, 0, client_.cx, client_.cy} : scale_.Rect(dirty);
  if (!area.IsEmpty()) Invalidate(area);
}

void CPaintManagerCore::NoteMoved(const UiRect& fromLogical, const UiRect& toLogical) {
  const UiRect from = scale_.Rect(fromLogical), to = scale_.Rect(toLogical);
  if (inLayout_) {
    layoutDirty_ = layoutDirty_.Union(from.Union(to));
    return;
  }
  if (!from.IsEmpty()) Invalidate(from);
  if (!to.IsEmpty()) Invalidate(to);
}

// Takes focus, hover and capture away from a control and everything below it. Each pointer is
// cleared before its event goes out, so a handler no longer finds the hidden control in that role.
void CPaintManagerCore::ControlHidden(CControlUI* control) {
  if (focus_ && IsInSubtree(focus_, control)) {
    // The "killfocus" listener may remove the control or end the window.
    const CWeakRef<CPaintManagerCore> self(this);
    const CWeakRef<CControlUI> hidden(control);
    SetFocus(nullptr);
    if (!self || !hidden) return;
  }
  if (hover_ && IsInSubtree(hover_, control)) {
    CControlUI* old = hover_;
    hover_ = nullptr;
    Dispatch(old, TEventUI(UiEventKind::MouseLeave));
  }
  if (capture_ && IsInSubtree(capture_, control)) {
    CControlUI* old = capture_;
    capture_ = nullptr;
    Dispatch(old, TEventUI(UiEventKind::CaptureLost));
  }
}

void CPaintManagerCore::ControlAdded(CControlUI* control) {
  // A control added to a detached branch is skipped; its name is registered when the branch itself
  // joins the tree.
  if (IsInTree(control)) RegisterNames(control);
}

// Removes the plain pointers to a control that is going away, without sending it any event.
// Anything new here that stores a control pointer has to be cleared in this method as well.
void CPaintManagerCore::ReapControl(CControlUI* control) {
  if (destroying_) return;
  accIds_.Forget(control);
  if (focus_ == control) focus_ = nullptr;
  if (hover_ == control) hover_ = nullptr;
  if (capture_ == control) capture_ = nullptr;
  for (auto it = names_.begin(); it != names_.end();) {
    // Compares the pointer and not the name, so another control registered under the same name
    // keeps its entry.
    it = it->second == control ? names_.erase(it) : std::next(it);
  }
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->second.control == control) {
      // The window timer is stopped while its id can still be read from the entry.
      KillTimer(it->first);
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& group : optionGroups_) {
    auto& v = group.second;
    v.erase(std::remove(v.begin(), v.end(), control), v.end());
  }
}

void CPaintManagerCore::AddOptionGroup(const std::wstring& group, CControlUI* option) {
  auto& v = optionGroups_[group];
  if (std::find(v.begin(), v.end(), option) == v.end()) v.push_back(option);
}

const std::vector<CControlUI*>* CPaintManagerCore::GetOptionGroup(const std::wstring& group) const {
  auto it = optionGroups_.find(group);
  return it == optionGroups_.end() ? nullptr : &it->second;
}

// Controls choose their own timer ids, so two of them may both use 1; each pair of control and id
// therefore gets its own window timer id. Setting the same pair again reuses that id with the new
// interval.
void CPaintManagerCore::SetControlTimer(CControlUI* control, int timerId, unsigned ms) {
  int hostId = -1;
  for (const auto& t : timers_) {
    if (t.second.control == control && t.second.timerId == timerId) hostId = t.first;
  }
  if (hostId < 0) {
    hostId = nextTimerId_++;
    timers_[hostId] = {control, timerId};
  }
  SetTimer(hostId, ms);
}

void CPaintManagerCore::KillControlTimer(CControlUI* control, int timerId) {
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->second.control == control && it->second.timerId == timerId) {
      KillTimer(it->first);
      timers_.erase(it);
      return;
    }
  }
}

// The event is taken by value, so a handler that alters it does not affect the next control the
// caller sends it to. A null control is ignored.
void CPaintManagerCore::Dispatch(CControlUI* control, TEventUI event) {
  if (control) control->DoEvent(event);
}

void CPaintManagerCore::UpdateHover(UiPoint pt) {
  // While a control holds the mouse, no other control becomes hot.
  if (capture_) return;
  CControlUI* target = FindControl(pt);
  if (target == hover_) return;
  CControlUI* old = hover_;
  // Changed before MouseLeave goes out. If that handler moves the hover on, the test below fails
  // and the outdated target gets no MouseEnter.
  hover_ = target;
  TEventUI ev{UiEventKind::MouseLeave};
  ev.pt = pt;
  if (old) Dispatch(old, ev);
  ev.kind = UiEventKind::MouseEnter;
  if (target && hover_ == target) Dispatch(target, ev);
}

void CPaintManagerCore::OnMouseMove(UiPoint pt) {
  lastMouse_ = pt;
  UpdateHover(pt);
  TEventUI ev{UiEventKind::MouseMove};
  ev.pt = pt;
  // The capturing control gets the moves even when the pointer is outside it.
  Dispatch(capture_ ? capture_ : hover_, ev);
}

void CPaintManagerCore::OnMouseLeave() {
  if (!hover_ || capture_) return;
  CControlUI* old = hover_;
  hover_ = nullptr;
  TEventUI ev{UiEventKind::MouseLeave};
  ev.pt = lastMouse_;
  Dispatch(old, ev);
}

// Common path of a first press and an accepted double click. A disabled control still receives the
// event but takes neither focus nor capture.
void CPaintManagerCore::Press(UiPoint pt, MouseButton button, UiEventKind kind) {
  lastMouse_ = pt;
  NoteInput(true);
  UpdateHover(pt);
  CControlUI* target = FindControl(pt);
  if (kind == UiEventKind::ButtonDown) {
    firstPress_ = target;
    firstPressButton_ = button;
    droppedRelease_ = false;
  } else {
    firstPress_ = nullptr;  // a third press starts a new double click
  }
  if (!target) return;
  if (target->IsEnabled()) {
    const CWeakRef<CPaintManagerCore> self(this);
    const CWeakRef<CControlUI> pressed(target);
    SetFocus(target);
    // A focus listener may have changed the tree under the pointer, or ended the window.
    if (!self || !pressed || FindControl(pt) != target) return;
    // From here on moves and the left release go to this control, wherever the pointer is. Set
    // only after the focus listeners have run and the control is still under the pointer.
    if (button == MouseButton::Left) capture_ = target;
  }
  TEventUI ev{kind};
  ev.pt = pt;
  ev.button = button;
  Dispatch(target, ev);
}

void CPaintManagerCore::OnMouseDown(UiPoint pt, MouseButton button) {
  Press(pt, button, UiEventKind::ButtonDown);
}

void CPaintManagerCore::OnDoubleClick(UiPoint pt, MouseButton button) {
  // The second press of a double click completes a press only on the control that took the
  // first one. The first click may have switched pages, so that another control now lies under
  // the pointer: that control saw no first press, and the double click does nothing there.
  CControlUI* first = firstPress_.Get();
  const bool sameButton = firstPressButton_ == button;
  firstPress_ = nullptr;
  // The weak reference gives null if the first control has been destroyed since. A different
  // button or a control disabled in between also drops the double click.
  if (first && sameButton && first->IsEnabled() && FindControl(pt) == first) {
    Press(pt, button, UiEventKind::DoubleClick);
    return;
  }
  // Its release belongs to it and does nothing either (no "link" of a text under the pointer).
  droppedRelease_ = true;
  droppedButton_ = button;
  lastMouse_ = pt;
  UpdateHover(pt);
}

void CPaintManagerCore::OnMouseUp(UiPoint pt, MouseButton button) {
  lastMouse_ = pt;
  if (droppedRelease_ && droppedButton_ == button) {
    droppedRelease_ = false;
    UpdateHover(pt);
    return;
  }
  // Only a left release follows the capture; other buttons go to the control under the pointer.
  CControlUI* target = button == MouseButton::Left && capture_ ? capture_ : FindControl(pt);
  // Cleared before the event goes out, because UpdateHover below does nothing while a control
  // holds the capture.
  if (button == MouseButton::Left) capture_ = nullptr;
  TEventUI ev{UiEventKind::ButtonUp};
  ev.pt = pt;
  ev.button = button;
  const CWeakRef<CPaintManagerCore> self(this);
  Dispatch(target, ev);
  if (self) UpdateHover(pt);  // a "click" listener may have ended the window
}

void CPaintManagerCore::OnMouseWheel(UiPoint pt, int delta) {
  lastMouse_ = pt;
  TEventUI ev{UiEventKind::Wheel};
  ev.pt = pt;
  ev.wheelDelta = delta;
  // The innermost control that scrolls takes the wheel.
  for (CControlUI* c = FindControl(pt); c; c = c->GetParent()) {
    if (c->DoEvent(ev)) break;
  }
}

bool CPaintManagerCore::OnKeyDown(int virtualKey, bool ctrl, bool shift) {
  if (focusNav_.OnNavigationKey(virtualKey, ctrl, shift)) return true;
  if (!focus_) return false;
  TEventUI ev{UiEventKind::KeyDown};
  ev.key = virtualKey;
  ev.ctrl = ctrl;
  return focus_->DoEvent(ev);
}

void CPaintManagerCore::OnChar(wchar_t ch) {
  TEventUI ev{UiEventKind::Char};
  ev.ch = ch;
  Dispatch(focus_, ev);
}

void CPaintManagerCore::OnTimer(int id) {
  auto it = timers_.find(id);
  // A tick that arrives after its timer was killed finds no entry and is dropped.
  if (it == timers_.end()) return;
  TEventUI ev{UiEventKind::Timer};
  ev.timerId = it->second.timerId;
  Dispatch(it->second.control, ev);
}

void CPaintManagerCore::OnWindowFocusLost() {
  if (!capture_) return;
  CControlUI* old = capture_;
  // Without this the capture would last until the next left release and block UpdateHover
  // meanwhile. The control hears CaptureLost in place of a ButtonUp.
  capture_ = nullptr;
  Dispatch(old, TEventUI(UiEventKind::CaptureLost));
}

CursorKind CPaintManagerCore::GetCursor(UiPoint pt) const {
  // A control that holds the mouse also decides the cursor while the pointer is outside it.
  CControlUI* c = capture_ ? capture_ : FindControl(pt);
  return c ? c->GetCursor(pt) : CursorKind::Arrow;
}

// The rectangle is in device pixels. It is written whenever a control is found, even if its
// tooltip is empty, and left untouched otherwise.
std::wstring CPaintManagerCore::GetTooltip(UiPoint pt, UiRect* toolRect) const {
  CControlUI* c = FindControl(pt);
  if (!c) return std::wstring();
  if (toolRect) *toolRect = scale_.Rect(c->GetPos());
  return c->GetToolTip();
}

void CPaintManagerCore::SetTextRenderer(ITextRenderer* r) {
  // Null brings back the manager's own renderer, so the pointer is not left empty. A renderer
  // passed in is not owned and must outlive its use here. Text sizes depend on it, hence the new
  // layout.
  renderer_ = r ? r : &standIn_;
  RequestLayout({});
}

// By themselves these hooks do nothing, so the layout and input code above can run without a real
// window. RequestLayout then only sets its flag, and SetControlTimer only records the timer.
void CPaintManagerCore::Invalidate(const UiRect&) {}
void CPaintManagerCore::ResizeClient(UiSize) {}
void CPaintManagerCore::SetTimer(int, unsigned) {}
void CPaintManagerCore::KillTimer(int) {}
void CPaintManagerCore::ShowEditField(CEditUI*) {}
void CPaintManagerCore::HideEditField() {}
void CPaintManagerCore::UpdateEditField(CEditUI*) {}
void CPaintManagerCore::SetClipboardText(const std::wstring&) {}
void CPaintManagerCore::OnAccessibleEvent(AccEvent, long) {}
std::wstring CPaintManagerCore::GetWindowTitle() const { return std::wstring(); }

}  // namespace DuiLib
