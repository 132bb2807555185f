#include "kit/core/container.h"

#include <algorithm>

#include "kit/core/canvas.h"
#include "kit/core/controls.h"
#include "kit/core/paint_manager.h"
#include "kit/core/values.h"

namespace DuiLib {

namespace {

// The size a child asks for along one axis: 0 (stretch) or its estimate kept in its limits.
int AxisExtent(int estimate, int minimum, int maximum) {
  if (estimate == 0) return 0;
  return std::max(minimum, std::min(estimate, maximum));
}

// Space shared along one axis: each stretch child gets an equal share, the last one whatever
// the others leave over, so the remainder of the division goes to it.
struct AxisShare {
  int stretchCount = 0, share = 0, leftover = 0;
  AxisShare(int total, int fixedSum, int stretch) : stretchCount(stretch) {
    if (stretch == 0) return;
    share = std::max(0, (total - fixedSum) / stretch);
    leftover = std::max(0, total - fixedSum - share * (stretch - 1));
  }
  int Next(int* seen) const { return ++*seen == stretchCount ? leftover : share; }
};

}  // namespace

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
  // Children and the bar go first, while this control is still whole for their reaping.
  items_.clear();
  vscroll_.reset();
}

bool CContainerUI::Add(CControlUI* child) { return AddAt(child, GetCount()); }

bool CContainerUI::AddAt(CControlUI* child, int index) {
  if (!child || index < 0 || index > GetCount()) return false;
  items_.insert(items_.begin() + index, std::unique_ptr<CControlUI>(child));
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

void CContainerUI::OnScroll(int) { NeedUpdate(); }

void CContainerUI::SetManager(CPaintManagerCore* manager, CControlUI* parent) {
  CControlUI::SetManager(manager, parent);
  for (auto& item : items_) item->SetManager(manager, this);
  if (vscroll_) vscroll_->SetManager(manager, this);
}

void CContainerUI::SetPos(const UiRect& pos) {
  CControlUI::SetPos(pos);
  // Each pass decides again whether the bar is needed.
  if (vscroll_) vscroll_->SetShown(false);
  LayoutChildren(InnerRect());
}

UiRect CContainerUI::InnerRect() const {
  UiRect inner = InsetRect();
  if (ScrollBarShown()) inner.right -= vscroll_->GetFixedWidth();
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
  vscroll_->SetPos({std::max(area.left, area.right - width), area.top, area.right, area.bottom});
}

void CContainerUI::LayoutChildren(const UiRect& inner) {
  for (auto& item : items_) {
    if (!item->IsVisible()) continue;
    const UiRect& pad = item->GetPadding();
    UiRect rc = inner.Deflate(pad);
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
    EnableVerticalScrollBar(true);
    vscroll_->ApplyAttributeList(value);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

void CContainerUI::DoPaint(CCanvas& canvas, const UiRect& invalid) {
  const UiRect area = pos_.Intersect(invalid);
  if (area.IsEmpty()) return;
  CControlUI::DoPaint(canvas, invalid);
  const UiRect inner = InnerRect().Intersect(area);
  if (!inner.IsEmpty() && !items_.empty()) {
    canvas.PushClip(inner);
    for (auto& item : items_) {
      // Children outside the repainted part are skipped without a look inside them.
      if (item->IsVisible() && !item->GetPos().Intersect(inner).IsEmpty()) {
        item->DoPaint(canvas, inner);
      }
    }
    canvas.PopClip();
  }
  if (ScrollBarShown()) vscroll_->DoPaint(canvas, area);
}

CControlUI* CContainerUI::FindControlAt(UiPoint pt) {
  if (!visible_ || !pos_.Contains(pt)) return nullptr;
  if (ScrollBarShown()) {
    if (CControlUI* hit = vscroll_->FindControlAt(pt)) return hit;
  }
  if (InnerRect().Contains(pt)) {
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

void CHorizontalLayoutUI::LayoutChildren(const UiRect& inner) {
  const UiSize available{inner.Width(), inner.Height()};
  std::vector<int> extent(items_.size(), 0);
  int fixedSum = 0, stretch = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    CControlUI* c = items_[i].get();
    if (!c->IsVisible()) continue;
    extent[i] = AxisExtent(c->EstimateSize(available).cx, c->GetMinWidth(), c->GetMaxWidth());
    if (extent[i] == 0) ++stretch;
    fixedSum += extent[i] + c->GetPadding().left + c->GetPadding().right;
  }
  const AxisShare share(available.cx, fixedSum, stretch);
  int seen = 0, x = inner.left;
  for (size_t i = 0; i < items_.size(); ++i) {
    CControlUI* c = items_[i].get();
    if (!c->IsVisible()) continue;
    const UiRect& pad = c->GetPadding();
    const int width = extent[i] != 0 ? extent[i] : share.Next(&seen);
    int height = c->GetFixedHeight();
    if (height == 0) height = std::max(0, inner.Height() - pad.top - pad.bottom);
    const int left = x + pad.left, top = inner.top + pad.top;
    c->SetPos({left, top, left + width, top + height});
    x += pad.left + width + pad.right;
  }
}

void CVerticalLayoutUI::LayoutChildren(const UiRect& innerArea) {
  UiRect inner = innerArea;
  // Heights do not depend on the width for most kinds; the scroll bar (when there is one) is
  // shown when the children's fixed heights overflow, and the width is then measured again.
  auto measure = [&](const UiRect& area, std::vector<int>& extent, int& fixedSum, int& stretch) {
    const UiSize available{area.Width(), area.Height()};
    extent.assign(items_.size(), 0);
    fixedSum = 0;
    stretch = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
      CControlUI* c = items_[i].get();
      if (!c->IsVisible()) continue;
      extent[i] = AxisExtent(c->EstimateSize(available).cy, c->GetMinHeight(), c->GetMaxHeight());
      if (extent[i] == 0) ++stretch;
      fixedSum += extent[i] + c->GetPadding().top + c->GetPadding().bottom;
    }
  };
  std::vector<int> extent;
  int fixedSum = 0, stretch = 0;
  measure(inner, extent, fixedSum, stretch);
  int scrollY = 0;
  if (vscroll_) {
    if (fixedSum > inner.Height()) {
      vscroll_->SetShown(true);
      inner = InnerRect();
      measure(inner, extent, fixedSum, stretch);
      UpdateScrollBar(fixedSum - inner.Height(), inner.Height());
      scrollY = vscroll_->GetScrollPos();
    }
  }
  const AxisShare share(inner.Height(), fixedSum, stretch);
  int seen = 0, y = inner.top - scrollY;
  for (size_t i = 0; i < items_.size(); ++i) {
    CControlUI* c = items_[i].get();
    if (!c->IsVisible()) continue;
    const UiRect& pad = c->GetPadding();
    const int height = extent[i] != 0 ? extent[i] : share.Next(&seen);
    int width = c->GetFixedWidth();
    if (width == 0) width = std::max(0, inner.Width() - pad.left - pad.right);
    const int left = inner.left + pad.left, top = y + pad.top;
    c->SetPos({left, top, left + width, top + height});
    y += pad.top + height + pad.bottom;
  }
}

bool CTabLayoutUI::Add(CControlUI* child) { return AddAt(child, GetCount()); }

bool CTabLayoutUI::AddAt(CControlUI* child, int index) {
  if (!child) return false;
  const bool becomesCurrent = current_ == -1 && child->IsVisible();
  if (!becomesCurrent) child->SetVisible(false);
  if (!CContainerUI::AddAt(child, index)) return false;
  if (becomesCurrent) {
    current_ = index;
  } else if (current_ >= index) {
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
    current_ = -1;
    if (GetCount() > 0) SelectItem(std::min(index, GetCount() - 1));
  }
  return true;
}

bool CTabLayoutUI::SelectItem(int index) {
  if (index < 0 || index >= GetCount()) return false;
  if (index == current_) return true;
  const int old = current_;
  current_ = index;
  CControlUI* page = items_[index].get();
  page->SetVisible(true);
  if (manager_) manager_->OnPageSelected(page);
  for (int i = 0; i < GetCount(); ++i) {
    if (i != index) items_[i]->SetVisible(false);
  }
  NeedUpdate();
  Notify(L"tabselect", static_cast<uintptr_t>(index), old);
  return true;
}

void CTabLayoutUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"selectedid") {
    const int index = ParseInt(value);
    if (index >= 0 && index < GetCount()) SelectItem(index);
  }
  CContainerUI::SetAttribute(name, value);
}

void CTabLayoutUI::LayoutChildren(const UiRect& inner) {
  CControlUI* page = GetItemAt(current_);
  if (!page || !page->IsVisible()) return;
  const UiRect& pad = page->GetPadding();
  UiSize size = page->EstimateSize({inner.Width(), inner.Height()});
  if (size.cx == 0) size.cx = std::max(0, inner.Width() - pad.left - pad.right);
  if (size.cy == 0) size.cy = std::max(0, inner.Height() - pad.top - pad.bottom);
  const int left = inner.left + pad.left, top = inner.top + pad.top;
  page->SetPos({left, top, left + size.cx, top + size.cy});
}

}  // namespace DuiLib
