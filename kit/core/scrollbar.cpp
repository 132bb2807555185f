/*
 * A vertical scroll bar that turns clicks, drags and wheel turns into a position between 0 and its
 * range, and paints itself from images. All changes of position go through SetScrollPos, which
 * clamps, repaints and, if asked, tells the owner. The button, track and thumb rectangles are
 * computed afresh from the current device position, so hit testing and painting agree. The owner
 * sets the range before the position, since the position is clamped to it.
 */
#include <algorithm>
#include <climits>

#include "kit/core/canvas.h"
#include "kit/core/controls.h"
#include "kit/core/values.h"

namespace DuiLib {

namespace {

constexpr int kMinThumb = 16;

}  // namespace

// One wheel notch of 120 moves three lines, and a positive delta moves up: position 100 with lines
// of 20 goes to 40. The result is not limited to any scroll range; callers pass it to a
// SetScrollPos that does this.
int WheelTarget(int pos, int wheelDelta, int lineSize) {
  // Multiplying before dividing keeps fractions of a notch: a delta of 40 with lines of 20 still
  // moves 20. The 64-bit type keeps the product from overflowing.
  const long long target = pos - static_cast<long long>(wheelDelta) * 3 * lineSize / 120;
  return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, target)));
}

CScrollBarUI::CScrollBarUI() { fixed_.cx = 16; }

void CScrollBarUI::SetScrollRange(int range) {
  range_ = std::max(0, range);
  // A shrinking range pulls the position back silently; the owner is not notified.
  if (scrollPos_ > range_) SetScrollPos(range_, false);
  Invalidate();
}

void CScrollBarUI::SetScrollPos(int pos, bool notifyOwner) {
  pos = std::max(0, std::min(pos, range_));
  // An unchanged position ends here, so the owner hears only of real moves.
  if (pos == scrollPos_) return;
  scrollPos_ = pos;
  Invalidate();
  if (notifyOwner && owner_) owner_->OnScroll(pos);
}

UiRect CScrollBarUI::Button1Rect() const {
  const UiRect bar = GetDevicePos();
  UiRect r = bar;
  // Buttons are as high as the bar is wide, cut to the bar. A hidden one has no height, which lets
  // the track reach the bar's end.
  r.bottom = showButton1_ ? std::min(bar.bottom, bar.top + bar.Width()) : bar.top;
  return r;
}

UiRect CScrollBarUI::Button2Rect() const {
  const UiRect bar = GetDevicePos();
  UiRect r = bar;
  r.top = showButton2_ ? std::max(bar.top, bar.bottom - bar.Width()) : bar.bottom;
  return r;
}

UiRect CScrollBarUI::GetTrackRect() const {
  UiRect r = GetDevicePos();
  r.top = Button1Rect().bottom;
  // In a bar too short for both buttons the track gets zero height rather than a negative one.
  r.bottom = std::max(r.top, Button2Rect().top);
  return r;
}

UiRect CScrollBarUI::GetThumbRect() const {
  const UiRect track = GetTrackRect();
  if (range_ <= 0 || track.IsEmpty()) return {track.left, track.top, track.right, track.top};
  const long long len = track.Height();
  // The thumb takes the page's share of the whole content. A track of 168 with range 300 and page
  // 100 gives 168 * 100 / 400 = 42.
  long long thumb = page_ > 0 ? len * page_ / (static_cast<long long>(range_) + page_) : len / 2;
  // The minimum length is itself limited to the track, so the thumb never grows longer than it.
  thumb = std::max<long long>(std::min<long long>(Scale().Length(kMinThumb), len), thumb);
  // The position is spread over the free part of the track: at position 150 of 300 the thumb above
  // starts (168 - 42) * 150 / 300 = 63 below the track's top.
  const long long top = track.top + (len - thumb) * scrollPos_ / range_;
  return {track.left, static_cast<int>(top), track.right, static_cast<int>(top + thumb)};
}

void CScrollBarUI::DragThumbTo(int thumbTop) {
  const UiRect track = GetTrackRect();
  const int movable = track.Height() - GetThumbRect().Height();
  // When the thumb fills the track there is no way to move it, and the division below would be by
  // zero.
  if (movable <= 0) return;
  const long long offset = std::max(0, std::min(thumbTop - track.top, movable));
  // Reverses the formula in GetThumbRect, rounding to the nearest position: offset 63 of 126 over
  // a range of 300 gives 150.
  SetScrollPos(static_cast<int>((offset * range_ + movable / 2) / movable));
}

void CScrollBarUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"showbutton1") {
    showButton1_ = ParseBool(value);
  } else if (name == L"showbutton2") {
    showButton2_ = ParseBool(value);
  } else if (name == L"showbk") {
    showBk_ = ParseBool(value);
  } else if (name == L"thumbnormalimage") {
    thumbNormalImage_.Set(value);
  } else if (name == L"thumbhotimage") {
    thumbHotImage_.Set(value);
  } else if (name == L"thumbpushedimage") {
    thumbPushedImage_.Set(value);
  } else if (name == L"bknormalimage") {
    bkNormalImage_.Set(value);
  } else if (name == L"button1normalimage") {
    button1NormalImage_.Set(value);
  } else if (name == L"button2normalimage") {
    button2NormalImage_.Set(value);
  } else if (name == L"linesize") {
    SetLineSize(ParseInt(value));
  } else {
    CControlUI::SetAttribute(name, value);
    return;
  }
  Invalidate();
}

bool CScrollBarUI::DoEvent(TEventUI& event) {
  switch (event.kind) {
    case UiEventKind::ButtonDown:
    case UiEventKind::DoubleClick: {
      if (event.button != MouseButton::Left || !enabled_ || range_ <= 0) return true;
      const UiRect thumb = GetThumbRect();
      if (showButton1_ && Button1Rect().Contains(event.pt)) {
        SetScrollPos(scrollPos_ - line_);
      } else if (showButton2_ && Button2Rect().Contains(event.pt)) {
        SetScrollPos(scrollPos_ + line_);
      } else if (thumb.Contains(event.pt)) {
        dragging_ = true;
        // Remembers where the thumb was gripped, so it does not jump to the pointer on the first
        // move.
        dragOffset_ = event.pt.y - thumb.top;
        Invalidate();
      } else if (event.pt.y < thumb.top) {
        // A click beside the thumb moves a page, or a line if that is larger, so the bar still
        // moves when no page size is set.
        SetScrollPos(scrollPos_ - std::max(line_, page_));
      } else {
        SetScrollPos(scrollPos_ + std::max(line_, page_));
      }
      return true;
    }
    case UiEventKind::MouseMove:
      if (dragging_) {
        DragThumbTo(event.pt.y - dragOffset_);
      } else if (GetThumbRect().Contains(event.pt) != thumbHot_) {
        thumbHot_ = !thumbHot_;
        Invalidate();
      }
      return true;
    case UiEventKind::ButtonUp:
    case UiEventKind::CaptureLost:
      if (dragging_) {
        dragging_ = false;
        Invalidate();
      }
      return true;
    case UiEventKind::MouseLeave:
      if (thumbHot_) {
        thumbHot_ = false;
        Invalidate();
      }
      return true;
    case UiEventKind::Wheel:
      // An idle bar leaves the wheel event unhandled.
      if (range_ <= 0) return false;
      SetScrollPos(WheelTarget(scrollPos_, event.wheelDelta, line_));
      return true;
    default:
      return false;
  }
}

void CScrollBarUI::PaintStatusImage(CCanvas& canvas) {
  if (showBk_) DrawImage(canvas, bkNormalImage_);
  if (showButton1_) DrawImage(canvas, button1NormalImage_, Button1Rect());
  if (showButton2_) DrawImage(canvas, button2NormalImage_, Button2Rect());
  // Nothing to scroll: the bar shows its track only.
  if (range_ <= 0 || !enabled_) return;
  const CImageAttr* thumb = &thumbNormalImage_;
  // An empty pushed image falls through to the hot one, and that in turn to the normal one.
  if (dragging_ && !thumbPushedImage_.IsEmpty()) {
    thumb = &thumbPushedImage_;
  } else if (thumbHot_ && !thumbHotImage_.IsEmpty()) {
    thumb = &thumbHotImage_;
  }
  DrawImage(canvas, *thumb, GetThumbRect());
}

}  // namespace DuiLib
