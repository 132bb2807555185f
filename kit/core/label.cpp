// CLabelUI and the label family's simpler members: CTextUI, CEditUI, CProgressUI.
#include <algorithm>
#include <climits>
#include <map>
#include <memory>

#include "kit/core/canvas.h"
#include "kit/core/controls.h"
#include "kit/core/paint_manager.h"
#include "kit/core/values.h"

namespace DuiLib {

namespace {

// The words of `align`, tested in a fixed order; a later match overrides an earlier one.
unsigned ApplyAlign(unsigned style, const std::wstring& value) {
  // Finds a word anywhere in the value, so separators do not matter: "center middle" sets both
  // kTextCenter and kTextVCenter, while "left right" ends as right because the later test clears
  // the earlier flag.
  auto has = [&](const wchar_t* word) { return value.find(word) != std::wstring::npos; };
  if (has(L"left")) style = (style & ~(kTextCenter | kTextRight | kTextBottom)) | kTextLeft;
  if (has(L"center")) style = (style & ~(kTextLeft | kTextRight)) | kTextCenter;
  if (has(L"right")) style = (style & ~(kTextLeft | kTextCenter)) | kTextRight;
  if (has(L"top")) style = (style & ~(kTextBottom | kTextVCenter)) | kTextTop;
  if (has(L"middle")) style = (style & ~(kTextTop | kTextBottom)) | kTextVCenter;
  if (has(L"bottom")) style = (style & ~(kTextTop | kTextVCenter)) | kTextBottom;
  return style;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CLabelUI

CLabelUI::CLabelUI() = default;

void CLabelUI::SetTextStyle(unsigned style) {
  textStyle_ = style;
  Invalidate();
}

// The font decides the automatic height in EstimateSize, so the parent has to lay out again; a new
// colour needs only a repaint.
void CLabelUI::SetFont(int index) {
  font_ = index;
  OnLookChanged();
  NeedParentUpdate();
}

void CLabelUI::SetTextColor(uint32_t argb) {
  textColor_ = argb;
  OnLookChanged();
  Invalidate();
}

void CLabelUI::SetDisabledTextColor(uint32_t argb) {
  disabledTextColor_ = argb;
  Invalidate();
}

void CLabelUI::SetTextPadding(const UiRect& padding) {
  textPadding_ = padding;
  OnLookChanged();
  NeedParentUpdate();
}

void CLabelUI::SetShowHtml(bool show) {
  showHtml_ = show;
  Invalidate();
}

const FontSpec& CLabelUI::GetFontSpec() const { return FontAt(font_); }

// A fixed height is kept, and only a height of 0 is worked out from the font. The width is the
// fixed one even when it is 0, as the text itself is not measured here. At a scale other than
// unity the line height is taken from both the logical and the device font, because font metrics
// need not grow exactly in step with the scale, and LayoutExtent gets both.
UiSize CLabelUI::EstimateSize(UiSize) {
  UiSize size = fixed_;
  if (size.cy == 0) {
    const int logical = Renderer().GetMetrics(GetFontSpec()).Height();
    const int device = Scale().IsUnity() ? logical : Renderer().GetMetrics(DeviceFont(GetFontSpec())).Height();
    size.cy = LayoutExtent(logical, device) + ExtraHeight();
  }
  return size;
}

void CLabelUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"align") {
    SetTextStyle(ApplyAlign(textStyle_, value));
  } else if (name == L"font") {
    SetFont(ParseInt(value));
  } else if (name == L"textcolor") {
    SetTextColor(ParseColor(value));
  } else if (name == L"disabledtextcolor") {
    SetDisabledTextColor(ParseColor(value));
  } else if (name == L"textpadding") {
    bool ok = false;
    UiRect r = ParseRect(value, &ok);
    // A malformed list leaves the earlier padding in place.
    if (ok) SetTextPadding(r);
  } else if (name == L"showhtml") {
    SetShowHtml(ParseBool(value));
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

uint32_t CLabelUI::StateTextColor() const { return textColor_; }

uint32_t CLabelUI::ResolvedTextColor() const {
  const uint32_t windowText = manager_ ? manager_->GetDefaultFontColor() : 0xFF000000;
  const uint32_t windowDisabled = manager_ ? manager_->GetDefaultDisabledColor() : 0xFFA7A6AA;
  uint32_t color = enabled_ ? StateTextColor() : disabledTextColor_;
  // A colour of 0 means none was set, so the window's default for the same state steps in. The
  // test has to come before the alpha is forced on below, since no colour is 0 after that.
  if (color == 0) color = enabled_ ? windowText : windowDisabled;
  return color | 0xFF000000;  // text is drawn opaque
}

// Parses only when the text differs from the one parsed last. Comparing the text itself catches
// every way of changing it, including CEditUI writing text_ directly. The flag covers the first
// call, when an empty text would match the empty htmlSource_. The returned reference shows new
// content once the text has changed and this is called again.
const std::vector<HtmlRun>& CLabelUI::HtmlRuns() const {
  if (!htmlParsed_ || htmlSource_ != text_) {
    htmlRuns_ = ParseHtmlText(text_);
    htmlSource_ = text_;
    htmlParsed_ = true;
  }
  return htmlRuns_;
}

HtmlStyle CLabelUI::MakeHtmlStyle(uint32_t color, int hoverLink, const DpiScale& scale) const {
  HtmlStyle s;
  CPaintManagerCore* m = manager_;
  s.defaultFont = scale.Font(FontAt(-1));
  // The scaled fonts live as long as the style.
  auto scaled = std::make_shared<std::map<int, FontSpec>>();
  // Yields null for an index outside the font list. At unity the manager's own font is handed out;
  // otherwise the scaled copy lives in the shared map. A std::map does not move its elements, so
  // pointers given out earlier stay valid while more indexes are added.
  s.fontAt = [m, scale, scaled](int index) -> const FontSpec* {
    if (!m || index < 0 || index >= m->GetFontCount()) return nullptr;
    if (scale.IsUnity()) return &m->GetFont(index);
    FontSpec& font = (*scaled)[index];
    font = scale.Font(m->GetFont(index));
    return &font;
  };
  s.imageAt = [m](const std::wstring& file) -> const Bitmap* {
    return m ? m->GetImage(file) : nullptr;
  };
  s.textColor = color;
  if (m) {
    s.linkColor = m->GetDefaultLinkFontColor();
    s.linkHoverColor = m->GetDefaultLinkHoverFontColor();
    s.selectedBkColor = m->GetDefaultSelectedBkColor();
  }
  s.hoverLink = hoverLink;
  return s;
}

// Lays out the runs in device pixels and returns the layout, from which CTextUI takes its link
// rectangles. Callers that want only the layout pass a null canvas.
HtmlLayout CLabelUI::RenderText(CCanvas* canvas, unsigned style, int hoverLink) const {
  const UiRect rc = ToDevice(pos_.Deflate(textPadding_));
  return LayoutHtmlText(Renderer(), HtmlRuns(),
                        MakeHtmlStyle(ResolvedTextColor(), hoverLink, Scale()), rc, style, canvas);
}

void CLabelUI::ListTexts(std::vector<ShownText>& texts) const {
  if (!text_.empty()) texts.push_back({DeviceFont(GetFontSpec()), text_});
}

void CLabelUI::PaintText(CCanvas& canvas) {
  if (text_.empty()) return;
  // Labels, buttons and edits always draw a single line.
  const unsigned style = (textStyle_ & ~kTextWordBreak) | kTextSingleLine | kTextNoPrefix;
  if (showHtml_) {
    RenderText(&canvas, style, -1);
    return;
  }
  DrawPlainText(canvas, Renderer(), DeviceFont(GetFontSpec()), text_,
                ToDevice(pos_.Deflate(textPadding_)), ResolvedTextColor(), style);
}

// ---------------------------------------------------------------------------------------------
// CTextUI

CTextUI::CTextUI() {
  textStyle_ = kTextLeft | kTextTop | kTextWordBreak;
  textPadding_ = {2, 0, 2, 0};
}

// The link rectangles and the hovered index belong to the old text, so both are dropped with it.
void CTextUI::SetText(const std::wstring& text) {
  linksValid_ = false;
  hoverLink_ = -1;
  CLabelUI::SetText(text);
}

void CTextUI::SetPos(const UiRect& pos) {
  // Moving shifts the link rectangles and a new width can wrap the lines differently; an unchanged
  // position keeps the cache.
  if (!(pos == pos_)) linksValid_ = false;
  CLabelUI::SetPos(pos);
}

// Finds the wrapping width first, then measures the text in it and adds the padding. A fixed width
// of 100 with the default padding of 2 on either side wraps at 96. Padding wider than the control
// gives a width of 0, not a negative one.
UiSize CTextUI::EstimateSize(UiSize available) {
  const UiRect& pad = textPadding_;
  int width = fixed_.cx > 0 ? SatSub(SatSub(fixed_.cx, pad.left), pad.right) : SatSub(available.cx, pad.right);
  width = std::max(0, width);
  UiSize text;
  if (!text_.empty()) {
    const DpiScale& scale = Scale();
    text = MeasureBlock(width, DpiScale());
    if (!scale.IsUnity()) {
      // Measured a second time with the scaled font and width, because lines may break at other
      // places there.
      const UiSize device = MeasureBlock(scale.Edge(width), scale);
      text = {LayoutExtent(text.cx, device.cx), LayoutExtent(text.cy, device.cy)};
    }
  }
  UiSize size;
  size.cx = fixed_.cx > 0 ? fixed_.cx : SatAdd(text.cx, SatAdd(pad.left, pad.right));
  // An empty text without a fixed height gets no vertical padding either, so it takes up no height
  // at all.
  size.cy = fixed_.cy > 0 ? fixed_.cy : (text.cy == 0 ? 0 : SatAdd(text.cy, SatAdd(pad.top, pad.bottom)));
  return size;
}

UiSize CTextUI::MeasureBlock(int width, const DpiScale& scale) const {
  // Vertical centring and bottom alignment are taken out because they would place the text within
  // the 9999 high measuring rectangle. Only the size is used, so the colour and the hovered link
  // passed below do not matter.
  const unsigned style = textStyle_ & ~(kTextVCenter | kTextBottom);
  if (showHtml_) {
    return LayoutHtmlText(Renderer(), HtmlRuns(), MakeHtmlStyle(0xFF000000, -1, scale),
                          {0, 0, width, 9999}, style, nullptr)
        .size;
  }
  return MeasureText(Renderer(), scale.Font(GetFontSpec()), text_, width, style);
}

void CTextUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"multiline") {
    // Only the exact word false switches to a single line; any other value, even an empty one,
    // turns wrapping on.
    if (value == L"false") {
      SetTextStyle((textStyle_ & ~kTextWordBreak) | kTextSingleLine);
    } else {
      SetTextStyle((textStyle_ & ~kTextSingleLine) | kTextWordBreak);
    }
    return;
  }
  // The base class may change the font, padding or alignment, each of which can move the links, so
  // the cache is dropped whatever the name is.
  linksValid_ = false;
  CLabelUI::SetAttribute(name, value);
}

void CTextUI::PaintText(CCanvas& canvas) {
  if (text_.empty()) return;
  const unsigned style = textStyle_ | kTextNoPrefix;
  if (showHtml_) {
    // Painting has to lay out the text anyway, so its result also refreshes the rectangles that
    // LinkAt searches. A disabled text shows no link as hovered.
    UpdateLinks(RenderText(&canvas, style, enabled_ ? hoverLink_ : -1));
    return;
  }
  DrawPlainText(canvas, Renderer(), DeviceFont(GetFontSpec()), text_,
                ToDevice(pos_.Deflate(textPadding_)), ResolvedTextColor(), style);
}

// Keeps two lists in step: linkIndex_[i] is the link that linkRects_[i] belongs to, and one link
// may own several rectangles. Links numbered kMaxClickableLinks or higher are still drawn but get
// no entry, so they react to neither hover nor click. The DPI is stored because the rectangles
// hold for that scale only.
void CTextUI::UpdateLinks(const HtmlLayout& layout) const {
  linkRects_.clear();
  linkIndex_.clear();
  for (size_t i = 0; i < layout.linkRects.size() && i < layout.linkIndexOfRect.size(); ++i) {
    if (layout.linkIndexOfRect[i] >= kMaxClickableLinks) continue;
    linkRects_.push_back(layout.linkRects[i]);
    linkIndex_.push_back(layout.linkIndexOfRect[i]);
  }
  linksValid_ = true;
  linksDpi_ = Scale().Dpi();
}

// Returns -1 where there is no link, and everywhere on a disabled or plain text. If the cache is
// stale, it is refilled by a layout that draws nothing, so this works before the first paint too.
int CTextUI::LinkAt(UiPoint pt) const {
  if (!showHtml_ || !enabled_ || text_.empty()) return -1;
  // Link rectangles are in device pixels: a new scale moves them although the layout did not.
  if (!linksValid_ || linksDpi_ != Scale().Dpi()) {
    UpdateLinks(RenderText(nullptr, textStyle_ | kTextNoPrefix, -1));
  }
  for (size_t i = 0; i < linkRects_.size(); ++i) {
    if (linkRects_[i].Contains(pt)) return linkIndex_[i];
  }
  return -1;
}

bool CTextUI::DoEvent(TEventUI& event) {
  switch (event.kind) {
    case UiEventKind::MouseMove:
    case UiEventKind::MouseEnter: {
      const int link = LinkAt(event.pt);
      // Moves within the same link, or outside all links, cause no repaint.
      if (link != hoverLink_) {
        hoverLink_ = link;
        Invalidate();
      }
      return true;
    }
    case UiEventKind::MouseLeave:
      if (hoverLink_ != -1) {
        hoverLink_ = -1;
        Invalidate();
      }
      return true;
    case UiEventKind::ButtonUp:
      if (event.button == MouseButton::Left && visible_) {
        const int link = LinkAt(event.pt);
        // The release position decides which link is reported, and the notification carries its
        // index. LinkAt gives -1 for a disabled text, so that one reports nothing.
        if (link >= 0) Notify(L"link", static_cast<uintptr_t>(link));
      }
      return true;
    default:
      return CLabelUI::DoEvent(event);
  }
}

// Unlike LinkAt, this also answers for a disabled text. A link with several rectangles yields them
// all in layout order, and an unknown index yields an empty list.
std::vector<UiRect> CTextUI::GetLinkRects(int link) const {
  std::vector<UiRect> rects;
  if (!showHtml_ || text_.empty()) return rects;
  if (!linksValid_) UpdateLinks(RenderText(nullptr, textStyle_ | kTextNoPrefix, -1));
  for (size_t i = 0; i < linkRects_.size(); ++i) {
    if (linkIndex_[i] == link) rects.push_back(linkRects_[i]);
  }
  return rects;
}

CursorKind CTextUI::GetCursor(UiPoint pt) const {
  return LinkAt(pt) >= 0 ? CursorKind::Hand : CursorKind::Arrow;
}

// ---------------------------------------------------------------------------------------------
// CEditUI

CEditUI::CEditUI() {
  textPadding_ = {4, 3, 4, 3};
  bkColor_ = 0xFFFFFFFF;
}

void CEditUI::SetText(const std::wstring& text) {
  // The text is stored first, because the field is then refreshed from what the control holds.
  CLabelUI::SetText(text);
  UpdateEditField();
}

void CEditUI::SetMaxChar(int maxChar) {
  // A negative limit is ignored: cast to size_t when typed text is cut, it would become a huge
  // number. A limit of 0 is accepted and keeps typed text empty.
  if (maxChar < 0) return;
  maxChar_ = maxChar;
  UpdateEditField();
}

void CEditUI::UpdateEditField() {
  // The user types into the field shown over a focused edit: it must show what the control holds,
  // or the next keystroke would write the old text back.
  if (focused_ && manager_) manager_->UpdateEditField(this);
}

void CEditUI::OnEditFieldTextChanged(const std::wstring& text) {
  // Writes text_ directly, since SetText would push the text back into the field while the user
  // types. With a limit of 3, "abcd" is stored as "abc". The notification comes last so that
  // listeners find the new text in the control.
  text_ = text.substr(0, static_cast<size_t>(maxChar_));
  Invalidate();
  Notify(L"textchanged");
}

void CEditUI::OnEditFieldReturn() { Notify(L"return"); }

void CEditUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"maxchar") {
    SetMaxChar(ParseInt(value));
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

bool CEditUI::DoEvent(TEventUI& event) {
  switch (event.kind) {
    case UiEventKind::MouseEnter:
      if (enabled_ && !hot_) {
        hot_ = true;
        Invalidate();
      }
      return true;
    case UiEventKind::MouseLeave:
      if (hot_) {
        hot_ = false;
        Invalidate();
      }
      return true;
    case UiEventKind::SetFocus:
      // A disabled or hidden edit can hold the focus without a field; OnStateReset shows the field
      // once the edit is enabled and visible again.
      if (enabled_ && visible_ && manager_) manager_->ShowEditField(this);
      return true;
    case UiEventKind::KillFocus:
      if (manager_) manager_->HideEditField();
      return true;
    default:
      return CLabelUI::DoEvent(event);
  }
}

CursorKind CEditUI::GetCursor(UiPoint) const {
  return enabled_ ? CursorKind::IBeam : CursorKind::Arrow;
}

void CEditUI::OnStateReset() {
  if (!enabled_) hot_ = false;
  // HideEditField does not say whose field it means, so an edit without the focus must leave it
  // alone.
  if (!focused_ || !manager_) return;
  // A focused edit keeps the focus while disabled; enabled again, it is editable again.
  if (enabled_ && visible_) {
    manager_->ShowEditField(this);
  } else {
    manager_->HideEditField();
  }
}

// ---------------------------------------------------------------------------------------------
// CProgressUI

CProgressUI::CProgressUI() { fixed_.cy = 12; }

void CProgressUI::SetMinValue(int v) {
  min_ = v;
  Invalidate();
}

void CProgressUI::SetMaxValue(int v) {
  max_ = v;
  Invalidate();
}

// The value is stored as given and limited only when painted, so value may be set before max as
// long as no paint comes between. Each call repaints, but accessibility clients hear only of a
// real change.
void CProgressUI::SetValue(int v) {
  const bool changed = value_ != v;
  value_ = v;
  Invalidate();
  if (changed && manager_) manager_->RaiseAccessibleEvent(AccEvent::ValueChange, this);
}

void CProgressUI::SetForeImage(const std::wstring& desc) {
  foreImage_.Set(desc);
  Invalidate();
}

void CProgressUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"min") {
    SetMinValue(ParseInt(value));
  } else if (name == L"max") {
    SetMaxValue(ParseInt(value));
  } else if (name == L"value") {
    SetValue(ParseInt(value));
  } else if (name == L"foreimage") {
    SetForeImage(value);
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

void CProgressUI::PaintStatusImage(CCanvas& canvas) {
  // The range is repaired here, and the repaired values are kept.
  if (min_ >= max_) {
    // Makes room for the addition below, which would overflow at INT_MAX. A range of 5 to 5
    // becomes 5 to 6.
    if (min_ == INT_MAX) min_ = INT_MAX - 1;
    max_ = min_ + 1;
  }
  value_ = std::max(min_, std::min(value_, max_));
  // Computed in 64 bits because INT_MIN to INT_MAX does not fit an int. After the repair above the
  // span is at least 1, so the division cannot be by zero.
  const long long span = static_cast<long long>(max_) - min_;
  // A width of 200 with the range 0 to 100 and the value 25 fills 50 units; fractions are cut off.
  const int filled =
      static_cast<int>(static_cast<long long>(pos_.Width()) * (static_cast<long long>(value_) - min_) / span);
  if (filled <= 0 || foreImage_.IsEmpty() || !manager_) return;
  // Each item is copied because its destination is replaced by the filled part, and the parsed
  // description must stay unchanged for the next paint.
  for (ImageDrawItem item : foreImage_.Items()) {
    item.hasDest = true;
    item.dest = {0, 0, filled, pos_.Height()};
    manager_->PaintImageItem(canvas, item, GetDevicePos());
  }
}

}  // namespace DuiLib
