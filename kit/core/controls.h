// The leaf controls of the layout language and the scroll bar and rich edit.
#pragma once

#include <string>
#include <vector>

#include "kit/core/container.h"
#include "kit/core/html_text.h"
#include "kit/core/text.h"

namespace DuiLib {

// One line of text in the control's font; the base of every control that shows a caption.
class CLabelUI : public CControlUI {
 public:
  CLabelUI();
  std::wstring GetClass() const override { return L"LabelUI"; }

  unsigned GetTextStyle() const { return textStyle_; }
  void SetTextStyle(unsigned style);
  int GetFont() const { return font_; }
  void SetFont(int index);
  uint32_t GetTextColor() const { return textColor_; }
  void SetTextColor(uint32_t argb);
  uint32_t GetDisabledTextColor() const { return disabledTextColor_; }
  void SetDisabledTextColor(uint32_t argb);
  const UiRect& GetTextPadding() const { return textPadding_; }
  void SetTextPadding(const UiRect& padding);
  bool IsShowHtml() const { return showHtml_; }
  void SetShowHtml(bool show);

  // The font the text is drawn in: the table entry, or the window's default font.
  const FontSpec& GetFontSpec() const;

  UiSize EstimateSize(UiSize available) override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  // The text in the label's own font (html-style text's markup and other fonts aside).
  void ListTexts(std::vector<ShownText>& texts) const override;

 protected:
  void PaintText(CCanvas& canvas) override;
  // Added to the font's line height when no height is fixed.
  virtual int ExtraHeight() const { return 4; }
  // The colour of the text in the current state, before the window's defaults are applied.
  virtual uint32_t StateTextColor() const;
  uint32_t ResolvedTextColor() const;
  const std::vector<HtmlRun>& HtmlRuns() const;
  // The style of html-style text with its fonts at `scale`.
  HtmlStyle MakeHtmlStyle(uint32_t color, int hoverLink, const DpiScale& scale) const;
  // Draws (or, without a canvas, measures) the text in the text rectangle, in device pixels.
  HtmlLayout RenderText(CCanvas* canvas, unsigned style, int hoverLink) const;

  unsigned textStyle_ = kTextLeft | kTextVCenter | kTextSingleLine;
  int font_ = -1;
  uint32_t textColor_ = 0, disabledTextColor_ = 0;
  UiRect textPadding_;
  bool showHtml_ = false;

 private:
  mutable std::vector<HtmlRun> htmlRuns_;
  mutable std::wstring htmlSource_;
  mutable bool htmlParsed_ = false;
};

class CButtonUI : public CLabelUI {
 public:
  CButtonUI();
  std::wstring GetClass() const override { return L"ButtonUI"; }

  void SetNormalImage(const std::wstring& desc);
  void SetHotImage(const std::wstring& desc);
  void SetPushedImage(const std::wstring& desc);
  void SetFocusedImage(const std::wstring& desc);
  void SetDisabledImage(const std::wstring& desc);
  uint32_t GetHotTextColor() const { return hotTextColor_; }
  uint32_t GetPushedTextColor() const { return pushedTextColor_; }
  bool IsHot() const { return hot_; }
  bool IsPushed() const { return pushed_; }
  bool HasFocusedImage() const { return !focusedImage_.IsEmpty(); }

  // What a click, Space or Enter does: the button raises "click".
  virtual void Activate();

  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  bool DoEvent(TEventUI& event) override;
  CursorKind GetCursor(UiPoint pt) const override;
  void ListImages(std::vector<ShownImage>& images) const override;

 protected:
  void PaintStatusImage(CCanvas& canvas) override;
  // The image of the button's present state.
  virtual const CImageAttr& StatusImage() const;
  int ExtraHeight() const override { return 8; }
  uint32_t StateTextColor() const override;
  void OnStateReset() override;
  void SetHot(bool hot);

  CImageAttr normalImage_, hotImage_, pushedImage_, focusedImage_, disabledImage_;
  uint32_t hotTextColor_ = 0, pushedTextColor_ = 0;
  bool handCursor_ = false;
  bool hot_ = false, pushed_ = false, captured_ = false;
};

// An on/off switch; options of one `group` exclude each other.
class COptionUI : public CButtonUI {
 public:
  std::wstring GetClass() const override { return L"OptionUI"; }

  bool IsSelected() const { return selected_; }
  // Sets the selection. When it changes: with applyGroup the other options of the group are
  // cleared, the option repaints and, with notify, "selectchanged" is raised before returning.
  void Selected(bool select, bool applyGroup = true, bool notify = true);
  const std::wstring& GetGroup() const { return group_; }
  void SetSelectedImage(const std::wstring& desc);

  // "click" first, while the selection is still the old one; then the flip.
  void Activate() override;

  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  bool DoEvent(TEventUI& event) override;

 protected:
  const CImageAttr& StatusImage() const override;

 private:
  bool selected_ = false;
  CImageAttr selectedImage_;
  std::wstring group_;
};

// Text over several lines; with html-style text its links are clickable.
class CTextUI : public CLabelUI {
 public:
  // At most this many links of one text react to the pointer.
  static constexpr int kMaxClickableLinks = 8;

  CTextUI();
  std::wstring GetClass() const override { return L"TextUI"; }

  void SetText(const std::wstring& text) override;
  void SetPos(const UiRect& pos) override;
  UiSize EstimateSize(UiSize available) override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  bool DoEvent(TEventUI& event) override;
  CursorKind GetCursor(UiPoint pt) const override;
  int GetHoverLink() const { return hoverLink_; }
  // Where the clickable link with this index is drawn (one rectangle per line it covers).
  std::vector<UiRect> GetLinkRects(int link) const;

 protected:
  void PaintText(CCanvas& canvas) override;

 private:
  // The clickable link under the point (device pixels), or -1.
  int LinkAt(UiPoint pt) const;
  // The size of the text laid out within `width`, with the fonts at `scale`.
  UiSize MeasureBlock(int width, const DpiScale& scale) const;
  void UpdateLinks(const HtmlLayout& layout) const;

  mutable std::vector<UiRect> linkRects_;
  mutable std::vector<int> linkIndex_;
  mutable bool linksValid_ = false;
  mutable int linksDpi_ = DpiScale::kBaseDpi;
  int hoverLink_ = -1;
};

// A one-line text box. The real editing field belongs to the host: on focus the manager's
// ShowEditField places it over the control, and the host reports back through the
// OnEditField* methods.
class CEditUI : public CLabelUI {
 public:
  CEditUI();
  std::wstring GetClass() const override { return L"EditUI"; }

  // Both reach the editing field at once while it is shown.
  void SetText(const std::wstring& text) override;
  int GetMaxChar() const { return maxChar_; }
  void SetMaxChar(int maxChar);
  bool IsHot() const { return hot_; }

  // The user changed the text in the editing field: stored (cut to maxchar) and "textchanged".
  void OnEditFieldTextChanged(const std::wstring& text);
  // Enter in the editing field: "return".
  void OnEditFieldReturn();

  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  bool DoEvent(TEventUI& event) override;
  CursorKind GetCursor(UiPoint pt) const override;

 protected:
  int ExtraHeight() const override { return 6; }
  void OnStateReset() override;
  void OnLookChanged() override { UpdateEditField(); }

 private:
  void UpdateEditField();

  int maxChar_ = 255;
  bool hot_ = false;
};

class CProgressUI : public CLabelUI {
 public:
  CProgressUI();
  std::wstring GetClass() const override { return L"ProgressUI"; }

  int GetMinValue() const { return min_; }
  int GetMaxValue() const { return max_; }
  int GetValue() const { return value_; }
  void SetMinValue(int v);
  void SetMaxValue(int v);
  // Stored as given; the range is enforced when the bar is painted.
  void SetValue(int v);
  void SetForeImage(const std::wstring& desc);

  void SetAttribute(const std::wstring& name, const std::wstring& value) override;

 protected:
  void PaintStatusImage(CCanvas& canvas) override;

 private:
  int min_ = 0, max_ = 100, value_ = 0;
  CImageAttr foreImage_;
};

// The scroll position a wheel turn leads to: three lines a notch (120), proportionally for finer
// wheels, kept within the int range.
int WheelTarget(int pos, int wheelDelta, int lineSize);

// A vertical scroll bar owned by a container: optional arrow buttons, a track and a thumb.
class CScrollBarUI : public CControlUI {
 public:
  CScrollBarUI();
  std::wstring GetClass() const override { return L"ScrollBarUI"; }

  void SetOwner(CContainerUI* owner) { owner_ = owner; }
  CContainerUI* GetOwner() const { return owner_; }
  int GetScrollRange() const { return range_; }
  void SetScrollRange(int range);  // keeps the position inside the new range
  int GetScrollPos() const { return scrollPos_; }
  // Moves the thumb; the owner hears of it through OnScroll when the position changed.
  void SetScrollPos(int pos, bool notifyOwner = true);
  int GetPageSize() const { return page_; }
  void SetPageSize(int page) { page_ = page < 0 ? 0 : page; }
  int GetLineSize() const { return line_; }
  void SetLineSize(int line) { line_ = line < 1 ? 1 : line; }
  // Shown or hidden by the owner's layout pass, without asking for another pass.
  void SetShown(bool shown) { visible_ = shown; }

  // In device pixels, like the events' points.
  UiRect GetThumbRect() const;
  UiRect GetTrackRect() const;

  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  bool DoEvent(TEventUI& event) override;

 protected:
  void PaintStatusImage(CCanvas& canvas) override;

 private:
  UiRect Button1Rect() const;
  UiRect Button2Rect() const;
  void DragThumbTo(int y);

  CContainerUI* owner_ = nullptr;
  int range_ = 0, scrollPos_ = 0, page_ = 0, line_ = 8;
  bool showButton1_ = true, showButton2_ = true, showBk_ = true;
  CImageAttr thumbNormalImage_, thumbHotImage_, thumbPushedImage_, bkNormalImage_;
  CImageAttr button1NormalImage_, button2NormalImage_;
  bool thumbHot_ = false, dragging_ = false;
  int dragOffset_ = 0;
};

// A document view: the text wrapped at the text area's width, scrolled with a vertical bar
// and the wheel; the user can select text with the mouse and copy it with Ctrl+C. The layouts
// only use it read-only.
class CRichEditUI : public CContainerUI {
 public:
  static constexpr int kMaxChars = 32767;

  CRichEditUI();
  std::wstring GetClass() const override { return L"RichEditUI"; }

  void SetText(const std::wstring& text) override;
  bool IsReadOnly() const { return readOnly_; }
  uint32_t GetTextColor() const { return textColor_; }
  int GetFont() const { return font_; }
  const FontSpec& GetFontSpec() const;
  // The text area: the item rectangle less the inset and less a shown scroll bar.
  UiRect GetTextRect() const { return InnerRect(); }
  int GetLineCount() const { return static_cast<int>(lines_.size()); }
  // The document's lines as last wrapped (character offsets into the text).
  const std::vector<TextLine>& GetLines() const { return lines_; }
  int GetScrollPos() const { return scrollY_; }
  void SetScrollPos(int pos);
  // Selection as character offsets [start, end).
  void SetSel(size_t start, size_t end);
  std::wstring GetSelText() const;

  void OnScroll(int pos) override;
  void SetPos(const UiRect& pos) override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void DoPaint(CCanvas& canvas, const UiRect& invalid) override;
  bool DoEvent(TEventUI& event) override;
  CursorKind GetCursor(UiPoint pt) const override;

 protected:
  void LayoutChildren(const UiRect& inner) override;

 private:
  // The document is laid out, scrolled and hit-tested in device pixels.
  UiRect DeviceTextRect() const { return ToDevice(InnerRect()); }
  int LineHeight() const;
  int ContentHeight() const { return LineHeight() * static_cast<int>(lines_.size()); }
  void Reflow();
  void ScrollToShow(UiPoint pt);
  size_t OffsetAt(UiPoint pt) const;
  void PaintLines(CCanvas& canvas, const UiRect& area);

  bool readOnly_ = false, autoVScroll_ = false, selecting_ = false;
  uint32_t textColor_ = 0;
  int font_ = -1;
  int scrollY_ = 0;
  int wrapWidth_ = -1;
  bool reflowNeeded_ = true;
  std::vector<TextLine> lines_;
  size_t anchor_ = 0, caret_ = 0;
};

}  // namespace DuiLib
