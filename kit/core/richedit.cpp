// CRichEditUI: a document drawn by the kit itself, wrapped at the text area's width.
#include <algorithm>

#include "kit/core/canvas.h"
#include "kit/core/controls.h"
#include "kit/core/paint_manager.h"
#include "kit/core/values.h"

namespace DuiLib {

CRichEditUI::CRichEditUI() = default;

// Replaces the document and starts it afresh, with the selection collapsed at offset 0 and the
// scroll position at the top. Setting the same text again leaves selection and scrolling alone.
void CRichEditUI::SetText(const std::wstring& text) {
  std::wstring clipped = text.substr(0, std::min<size_t>(text.size(), kMaxChars));
  // The comparison uses the clipped text, so a new text that differs only beyond kMaxChars counts
  // as no change.
  if (clipped == text_) return;
  text_ = std::move(clipped);
  anchor_ = caret_ = 0;
  scrollY_ = 0;
  reflowNeeded_ = true;
  // Without a position there is no width to wrap at, so reflowNeeded_ stays set and the next
  // layout pass does the wrapping.
  if (!pos_.IsEmpty()) {
    LayoutChildren(InnerRect());
    Invalidate();
  }
}

const FontSpec& CRichEditUI::GetFontSpec() const { return FontAt(font_); }

int CRichEditUI::LineHeight() const {
  // At least 1, because PaintLines and OffsetAt divide by this height.
  return std::max(1, Renderer().GetMetrics(DeviceFont(GetFontSpec())).Height());
}

// Rewraps only when the flag is set or the text width has changed. Code that changes the text or
// the font must set reflowNeeded_, or the old line offsets stay in use against the new text.
void CRichEditUI::Reflow() {
  const int width = DeviceTextRect().Width();
  if (!reflowNeeded_ && width == wrapWidth_) return;
  lines_ = WrapText(Renderer(), DeviceFont(GetFontSpec()), text_, width, true);
  wrapWidth_ = width;
  reflowNeeded_ = false;
}

void CRichEditUI::SetPos(const UiRect& pos) {
  // The renderer or the font may have changed since the last pass.
  reflowNeeded_ = true;
  CContainerUI::SetPos(pos);
}

void CRichEditUI::LayoutChildren(const UiRect&) {
  // With a bar, the bar is always there; it is merely idle while everything fits.
  if (vscroll_) vscroll_->SetShown(true);
  Reflow();
  const UiRect text = DeviceTextRect();
  // The range is the part of the content that does not fit: 500 pixels of lines in a 200 pixel
  // area give 300, and a scrollY_ of 400 left from a longer layout is pulled back to 300.
  const int range = std::max(0, ContentHeight() - text.Height());
  scrollY_ = std::min(scrollY_, range);
  if (vscroll_) {
    vscroll_->SetLineSize(LineHeight());
    // The range goes to the bar before the position, because the bar clamps a position to the
    // range it holds. Passing false keeps the bar from calling back into OnScroll.
    UpdateScrollBar(range, text.Height());
    vscroll_->SetScrollPos(scrollY_, false);
  }
}

// Callers may pass positions outside the document, as the wheel and the keys do; they are clamped
// here. An unchanged position returns early without a repaint.
void CRichEditUI::SetScrollPos(int pos) {
  const int range = std::max(0, ContentHeight() - DeviceTextRect().Height());
  pos = std::max(0, std::min(pos, range));
  if (pos == scrollY_) return;
  scrollY_ = pos;
  if (vscroll_) vscroll_->SetScrollPos(pos, false);
  Invalidate();
}

// Called by the bar after it has clamped and stored the position itself, so the value is taken
// over without being sent back.
void CRichEditUI::OnScroll(int pos) {
  scrollY_ = pos;
  Invalidate();
}

// Offsets are clamped to the text, and start may lie after end: the anchor and caret keep their
// roles, and readers of the selection put them in order.
void CRichEditUI::SetSel(size_t start, size_t end) {
  anchor_ = std::min(start, text_.size());
  caret_ = std::min(end, text_.size());
  Invalidate();
}

std::wstring CRichEditUI::GetSelText() const {
  const size_t from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
  return text_.substr(from, to - from);
}

void CRichEditUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"readonly") {
    readOnly_ = ParseBool(value);
  } else if (name == L"autovscroll") {
    autoVScroll_ = ParseBool(value);
  } else if (name == L"textcolor") {
    textColor_ = ParseColor(value, true);
    Invalidate();
  } else if (name == L"font") {
    font_ = ParseInt(value);
    // A font change alters both wrapping and line height, so it needs a new layout, whereas a
    // colour change needs only a repaint.
    reflowNeeded_ = true;
    NeedUpdate();
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

void CRichEditUI::DoPaint(CCanvas& canvas, const UiRect& invalid) {
  const UiRect area = GetDevicePos().Intersect(invalid);
  if (area.IsEmpty()) return;
  CControlUI::DoPaint(canvas, invalid);
  const UiRect text = DeviceTextRect().Intersect(area);
  if (!text.IsEmpty()) {
    // The clip keeps rows that are scrolled partly out of view from painting over the area around
    // the text.
    canvas.PushClip(text);
    PaintLines(canvas, text);
    canvas.PopClip();
  }
  if (ScrollBarShown()) vscroll_->DoPaint(canvas, area);
}

void CRichEditUI::PaintLines(CCanvas& canvas, const UiRect& area) {
  if (lines_.empty()) return;
  ITextRenderer& r = Renderer();
  const FontSpec font = DeviceFont(GetFontSpec());
  const UiRect text = DeviceTextRect();
  const int lh = LineHeight();
  const int top = text.top - scrollY_;
  // A textColor_ of 0 means that none is set, and the manager's default applies. The disabled
  // colour then overrides either one.
  uint32_t color = textColor_ != 0 ? textColor_ : (manager_ ? manager_->GetDefaultFontColor() : 0xFF000000);
  if (!enabled_) color = manager_ ? manager_->GetDefaultDisabledColor() : 0xFFA7A6AA;
  const uint32_t selColor = manager_ ? manager_->GetDefaultSelectedBkColor() : 0xFFBAE4FF;
  const size_t selFrom = std::min(anchor_, caret_), selTo = std::max(anchor_, caret_);
  const unsigned style = kTextLeft | kTextTop | kTextSingleLine | kTextExpandTabs | kTextNoPrefix;

  // Starts at the first row that reaches into the area. With text.top 10, scrollY_ 45 and rows of
  // 20, top is -35, so an area starting at 10 gives (10 + 35) / 20 = 2, and row 2 begins at y 5,
  // partly visible.
  const int first = std::max(0, (area.top - top) / lh);
  for (int i = first; i < GetLineCount(); ++i) {
    const int y = top + i * lh;
    if (y >= area.bottom) break;
    const TextLine& line = lines_[i];
    const wchar_t* chars = text_.data() + line.start;
    const size_t lineEnd = line.start + line.length;
    if (selFrom < selTo && selFrom <= lineEnd && selTo > line.start) {
      // The selection is cut to this line and made relative to its start. For a line of 5
      // characters at offset 10 and a selection from 12 to 20, a is 2 and b is 5. On an empty line
      // both are 0.
      const size_t a = std::max(selFrom, line.start) - line.start;
      const size_t b = std::min(selTo, lineEnd) - line.start;
      int x0 = MeasureLine(r, font, chars, a), x1 = MeasureLine(r, font, chars, b);
      // A selection that runs on past the line end shows its line break as a small cell.
      if (selTo > lineEnd) x1 += std::max(1, r.GetMetrics(font).Height() / 3);
      canvas.FillRect({text.left + x0, y, text.left + x1, y + lh}, selColor);
    }
    DrawPlainText(canvas, r, font, std::wstring(chars, line.length),
                  {text.left, y, text.right, y + lh}, color | 0xFF000000, style);
  }
}

// Maps a device point to a text offset: above the text gives 0, below the last line gives the end,
// and right of a line gives that line's end.
size_t CRichEditUI::OffsetAt(UiPoint pt) const {
  if (lines_.empty()) return 0;
  const UiRect text = DeviceTextRect();
  const int lh = LineHeight();
  const int row = (pt.y - text.top + scrollY_) / lh;
  // The sign is tested on the pixel distance, not on row, because integer division turns -5 / 20
  // into row 0.
  if (pt.y - text.top + scrollY_ < 0) return 0;
  if (row >= GetLineCount()) return text_.size();
  const TextLine& line = lines_[row];
  ITextRenderer& r = Renderer();
  const FontSpec font = DeviceFont(GetFontSpec());
  const int x = pt.x - text.left;
  int prev = 0;
  for (size_t k = 1; k <= line.length; ++k) {
    // Each prefix is measured from the line start, since the width of a tab depends on where it
    // begins. With characters 10 wide, x = 14 is past the midpoint 5 but before 15, so the result
    // is one character into the line.
    const int w = MeasureLine(r, font, text_.data() + line.start, k);
    // The boundary nearest to the pointer wins.
    if (x < (prev + w) / 2) return line.start + k - 1;
    prev = w;
  }
  return line.start + line.length;
}

// Moves by one line per call, so a drag outside the text scrolls a step with each mouse move.
void CRichEditUI::ScrollToShow(UiPoint pt) {
  const UiRect text = DeviceTextRect();
  if (pt.y < text.top) SetScrollPos(scrollY_ - LineHeight());
  if (pt.y >= text.bottom) SetScrollPos(scrollY_ + LineHeight());
}

bool CRichEditUI::DoEvent(TEventUI& event) {
  switch (event.kind) {
    case UiEventKind::ButtonDown:
    case UiEventKind::DoubleClick:
      if (event.button != MouseButton::Left || !enabled_) return true;
      anchor_ = caret_ = OffsetAt(event.pt);
      selecting_ = true;
      Invalidate();
      return true;
    case UiEventKind::MouseMove:
      if (selecting_) {
        // Scrolling comes before OffsetAt so that the caret is looked up at the new scroll
        // position.
        if (autoVScroll_) ScrollToShow(event.pt);
        const size_t at = OffsetAt(event.pt);
        if (at != caret_) {
          caret_ = at;
          Invalidate();
        }
      }
      return true;
    case UiEventKind::ButtonUp:
    case UiEventKind::CaptureLost:
      selecting_ = false;
      return true;
    case UiEventKind::Wheel: {
      const int before = scrollY_;
      SetScrollPos(WheelTarget(scrollY_, event.wheelDelta, LineHeight()));
      // At either end of a document that is taller than its view the wheel still counts as
      // handled; it is refused only when everything fits.
      return scrollY_ != before || ContentHeight() > DeviceTextRect().Height();
    }
    case UiEventKind::KeyDown:
      if (event.ctrl && event.key == kKeyC) {
        // With nothing selected the clipboard keeps its content, yet the key still counts as
        // handled.
        if (anchor_ != caret_ && manager_) manager_->SetClipboardText(GetSelText());
        return true;
      }
      if (event.ctrl && event.key == kKeyA) {
        SetSel(0, text_.size());
        return true;
      }
      switch (event.key) {
        case kKeyUp: SetScrollPos(scrollY_ - LineHeight()); return true;
        case kKeyDown: SetScrollPos(scrollY_ + LineHeight()); return true;
        case kKeyPrior: SetScrollPos(scrollY_ - DeviceTextRect().Height()); return true;
        case kKeyNext: SetScrollPos(scrollY_ + DeviceTextRect().Height()); return true;
        case kKeyHome: SetScrollPos(0); return true;
        // The content height lies beyond the last valid position, and SetScrollPos cuts it back to
        // the range.
        case kKeyEnd: SetScrollPos(ContentHeight()); return true;
        default: return false;
      }
    default:
      return CContainerUI::DoEvent(event);
  }
}

CursorKind CRichEditUI::GetCursor(UiPoint pt) const {
  return DeviceTextRect().Contains(pt) ? CursorKind::IBeam : CursorKind::Arrow;
}

}  // namespace DuiLib
