#include "kit/core/control.h"

#include <algorithm>

#include "kit/core/canvas.h"
#include "kit/core/paint_manager.h"
#include "kit/core/text.h"
#include "kit/core/values.h"

namespace DuiLib {

void CImageAttr::Set(const std::wstring& desc) {
  desc_ = desc;
  items_.clear();
  // Without this reset, Items would go on returning the emptied list instead of parsing the new
  // description.
  parsed_ = false;
}

const std::vector<ImageDrawItem>& CImageAttr::Items() const {
  if (!parsed_) {
    items_ = desc_.empty() ? std::vector<ImageDrawItem>() : ParseImageDescription(desc_);
    // A flag rather than a test for an empty list, so a description that yields no items isn't
    // parsed on each paint. The returned reference shows new contents after the next Set.
    parsed_ = true;
  }
  return items_;
}

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
  // The subclass parts are already gone at this point, so virtual calls made during ReapControl
  // reach this class's versions.
  if (manager_) manager_->ReapControl(this);
}

void CControlUI::SetText(const std::wstring& text) {
  // Setting the same text again causes neither a repaint nor an accessibility event.
  if (text_ == text) return;
  text_ = text;
  Invalidate();
  if (manager_) manager_->RaiseAccessibleEvent(AccEvent::NameChange, this);
}

void CControlUI::SetToolTip(const std::wstring& tip) {
  // "<n>" is the layout language's way to write a line break into a tooltip.
  std::wstring out;
  // The index advances in the body, by 3 for a marker and by 1 otherwise. Near the end compare
  // looks at fewer than 3 characters and simply doesn't match.
  for (size_t i = 0; i < tip.size();) {
    if (tip.compare(i, 3, L"<n>") == 0) {
      out += L"\r\n";
      i += 3;
    } else {
      out += tip[i++];
    }
  }
  tooltip_ = out;
}

void CControlUI::SetManager(CPaintManagerCore* manager, CControlUI* parent) {
  manager_ = manager;
  parent_ = parent;
}

void CControlUI::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Runs after the flag has changed, so an override sees the new state.
  OnStateReset();
  Invalidate();
  if (manager_) manager_->RaiseAccessibleEvent(AccEvent::StateChange, this);
}

void CControlUI::SetVisible(bool visible) {
  if (visible_ == visible) return;
  // Marks the rectangle the control holds now, before a layout pass can move it.
  Invalidate();
  visible_ = visible;
  OnStateReset();
  if (manager_ && !visible) {
    // The focus leaves with a "killfocus" whose listener may remove this control.
    const CWeakRef<CControlUI> self(this);
    manager_->ControlHidden(this);
    if (!self) return;
  }
  // The parent has to lay out again because its layout skips hidden children, so the siblings may
  // move into or out of this space.
  NeedParentUpdate();
  if (manager_) manager_->RaiseAccessibleEvent(visible ? AccEvent::Show : AccEvent::Hide, this);
}

void CControlUI::SetFocus() {
  if (manager_) manager_->SetFocus(this);
}

void CControlUI::SetPos(const UiRect& pos) {
  if (pos == pos_) return;
  // Needs both rectangles, so it runs before the old one is overwritten. No layout is requested:
  // the parent's layout pass is what calls this.
  if (manager_) manager_->NoteMoved(pos_, pos);
  pos_ = pos;
}

void CControlUI::SetFixedWidth(int cx) {
  // 0 is accepted and returns the control to stretching in a box layout.
  if (cx < 0 || cx == fixed_.cx) return;
  fixed_.cx = cx;
  NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
  if (cy < 0 || cy == fixed_.cy) return;
  fixed_.cy = cy;
  NeedParentUpdate();
}

void CControlUI::SetPadding(const UiRect& padding) {
  padding_ = padding;
  NeedParentUpdate();
}

// The available space is ignored, and the minimum and maximum are not applied here; the box layout
// does that in MeasureBox.
UiSize CControlUI::EstimateSize(UiSize) { return fixed_; }

void CControlUI::SetBkColor(uint32_t argb) {
  bkColor_ = argb;
  OnLookChanged();
  Invalidate();
}

void CControlUI::SetBkImage(const std::wstring& desc) {
  bkImage_.Set(desc);
  Invalidate();
}

void CControlUI::SetBorderSize(int size) {
  borderSize_ = size < 0 ? 0 : size;
  // PaintBorder looks at the sides before the plain size, so sides left from an earlier call would
  // hide the new size.
  borderSides_ = UiRect{};
  Invalidate();
}

void CControlUI::SetBorderSides(const UiRect& sides) {
  borderSides_ = sides;
  Invalidate();
}

void CControlUI::SetBorderColor(uint32_t argb) {
  borderColor_ = argb;
  Invalidate();
}

void CControlUI::SetBorderRound(UiSize round) {
  borderRound_ = round;
  Invalidate();
}

void CControlUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  int pair[2] = {};
  bool ok = false;
  if (name == L"name") {
    SetName(value);
  } else if (name == L"text") {
    SetText(value);
  } else if (name == L"textid") {
    const std::wstring* s = manager_ ? manager_->GetString(value) : nullptr;
    if (s) SetText(*s);
  } else if (name == L"tooltip") {
    SetToolTip(value);
  } else if (name == L"tooltipid") {
    const std::wstring* s = manager_ ? manager_->GetString(value) : nullptr;
    if (s) SetToolTip(*s);
  } else if (name == L"width") {
    SetFixedWidth(ParseInt(value));
  } else if (name == L"height") {
    SetFixedHeight(ParseInt(value));
  } else if (name == L"minwidth") {
    minSize_.cx = std::max(0, ParseInt(value));
  } else if (name == L"maxwidth") {
    maxSize_.cx = std::max(0, ParseInt(value));
  } else if (name == L"minheight") {
    minSize_.cy = std::max(0, ParseInt(value));
  } else if (name == L"maxheight") {
    maxSize_.cy = std::max(0, ParseInt(value));
  } else if (name == L"padding") {
    UiRect r = ParseRect(value, &ok);
    if (ok) SetPadding(r);
  } else if (name == L"bkcolor") {
    SetBkColor(ParseColor(value, true));
  } else if (name == L"bkimage") {
    SetBkImage(value);
  } else if (name == L"bordersize") {
    UiRect r = ParseRect(value, &ok);
    if (ok) {
      SetBorderSides(r);
    } else {
      SetBorderSize(ParseInt(value));
    }
  } else if (name == L"bordercolor") {
    SetBorderColor(ParseColor(value));
  } else if (name == L"borderround") {
    if (ParseIntList(value, pair, 2)) SetBorderRound({pair[0], pair[1]});
  } else if (name == L"enabled") {
    SetEnabled(ParseBool(value));
  } else if (name == L"visible") {
    SetVisible(ParseBool(value));
  } else if (name == L"mouse") {
    SetMouseEnabled(ParseBool(value));
  }
}

void CControlUI::ApplyAttributeList(const std::wstring& list) {
  // Goes through the virtual SetAttribute, so a list can also hold names that only the subclass
  // knows.
  for (const auto& item : ParseAttributeList(list)) SetAttribute(item.first, item.second);
}

void CControlUI::Invalidate() {
  // The manager gets device pixels here, whereas the layout requests below pass unscaled
  // rectangles. A control with an empty rectangle has nothing to repaint.
  if (manager_ && !pos_.IsEmpty()) manager_->Invalidate(GetDevicePos());
}

void CControlUI::NeedUpdate() {
  if (manager_) manager_->RequestLayout(pos_);
}

void CControlUI::NeedParentUpdate() {
  if (!manager_) return;
  // A change of size can move the siblings, so the whole parent is laid out; a control without a
  // parent uses its own rectangle.
  manager_->RequestLayout(parent_ ? parent_->GetPos() : pos_);
}

void CControlUI::DoPaint(CCanvas& canvas, const UiRect& invalid) {
  const UiRect device = GetDevicePos();
  UiRect area = device.Intersect(invalid);
  if (area.IsEmpty()) return;
  canvas.PushClip(area);
  const bool round = borderRound_.cx > 0 || borderRound_.cy > 0;
  const DpiScale& scale = Scale();
  // Built from the whole rectangle, not the repainted part, so the corners stay in place in a
  // partial repaint. It is pushed second and therefore popped first.
  if (round) canvas.PushRoundClip(device, scale.Length(borderRound_.cx), scale.Length(borderRound_.cy));
  PaintBkColor(canvas);
  PaintBkImage(canvas);
  PaintStatusImage(canvas);
  PaintText(canvas);
  PaintBorder(canvas);
  if (round) canvas.PopClip();
  canvas.PopClip();
}

void CControlUI::PaintBkColor(CCanvas& canvas) {
  // 0 means no background, so whatever lies beneath shows through.
  if (bkColor_ != 0) canvas.FillRect(GetDevicePos(), bkColor_);
}

void CControlUI::PaintBkImage(CCanvas& canvas) {
  if (!bkImage_.IsEmpty()) DrawImage(canvas, bkImage_);
}

void CControlUI::PaintStatusImage(CCanvas&) {}

void CControlUI::ListImages(std::vector<ShownImage>& images) const {
  if (!bkImage_.IsEmpty()) images.push_back({&bkImage_, GetDevicePos()});
}

void CControlUI::ListTexts(std::vector<ShownText>&) const {}

void CControlUI::PaintText(CCanvas&) {}

void CControlUI::PaintBorder(CCanvas& canvas) {
  if (borderColor_ == 0) return;
  const bool round = borderRound_.cx > 0 || borderRound_.cy > 0;
  const UiRect& s = borderSides_;
  const DpiScale& scale = Scale();
  // A rounded frame comes first and ignores the sides. With square corners the sides win over the
  // plain size, and a border colour of 0 draws nothing at all.
  if (borderSize_ > 0 && round) {
    canvas.DrawRoundFrame(GetDevicePos(), scale.Length(borderSize_), scale.Length(borderRound_.cx),
                          scale.Length(borderRound_.cy), borderColor_);
  } else if (s.left > 0 || s.top > 0 || s.right > 0 || s.bottom > 0) {
    // Each side's band is scaled edge by edge, so it meets the control's own edges.
    const UiRect& p = pos_;
    auto band = [&](const UiRect& r) { canvas.FillRect(scale.Rect(r), borderColor_); };
    if (s.left > 0) band({p.left, p.top, p.left + s.left, p.bottom});
    if (s.top > 0) band({p.left, p.top, p.right, p.top + s.top});
    if (s.right > 0) band({p.right - s.right, p.top, p.right, p.bottom});
    if (s.bottom > 0) band({p.left, p.bottom - s.bottom, p.right, p.bottom});
  } else if (borderSize_ > 0) {
    canvas.DrawFrame(GetDevicePos(), scale.Length(borderSize_), borderColor_);
  }
}

bool CControlUI::DrawImage(CCanvas& canvas, const CImageAttr& image, const UiRect& control) {
  if (!manager_ || image.IsEmpty()) return false;
  bool drawn = false;
  for (const ImageDrawItem& item : image.Items()) {
    // An item that can't be painted doesn't stop the others; one success is enough for true.
    if (manager_->PaintImageItem(canvas, item, control)) drawn = true;
  }
  return drawn;
}

const DpiScale& CControlUI::Scale() const {
  static const DpiScale unity;
  return manager_ ? manager_->GetDpiScale() : unity;
}

int CControlUI::LayoutExtent(int logical, int device) const {
  const DpiScale& scale = Scale();
  if (scale.IsUnity()) return logical;
  // If the text measures 40 units but its device size needs 42 units at this scale, the result is
  // 42.
  return std::max(logical, scale.Cover(device));
}

ITextRenderer& CControlUI::Renderer() const {
  static CStandInTextRenderer standIn;
  return manager_ ? manager_->TextRenderer() : standIn;
}

const FontSpec& CControlUI::FontAt(int index) const {
  static const FontSpec fallback;
  // Without a manager the index is ignored and the same default font is returned for any value.
  return manager_ ? manager_->GetFont(index) : fallback;
}

bool CControlUI::Notify(const std::wstring& type, uintptr_t wParam, intptr_t lParam) {
  if (!manager_) return true;
  // Taken before sending, because afterwards this may be gone; only the local reference is used
  // from then on.
  const CWeakRef<CControlUI> self(this);
  manager_->SendNotify(this, type, wParam, lParam);
  return self.Get() != nullptr;
}

CControlUI* CControlUI::FindControlAt(UiPoint pt) {
  // A control that takes no mouse input gives null, so the container goes on to the siblings
  // beneath it and then to itself.
  if (!visible_ || !mouseEnabled_ || !GetDevicePos().Contains(pt)) return nullptr;
  return this;
}

bool CControlUI::DoEvent(TEventUI&) { return false; }

CursorKind CControlUI::GetCursor(UiPoint) const { return CursorKind::Arrow; }

}  // namespace DuiLib
