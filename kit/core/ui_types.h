// Small value types shared by every part of the kit.
#pragma once

#include <algorithm>
#include <climits>
#include <string>

namespace DuiLib {

// Coordinates are ints, and a layout may write any int as a size, padding, inset or image
// rectangle: sums and differences of such values saturate instead of overflowing.
inline int SatAdd(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, sum)));
}
inline int SatSub(int a, int b) {
  const long long diff = static_cast<long long>(a) - b;
  return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, diff)));
}

struct UiPoint {
  int x = 0, y = 0;
  bool operator==(const UiPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const UiPoint& o) const { return !(*this == o); }
};

struct UiSize {
  int cx = 0, cy = 0;
  bool operator==(const UiSize& o) const { return cx == o.cx && cy == o.cy; }
  bool operator!=(const UiSize& o) const { return !(*this == o); }
};

struct UiRect {
  int left = 0, top = 0, right = 0, bottom = 0;

  int Width() const { return SatSub(right, left); }
  int Height() const { return SatSub(bottom, top); }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(UiPoint p) const {
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
  }
  // An empty result keeps its edges clamped so that Width()/Height() never go negative.
  UiRect Intersect(const UiRect& o) const {
    UiRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
             std::min(bottom, o.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
  }
  // The smallest rectangle holding both; an empty one adds nothing.
  UiRect Union(const UiRect& o) const {
    if (IsEmpty()) return o;
    if (o.IsEmpty()) return *this;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
  }
  UiRect Offset(int dx, int dy) const {
    return {SatAdd(left, dx), SatAdd(top, dy), SatAdd(right, dx), SatAdd(bottom, dy)};
  }
  UiRect Deflate(const UiRect& insets) const {
    return {SatAdd(left, insets.left), SatAdd(top, insets.top), SatSub(right, insets.right),
            SatSub(bottom, insets.bottom)};
  }
  bool operator==(const UiRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const UiRect& o) const { return !(*this == o); }
};

// Text style bits. The values are those of the GDI DT_* flags so the host can pass them through.
enum TextStyle : unsigned {
  kTextLeft = 0x0,
  kTextCenter = 0x1,
  kTextRight = 0x2,
  kTextTop = 0x0,
  kTextVCenter = 0x4,
  kTextBottom = 0x8,
  kTextWordBreak = 0x10,
  kTextSingleLine = 0x20,
  kTextExpandTabs = 0x40,
  kTextNoPrefix = 0x800,
  kTextEndEllipsis = 0x8000,
};

// Font sizes in pixels are kept within this, so that metrics and line heights cannot overflow.
constexpr int kMaxFontSize = 4096;
inline int ClampFontSize(int size) { return std::max(0, std::min(size, kMaxFontSize)); }

struct FontSpec {
  std::wstring face;
  int size = 12;
  bool bold = false, underline = false, italic = false;
};

// A text a shown control paints, with the device font it is drawn in.
struct ShownText {
  FontSpec font;
  std::wstring text;
};

}  // namespace DuiLib
