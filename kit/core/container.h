// Controls that hold children: the container base, the two linear layouts and the tab layout.
#pragma once

#include <memory>
#include <vector>

#include "kit/core/control.h"

namespace DuiLib {

class CScrollBarUI;

class CContainerUI : public CControlUI {
 public:
  CContainerUI();
  ~CContainerUI() override;

  std::wstring GetClass() const override { return L"ContainerUI"; }

  // Takes ownership of the child. False (and the caller keeps the child) when refused.
  virtual bool Add(CControlUI* child);
  virtual bool AddAt(CControlUI* child, int index);
  // Destroys the child.
  virtual bool Remove(CControlUI* child);
  void RemoveAll();
  int GetCount() const { return static_cast<int>(items_.size()); }
  CControlUI* GetItemAt(int index) const;
  int GetItemIndex(const CControlUI* child) const;

  const UiRect& GetInset() const { return inset_; }
  void SetInset(const UiRect& inset);

  // The vertical scroll bar: created with the window's "VScrollBar" default list.
  void EnableVerticalScrollBar(bool enable);
  CScrollBarUI* GetVerticalScrollBar() const { return vscroll_.get(); }
  // Called by the scroll bar when the user moved it.
  virtual void OnScroll(int pos);

  void SetManager(CPaintManagerCore* manager, CControlUI* parent) override;
  void SetPos(const UiRect& pos) override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void DoPaint(CCanvas& canvas, const UiRect& invalid) override;
  CControlUI* FindControlAt(UiPoint pt) override;
  bool DoEvent(TEventUI& event) override;
  void ListImages(std::vector<ShownImage>& images) const override;
  void ListTexts(std::vector<ShownText>& texts) const override;

 protected:
  // The item rectangle less the inset and less a visible vertical scroll bar.
  UiRect InnerRect() const;
  // The item rectangle less the inset: the area the scroll bar sits in.
  UiRect InsetRect() const { return pos_.Deflate(inset_); }
  // Places the visible children inside `inner`; the base puts each over the whole area.
  virtual void LayoutChildren(const UiRect& inner);
  // The box layout, one algorithm for both orientations: the children are placed one after
  // another along the main axis and fill the cross axis; only the vertical box scrolls.
  enum class BoxAxis { Horizontal, Vertical };
  void LayoutBox(const UiRect& inner, BoxAxis orientation);
  // Shows or hides the scroll bar with this range and places it at the inset area's right edge.
  void UpdateScrollBar(int range, int page);
  bool ScrollBarShown() const;

 private:
  struct Axis;
  struct BoxMeasure {
    int fixedSum = 0;  // the estimates and the paddings along the main axis
    int stretch = 0;   // children whose estimate is 0
  };
  // Each visible child's estimate along the main axis, kept in its limits (0: stretch).
  BoxMeasure MeasureBox(const UiRect& area, const Axis& axis, std::vector<int>& extent);

 protected:

  std::vector<std::unique_ptr<CControlUI>> items_;
  UiRect inset_;
  std::unique_ptr<CScrollBarUI> vscroll_;
};

class CHorizontalLayoutUI : public CContainerUI {
 public:
  std::wstring GetClass() const override { return L"HorizontalLayoutUI"; }

 protected:
  void LayoutChildren(const UiRect& inner) override;
};

class CVerticalLayoutUI : public CContainerUI {
 public:
  std::wstring GetClass() const override { return L"VerticalLayoutUI"; }

 protected:
  void LayoutChildren(const UiRect& inner) override;
};

// Shows one child (the current page) at a time.
class CTabLayoutUI : public CContainerUI {
 public:
  std::wstring GetClass() const override { return L"TabLayoutUI"; }

  // The first child that is visible when added becomes the current page; later ones are hidden.
  bool Add(CControlUI* child) override;
  bool AddAt(CControlUI* child, int index) override;
  bool Remove(CControlUI* child) override;
  int GetCurSel() const { return current_; }
  // False for an index outside the pages; true without any effect for the current page.
  // Otherwise shows that page, gives it the focus, hides the others, lays out again and raises
  // "tabselect" (new index, old index).
  bool SelectItem(int index);

  void SetAttribute(const std::wstring& name, const std::wstring& value) override;

 protected:
  void LayoutChildren(const UiRect& inner) override;

 private:
  int current_ = -1;
};

}  // namespace DuiLib
