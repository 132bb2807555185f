#include "kit/core/container.h"

#include <algorithm>
#include <climits>

#include "kit/core/canvas.h"
#include "kit/core/controls.h"
#include "kit/core/paint_manager.h"
#include "kit/core/values.h"

namespace DuiLib {

namespace {

// The size a child asks for along one axis: 0 (stretch) or its estimate kept in its limits.
int AxisExtent(int estimate, int minimum, int maximum) {
  // 0 marks a stretch child, so it passes before the limits; a minimum of 20 would otherwise turn
  // it into a fixed child.
  if (estimate == 0) return 0;
  // The minimum is applied last and wins over a smaller maximum: estimate 50, minimum 80, maximum
  // 60 gives 80.
  return std::max(minimum, std::min(estimate, maximum));
}

// Space shared along one axis: each stretch child gets an equal share, the last one whatever
// the others leave over, so the remainder of the division goes to it.
struct AxisShare {
  int stretchCount = 0, share = 0, leftover = 0;
  AxisShare(int total, int fixedSum, int stretch) : stretchCount(stretch) {
    if (stretch == 0) return;
    // Widened because the fixed sum may be saturated near the int limits, where a plain int
    // subtraction could overflow.
    const long long free = static_cast<long long>(total) - fixedSum;
    share = static_cast<int>(std::max(0LL, free / stretch));
    // With 100 free and 3 stretch children the share is 33 and the last one gets 100 - 66 = 34.
    // When the fixed sizes exceed the total, both values end at 0.
    leftover = static_cast<int>(std::max(0LL, std::min<long long>(INT_MAX, free - static_cast<long long>(share) * (stretch - 1))));
  }
  // The caller keeps the counter and must call this once per visible stretch child; the call that
  // brings it to stretchCount gets the leftover.
  int Next(int* seen) const { return ++*seen == stretchCount ? leftover : share; }
};

}  // namespace

// The box algorithm works along a main axis and across it; this maps main and cross to x and y.
struct CContainerUI::Axis {
  bool vertical;
  int Main(UiSize s) const { return vertical ? s.cy : s.cx; }
  int MainStart(const UiRect& r) const { return vertical ? r.top : r.left; }
  int MainLength(const UiRect& r) const { return vertical ? r.Height() : r.Width(); }
  int CrossStart(const UiRect& r) const { return vertical ? r.left : r.top; }
  int CrossLength(const UiRect& r) const { return vertical ? r.Width() : r.Height(); }
  int Lead(const UiRect& pad) const { return vertical ? pad.top : pad.left; }
  int Trail(const UiRect& pad) const { return vertical ? pad.bottom : pad.right; }
  int CrossLead(const UiRect& pad) const { return vertical ? pad.left : pad.top; }
  int CrossTrail(const UiRect& pad) const { return vertical ? pad.right : pad.bottom; }
  int MinExtent(const CControlUI* c) const { return vertical ? c->GetMinHeight() : c->GetMinWidth(); }
  int MaxExtent(const CControlUI* c) const { return vertical ? c->GetMaxHeight() : c->GetMaxWidth(); }
  int FixedCross(const CControlUI* c) const { return vertical ? c->GetFixedWidth() : c->GetFixedHeight(); }
  UiRect Rect(int mainStart, int crossStart, int main, int cross) const {
    // In a vertical box, main start 10, cross start 5, main 20 and cross 100 give left 5, top 10,
    // right 105, bottom 30.
    const int mainEnd = SatAdd(mainStart, main), crossEnd = SatAdd(crossStart, cross);
    return vertical ? UiRect{crossStart, mainStart, crossEnd, mainEnd}
                    : UiRect{mainStart, crossStart, mainEnd, crossEnd};
  }
};

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
  // Children and the bar go first, while this control is still whole for their reaping.
  items_.clear();
  vscroll_.reset();
}

bool CContainerUI::Add(CControlUI* child) { return AddAt(child, GetCount()); }

bool CContainerUI::AddAt(CControlUI* child, int index) {
  // An index equal to the count appends. The refusal comes before the unique_ptr takes the child,
  // so ownership has not moved yet.
  if (!child || index < 0 || index > GetCount()) return false;
  items_.insert(items_.begin() + index, std::unique_ptr<CControlUI>(child));
  // The child is linked to its manager and parent first, so ControlAdded is told of a control that
  // already has its place in the tree.
  child->SetManager(manager_, this);
  if (manager_) manager_->ControlAdded(child);
  NeedUpdate();
  return true;
}

bool CContainerUI::Remove(CControlUI* child) {
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (it->get() != child) continue;
    NeedUpdate();
    items_.erase(it);
    return true;
  }
  return false;
}

void CContainerUI::RemoveAll() {
  items_.clear();
  NeedUpdate();
}

CControlUI* CContainerUI::GetItemAt(int index) const {
  // The tab layout relies on this null, since its current index is -1 while it has no page.
  if (index < 0 || index >= GetCount()) return nullptr;
  return items_[index].get();
}

int CContainerUI::GetItemIndex(const CControlUI* child) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (items_[i].get() == child) return i;
  }
  return -1;
}

void CContainerUI::SetInset(const UiRect& inset) {
  inset_ = inset;
  NeedUpdate();
}

void CContainerUI::EnableVerticalScrollBar(bool enable) {
  if (enable == (vscroll_ != nullptr)) return;
  if (enable) {
    vscroll_ = std::make_unique<CScrollBarUI>();
    vscroll_->SetOwner(this);
    vscroll_->SetManager(manager_, this);
    if (manager_) {
      if (const std::wstring* list = manager_->GetDefaultAttributeList(L"VScrollBar")) {
        vscroll_->ApplyAttributeList(*list);
      }
    }
  } else {
    vscroll_.reset();
  }
  NeedUpdate();
}

// The position is not needed here: LayoutBox reads it back from the bar during the pass requested
// now.
void CContainerUI::OnScroll(int) { NeedUpdate(); }

void CContainerUI::SetManager(CPaintManagerCore* manager, CControlUI* parent) {
  CControlUI::SetManager(manager, parent);
  for (auto& item : items_) item->SetManager(manager, this);
  if (vscroll_) vscroll_->SetManager(manager, this);
}

void CContainerUI::SetPos(const UiRect& pos) {
  // The base returns early for an unchanged rectangle, but the layout below still runs; that is
  // how a new child or inset takes effect without a change of size.
  CControlUI::SetPos(pos);
  // Each pass decides again whether the bar is needed.
  if (vscroll_) vscroll_->SetShown(false);
  // With the bar just hidden, InnerRect gives the full width, so the first measurement is made as
  // if there were no bar.
  LayoutChildren(InnerRect());
}

UiRect CContainerUI::InnerRect() const {
  UiRect inner = InsetRect();
  if (ScrollBarShown()) inner.right = SatSub(inner.right, vscroll_->GetFixedWidth());
  if (inner.right < inner.left) inner.right = inner.left;
  if (inner.bottom < inner.top) inner.bottom = inner.top;
  return inner;
}

bool CContainerUI::ScrollBarShown() const { return vscroll_ && vscroll_->IsVisible(); }

void CContainerUI::UpdateScrollBar(int range, int page) {
  if (!vscroll_) return;
  vscroll_->SetScrollRange(range);
  vscroll_->SetPageSize(page);
  const UiRect area = InsetRect();
  const int width = vscroll_->GetFixedWidth();
  vscroll_->SetPos({std::max(area.left, SatSub(area.right, width)), area.top, area.right, area.bottom});
}

void CContainerUI::LayoutChildren(const UiRect& inner) {
  for (auto& item : items_) {
    if (!item->IsVisible()) continue;
    const UiRect& pad = item->GetPadding();
    UiRect rc = inner.Deflate(pad);
    // A fixed size is measured from the padded near edge and replaces the far one, so the child
    // may reach past the inner area; DoPaint clips it there.
    if (item->GetFixedWidth() > 0) rc.right = rc.left + item->GetFixedWidth();
    if (item->GetFixedHeight() > 0) rc.bottom = rc.top + item->GetFixedHeight();
    rc.right = std::max(rc.left, rc.right);
    rc.bottom = std::max(rc.top, rc.bottom);
    item->SetPos(rc);
  }
}

void CContainerUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"inset") {
    bool ok = false;
    UiRect r = ParseRect(value, &ok);
    if (ok) SetInset(r);
  } else if (name == L"vscrollbar") {
    EnableVerticalScrollBar(ParseBool(value));
  } else if (name == L"vscrollbarstyle") {
    // Enabling first guarantees that vscroll_ exists for the next line. A bar that is already
    // there is kept, and the list is applied on top of its settings.
    EnableVerticalScrollBar(true);
    vscroll_->ApplyAttributeList(value);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

void CContainerUI::DoPaint(CCanvas& canvas, const UiRect& invalid) {
  const UiRect area = GetDevicePos().Intersect(invalid);
  if (area.IsEmpty()) return;
  // The container's own look, border included, is painted first, so children that overlap it cover
  // it.
  CControlUI::DoPaint(canvas, invalid);
  const UiRect inner = ToDevice(InnerRect()).Intersect(area);
  if (!inner.IsEmpty() && !items_.empty()) {
    canvas.PushClip(inner);
    for (auto& item : items_) {
      // Children outside the repainted part are skipped without a look inside them.
      if (item->IsVisible() && !item->GetDevicePos().Intersect(inner).IsEmpty()) {
        item->DoPaint(canvas, inner);
      }
    }
    canvas.PopClip();
  }
  // The bar is painted after the children's clip is popped, because its strip lies outside the
  // inner area.
  if (ScrollBarShown()) vscroll_->DoPaint(canvas, area);
}

void CContainerUI::ListImages(std::vector<ShownImage>& images) const {
  CControlUI::ListImages(images);
  for (const auto& item : items_) {
    if (item->IsVisible()) item->ListImages(images);
  }
}

void CContainerUI::ListTexts(std::vector<ShownText>& texts) const {
  CControlUI::ListTexts(texts);
  for (const auto& item : items_) {
    if (item->IsVisible()) item->ListTexts(texts);
  }
}

CControlUI* CContainerUI::FindControlAt(UiPoint pt) {
  // Mouse input is not tested here, unlike in the base: a container with it switched off still
  // lets its children be hit and just never returns itself.
  if (!visible_ || !GetDevicePos().Contains(pt)) return nullptr;
  if (ScrollBarShown()) {
    if (CControlUI* hit = vscroll_->FindControlAt(pt)) return hit;
  }
  // Parts of a child that stick out of the inner area are clipped in painting, so they can't be
  // hit either.
  if (ToDevice(InnerRect()).Contains(pt)) {
    // Later siblings are painted over earlier ones, so they are asked first.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
      if (CControlUI* hit = (*it)->FindControlAt(pt)) return hit;
    }
  }
  return mouseEnabled_ ? this : nullptr;
}

bool CContainerUI::DoEvent(TEventUI& event) {
  // The wheel over any part of a scrolling container moves its bar.
  if (event.kind == UiEventKind::Wheel && ScrollBarShown()) return vscroll_->DoEvent(event);
  return CControlUI::DoEvent(event);
}

void CHorizontalLayoutUI::LayoutChildren(const UiRect& inner) { LayoutBox(inner, BoxAxis::Horizontal); }

void CVerticalLayoutUI::LayoutChildren(const UiRect& inner) { LayoutBox(inner, BoxAxis::Vertical); }

void CContainerUI::LayoutBox(const UiRect& innerArea, BoxAxis orientation) {
  const Axis axis{orientation == BoxAxis::Vertical};
  UiRect inner = innerArea;
  std::vector<int> extent;
  BoxMeasure m = MeasureBox(inner, axis, extent);
  // Only the vertical box scrolls: its bar is shown when the fixed sizes overflow, and the
  // children are measured again in the narrower area.
  int scroll = 0;
  if (axis.vertical && vscroll_ && m.fixedSum > axis.MainLength(inner)) {
    // InnerRect subtracts the bar's width only while the bar is shown, so this must come before
    // it.
    vscroll_->SetShown(true);
    inner = InnerRect();
    m = MeasureBox(inner, axis, extent);
    // The range is the part of the content that doesn't fit: 500 of content in a height of 300
    // gives 200.
    UpdateScrollBar(SatSub(m.fixedSum, inner.Height()), inner.Height());
    scroll = vscroll_->GetScrollPos();
  }
  const AxisShare share(axis.MainLength(inner), m.fixedSum, m.stretch);
  // Scrolling shifts the starting point: with the area at 0 and the bar at 40, the first child
  // starts from -40.
  int seen = 0, pos = SatSub(axis.MainStart(inner), scroll);
  for (size_t i = 0; i < items_.size(); ++i) {
    CControlUI* c = items_[i].get();
    if (!c->IsVisible()) continue;
    const UiRect& pad = c->GetPadding();
    // An extent of 0 means stretch here, since hidden children were skipped above. Both loops skip
    // them, which keeps the calls to Next equal to m.stretch.
    const int main = extent[i] != 0 ? extent[i] : share.Next(&seen);
    int cross = axis.FixedCross(c);
    // Without a fixed cross size the child fills the area less its padding, and never goes below
    // 0.
    if (cross == 0) cross = std::max(0, SatSub(axis.CrossLength(inner), SatAdd(axis.CrossLead(pad), axis.CrossTrail(pad))));
    const int mainStart = SatAdd(pos, axis.Lead(pad));
    const int crossStart = SatAdd(axis.CrossStart(inner), axis.CrossLead(pad));
    c->SetPos(axis.Rect(mainStart, crossStart, main, cross));
    // With pos 10, lead 5, main 20 and trail 3, the child covers 15 to 35 and the next one starts
    // from 38.
    pos = SatAdd(SatAdd(mainStart, main), axis.Trail(pad));
  }
}

CContainerUI::BoxMeasure CContainerUI::MeasureBox(const UiRect& area, const Axis& axis,
                                                  std::vector<int>& extent) {
  const UiSize available{area.Width(), area.Height()};
  // Entries run parallel to items_, and hidden children keep 0. The reset matters because
  // LayoutBox passes the same vector again for its second measurement.
  extent.assign(items_.size(), 0);
  BoxMeasure m;
  for (size_t i = 0; i < items_.size(); ++i) {
    CControlUI* c = items_[i].get();
    if (!c->IsVisible()) continue;
    extent[i] = AxisExtent(axis.Main(c->EstimateSize(available)), axis.MinExtent(c), axis.MaxExtent(c));
    if (extent[i] == 0) ++m.stretch;
    const UiRect& pad = c->GetPadding();
    // Padding counts for stretch children too. A child of 40 with padding 5 and 5 plus a stretch
    // child with 2 and 2 give 54, so a length of 100 leaves 46 to stretch into.
    m.fixedSum = SatAdd(m.fixedSum, SatAdd(extent[i], SatAdd(axis.Lead(pad), axis.Trail(pad))));
  }
  return m;
}

bool CTabLayoutUI::Add(CControlUI* child) { return AddAt(child, GetCount()); }

bool CTabLayoutUI::AddAt(CControlUI* child, int index) {
  if (!child) return false;
  // Decided before the child is hidden below. A child that arrives hidden doesn't become the page,
  // so the choice stays open for a later one.
  const bool becomesCurrent = current_ == -1 && child->IsVisible();
  if (!becomesCurrent) child->SetVisible(false);
  if (!CContainerUI::AddAt(child, index)) return false;
  if (becomesCurrent) {
    current_ = index;
  } else if (current_ >= index) {
    // The current page moved up by one: with page 2 current, an insert at 1 makes it 3.
    ++current_;
  }
  return true;
}

bool CTabLayoutUI::Remove(CControlUI* child) {
  const int index = GetItemIndex(child);
  if (index < 0) return false;
  CContainerUI::Remove(child);
  if (index < current_) {
    --current_;
  } else if (index == current_) {
    // Cleared first, or SelectItem would take the page that slid into this index for the current
    // one and return early. Removing the last of three pages selects min(2, 1) = 1.
    current_ = -1;
    if (GetCount() > 0) SelectItem(std::min(index, GetCount() - 1));
  }
  return true;
}

bool CTabLayoutUI::SelectItem(int index) {
  if (index < 0 || index >= GetCount()) return false;
  if (index == current_) return true;
  const int old = current_;
  // Stored before any listener can run, so GetCurSel already gives the new page during the calls
  // below.
  current_ = index;
  CControlUI* page = items_[index].get();
  // Focus listeners run below and may remove pages or this tab layout.
  const CWeakRef<CControlUI> self(this);
  page->SetVisible(true);
  if (manager_) manager_->OnPageSelected(page);
  // Hiding a page can run listeners, so self and the count are tested again on each round; page is
  // only compared, not dereferenced.
  for (int i = 0; self && i < GetCount(); ++i) {
    if (items_[i].get() != page) items_[i]->SetVisible(false);
  }
  if (!self) return true;
  NeedUpdate();
  // Comes last because a listener may destroy this layout, and nothing after it touches a member.
  // The old index is -1 when there was no page.
  Notify(L"tabselect", static_cast<uintptr_t>(index), old);
  return true;
}

void CTabLayoutUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"selectedid") {
    const int index = ParseInt(value);
    // Only pages already added can be selected, so this attribute has no effect when it is set
    // before them.
    if (index >= 0 && index < GetCount()) SelectItem(index);
  }
  CContainerUI::SetAttribute(name, value);
}

void CTabLayoutUI::LayoutChildren(const UiRect& inner) {
  CControlUI* page = GetItemAt(current_);
  // Other pages keep their old rectangles; SelectItem requests the pass that places a newly chosen
  // one.
  if (!page || !page->IsVisible()) return;
  const UiRect& pad = page->GetPadding();
  UiSize size = page->EstimateSize({inner.Width(), inner.Height()});
  // A size of 0 fills the area: a width of 200 with padding 10 and 10 gives 180.
  if (size.cx == 0) size.cx = std::max(0, inner.Width() - pad.left - pad.right);
  if (size.cy == 0) size.cy = std::max(0, inner.Height() - pad.top - pad.bottom);
  const int left = inner.left + pad.left, top = inner.top + pad.top;
  page->SetPos({left, top, left + size.cx, top + size.cy});
}

}  // namespace DuiLib
