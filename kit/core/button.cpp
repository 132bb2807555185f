// CButtonUI and COptionUI: state images, state text colours, pointer and keyboard behaviour.
#include "kit/core/canvas.h"
#include "kit/core/controls.h"
#include "kit/core/paint_manager.h"
#include "kit/core/values.h"

namespace DuiLib {

namespace {

// Space and Return act as a click; other keys are reported as unhandled by the KeyDown case.
bool IsActivationKey(int key) { return key == kKeySpace || key == kKeyReturn; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// CButtonUI

CButtonUI::CButtonUI() { textStyle_ = kTextCenter | kTextVCenter | kTextSingleLine; }

void CButtonUI::SetNormalImage(const std::wstring& desc) {
  normalImage_.Set(desc);
  Invalidate();
}

void CButtonUI::SetHotImage(const std::wstring& desc) {
  hotImage_.Set(desc);
  Invalidate();
}

void CButtonUI::SetPushedImage(const std::wstring& desc) {
  pushedImage_.Set(desc);
  Invalidate();
}

void CButtonUI::SetFocusedImage(const std::wstring& desc) {
  focusedImage_.Set(desc);
  Invalidate();
}

void CButtonUI::SetDisabledImage(const std::wstring& desc) {
  disabledImage_.Set(desc);
  Invalidate();
}

void CButtonUI::Activate() {
  // DoEvent reaches this for pointer and keyboard alike, so a disabled or hidden button is stopped
  // here for both.
  if (!enabled_ || !visible_) return;
  Notify(L"click");
}

void CButtonUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"normalimage") {
    SetNormalImage(value);
  } else if (name == L"hotimage") {
    SetHotImage(value);
  } else if (name == L"pushedimage") {
    SetPushedImage(value);
  } else if (name == L"focusedimage") {
    SetFocusedImage(value);
  } else if (name == L"disabledimage") {
    SetDisabledImage(value);
  } else if (name == L"hottextcolor") {
    // Unlike the image setters, the colour and cursor cases only store the value and request no
    // repaint.
    hotTextColor_ = ParseColor(value);
  } else if (name == L"pushedtextcolor") {
    pushedTextColor_ = ParseColor(value);
  } else if (name == L"handcursor") {
    handCursor_ = ParseBool(value);
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

void CButtonUI::SetHot(bool hot) {
  // Repeated enter or leave events cause no extra repaint.
  if (hot_ == hot) return;
  hot_ = hot;
  Invalidate();
}

void CButtonUI::OnStateReset() {
  // A button that is still usable keeps its state. Otherwise the press is dropped, and a later
  // ButtonUp finds captured_ false and produces no click.
  if (enabled_ && visible_) return;
  hot_ = pushed_ = captured_ = false;
}

// Two flags track a press. captured_ lasts from the left press to its release or to the loss of
// capture, while pushed_ follows whether the pointer is over the button during that time.
// Returning true marks the event as handled.
bool CButtonUI::DoEvent(TEventUI& event) {
  switch (event.kind) {
    case UiEventKind::MouseEnter:
      if (enabled_) SetHot(true);
      return true;
    case UiEventKind::MouseLeave:
      SetHot(false);
      return true;
    case UiEventKind::ButtonDown:
    case UiEventKind::DoubleClick:
      // Presses of other buttons, or on a disabled button, are consumed without changing any
      // state.
      if (event.button != MouseButton::Left || !enabled_) return true;
      pushed_ = captured_ = true;
      Invalidate();
      // A double click is a second press: it can end in a click like the first one.
      Notify(event.kind == UiEventKind::DoubleClick ? L"dbclick" : L"buttondown");
      return true;
    case UiEventKind::MouseMove:
      // The flag flips only when the pointer crosses the edge, so moves within or outside the
      // button do not repaint. Dragging out shows the button released, and dragging back shows it
      // pushed again.
      if (captured_ && GetDevicePos().Contains(event.pt) != pushed_) {
        pushed_ = !pushed_;
        Invalidate();
      }
      return true;
    case UiEventKind::ButtonUp: {
      if (event.button != MouseButton::Left || !captured_) return true;
      // The flags are cleared before Activate, so a listener that runs other code or triggers more
      // events sees a finished press.
      captured_ = pushed_ = false;
      Invalidate();
      // Releasing outside cancels the press: neither "click" nor "buttonup" is sent.
      if (!GetDevicePos().Contains(event.pt)) return true;
      const CWeakRef<CControlUI> self(this);
      Activate();
      // The click's listener may have removed this button or ended its window.
      if (self && enabled_ && visible_) Notify(L"buttonup");
      return true;
    }
    case UiEventKind::CaptureLost:
      // Losing capture ends the press without a click, and repaints only if there was a press to
      // end.
      if (captured_ || pushed_) {
        captured_ = pushed_ = false;
        Invalidate();
      }
      return true;
    case UiEventKind::SetFocus:
    case UiEventKind::KillFocus:
      Invalidate();
      return true;
    case UiEventKind::KeyDown:
      if (!IsActivationKey(event.key)) return false;
      Activate();
      return true;
    default:
      return CLabelUI::DoEvent(event);
  }
}

CursorKind CButtonUI::GetCursor(UiPoint) const {
  return handCursor_ && enabled_ ? CursorKind::Hand : CursorKind::Arrow;
}

const CImageAttr& CButtonUI::StatusImage() const {
  // The first state that applies picks the image; a state without one shows the normal image.
  if (!enabled_) {
    if (!disabledImage_.IsEmpty()) return disabledImage_;
  } else if (pushed_) {
    if (!pushedImage_.IsEmpty()) return pushedImage_;
  } else if (hot_) {
    if (!hotImage_.IsEmpty()) return hotImage_;
  } else if (focused_ && manager_ && manager_->AreFocusCuesShown()) {
    if (!focusedImage_.IsEmpty()) return focusedImage_;
  }
  return normalImage_;
}

void CButtonUI::PaintStatusImage(CCanvas& canvas) { DrawImage(canvas, StatusImage()); }

void CButtonUI::ListImages(std::vector<ShownImage>& images) const {
  CLabelUI::ListImages(images);
  if (!StatusImage().IsEmpty()) images.push_back({&StatusImage(), GetDevicePos()});
}

uint32_t CButtonUI::StateTextColor() const {
  // Zero means that no colour is set. Here a missing pushed colour does fall through to the hot
  // colour, unlike the images in PaintStatusImage.
  if (pushed_ && pushedTextColor_ != 0) return pushedTextColor_;
  if (hot_ && hotTextColor_ != 0) return hotTextColor_;
  return textColor_;
}

// ---------------------------------------------------------------------------------------------
// COptionUI

void COptionUI::Selected(bool select, bool applyGroup, bool notify) {
  if (selected_ == select) return;
  // Set before any listener runs, so a nested call with the same value stops at the check above.
  selected_ = select;
  if (select && applyGroup && !group_.empty() && manager_) {
    if (const auto* members = manager_->GetOptionGroup(group_)) {
      // Each "selectchanged" listener may change the group, remove its members or this option.
      const CWeakRef<CControlUI> self(this);
      const std::vector<CWeakRef<CControlUI>> others(members->begin(), members->end());
      for (const auto& ref : others) {
        CControlUI* other = ref.Get();
        // The cast relies on COptionUI registering itself in the group. Passing false for
        // applyGroup keeps the deselected member from walking the group again.
        if (other && other != this) static_cast<COptionUI*>(other)->Selected(false, false, notify);
        if (!self) return;
      }
    }
  }
  Invalidate();
  if (manager_) manager_->RaiseAccessibleEvent(AccEvent::StateChange, this);
  // The deselected members have sent their notifications by now, so this option's own comes last.
  if (notify) Notify(L"selectchanged");
}

void COptionUI::SetSelectedImage(const std::wstring& desc) {
  selectedImage_.Set(desc);
  Invalidate();
}

void COptionUI::Activate() {
  if (!enabled_ || !visible_) return;
  // Nothing in this object is touched after a false result.
  if (!Notify(L"click")) return;
  // The listener may have disabled or hidden the option; the flip still belongs to this press.
  if (group_.empty()) {
    // An option without a group toggles. In a group, a click on the selected option still sends
    // "click" but leaves it selected, so clicking cannot empty the group.
    Selected(!selected_, true, true);
  } else if (!selected_) {
    Selected(true, true, true);
  }
}

void COptionUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"selected") {
    // Attributes act in the order they are applied, so the other members are deselected only if
    // group_ is already set at this point.
    Selected(ParseBool(value), true, true);
  } else if (name == L"selectedimage") {
    SetSelectedImage(value);
  } else if (name == L"group") {
    group_ = value;
    if (manager_ && !group_.empty()) manager_->AddOptionGroup(group_, this);
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

bool COptionUI::DoEvent(TEventUI& event) {
  switch (event.kind) {
    case UiEventKind::ButtonDown:
    case UiEventKind::DoubleClick:
      // An option acts on the press, with either button, and never shows a pushed state.
      if (!enabled_) return true;
      if (event.button == MouseButton::Left &&
          !Notify(event.kind == UiEventKind::DoubleClick ? L"dbclick" : L"buttondown")) {
        return true;
      }
      Activate();
      return true;
    case UiEventKind::ButtonUp:
    case UiEventKind::MouseMove:
      return true;
    case UiEventKind::KeyDown:
      // Space acts as a click; Enter is left to the window, whose default button it presses.
      if (event.key != kKeySpace) return false;
      Activate();
      return true;
    default:
      return CButtonUI::DoEvent(event);
  }
}

const CImageAttr& COptionUI::StatusImage() const {
  return selected_ && !selectedImage_.IsEmpty() ? selectedImage_ : CButtonUI::StatusImage();
}

}  // namespace DuiLib
