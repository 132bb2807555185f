#include "kit/core/canvas.h"

#include <algorithm>
#include <cmath>

namespace DuiLib {

namespace {

// round(c * a / 255) for c, a in 0..255.
inline uint32_t MulDiv255(uint32_t c, uint32_t a) {
  // Divides by 255 without a division. For c = 200 and a = 128, t is 25728, t >> 8 is 100, and
  // 25828 >> 8 gives 100, the rounded value of 100.39.
  uint32_t t = c * a + 128;
  return (t + (t >> 8)) >> 8;
}

inline uint32_t ScalePremul(uint32_t p, uint32_t k) {
  if (k >= 255) return p;
  if (k == 0) return 0;
  // Alpha is scaled together with the colours, which keeps the pixel premultiplied.
  return (MulDiv255(p >> 24, k) << 24) | (MulDiv255((p >> 16) & 0xFF, k) << 16) |
         (MulDiv255((p >> 8) & 0xFF, k) << 8) | MulDiv255(p & 0xFF, k);
}

// Premultiplied "source over".
inline uint32_t Over(uint32_t src, uint32_t dst) {
  uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (src == 0) return dst;
  uint32_t inv = 255 - sa;
  // Half-transparent white 0x80808080 over opaque black gives inv = 127, alpha 128 + 127 = 255 and
  // colours 128 + 0, so the result is 0xFF808080.
  uint32_t a = sa + MulDiv255(dst >> 24, inv);
  uint32_t r = ((src >> 16) & 0xFF) + MulDiv255((dst >> 16) & 0xFF, inv);
  uint32_t g = ((src >> 8) & 0xFF) + MulDiv255((dst >> 8) & 0xFF, inv);
  uint32_t b = (src & 0xFF) + MulDiv255(dst & 0xFF, inv);
  // The limits keep a sum above 255, possible when a colour channel exceeds its alpha, from
  // spilling into the neighbouring channel.
  return (std::min(a, 255u) << 24) | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) |
         std::min(b, 255u);
}

// Resampling taps of one axis: for each destination pixel, the source pixels it covers and
// their share of it (area weights summing to exactly kWeightOne). This averages when shrinking
// and keeps edges sharp when enlarging.
constexpr int64_t kWeightOne = 4096;

// The taps of all destination pixels lie one after another in index and weight. Entry i of first
// and count marks the run for pixel from + i.
struct Taps {
  std::vector<int> first, count;   // per destination pixel
  std::vector<int> index;          // source pixel of each tap
  std::vector<uint32_t> weight;    // weight of each tap
};

// Destination pixels [from, to) of a span of dstLen pixels showing srcLen source pixels from srcStart.
Taps BuildTaps(int srcStart, int srcLen, int dstLen, int from, int to) {
  Taps t;
  for (int d = from; d < to; ++d) {
    t.first.push_back(static_cast<int>(t.index.size()));
    // Positions in units of 1/dstLen source pixel.
    int64_t a = int64_t(d) * srcLen, b = int64_t(d + 1) * srcLen;
    int64_t k = a / dstLen, prevCum = 0;
    for (; k * dstLen < b; ++k) {
      int64_t end = std::min(b, (k + 1) * dstLen);
      // Weights are differences of a rounded running total, so rounding errors cannot add up. With
      // 3 source pixels on 2, pixel 0 covers 0 to 3 in half-pixel units: the totals are 2731 and
      // 4096, giving weights 2731 and 1365. The last total is exactly kWeightOne because b - a
      // equals srcLen.
      int64_t cum = ((end - a) * kWeightOne + srcLen / 2) / srcLen;
      // A source pixel whose share rounds to nothing gets no tap.
      if (cum > prevCum) {
        t.index.push_back(srcStart + static_cast<int>(k));
        t.weight.push_back(static_cast<uint32_t>(cum - prevCum));
      }
      prevCum = cum;
    }
    t.count.push_back(static_cast<int>(t.index.size()) - t.first.back());
  }
  return t;
}

// Per destination column of `tx`, the weighted sums of alpha, red, green and blue of one source
// row: at most 255 * kWeightOne each, so 32 bits hold them.
void SumRow(const uint32_t* row, const Taps& tx, uint32_t* sums) {
  for (size_t i = 0; i < tx.count.size(); ++i) {
    uint32_t a = 0, r = 0, g = 0, b = 0;
    for (int u = tx.first[i]; u < tx.first[i] + tx.count[i]; ++u) {
      const uint32_t wgt = tx.weight[u], p = row[tx.index[u]];
      a += (p >> 24) * wgt;
      r += ((p >> 16) & 0xFF) * wgt;
      g += ((p >> 8) & 0xFF) * wgt;
      b += (p & 0xFF) * wgt;
    }
    sums[4 * i] = a;
    sums[4 * i + 1] = r;
    sums[4 * i + 2] = g;
    sums[4 * i + 3] = b;
  }
}

// Splits [start, end) of a source axis and of a destination axis into the three pieces of
// nine-part scaling. Corners keep their size unless the destination is too small for them.
struct Split3 {
  int src[4], dst[4];
};

// With corners of 10, a source of 0..30 on a destination of 0..100 gives cuts 0, 10, 20, 30 and 0,
// 10, 90, 100. On a destination of 0..15 the near corner keeps 10, the far one is squeezed into 5
// and the middle is empty. Both spans must have a non-negative length, or the clamp limits would
// be reversed.
Split3 SplitAxis(int srcStart, int srcEnd, int dstStart, int dstEnd, int near, int far) {
  int srcLen = srcEnd - srcStart, dstLen = dstEnd - dstStart;
  near = std::clamp(near, 0, srcLen);
  far = std::clamp(far, 0, srcLen - near);
  int dNear = std::min(near, dstLen);
  int dFar = std::min(far, dstLen - dNear);
  return {{srcStart, srcStart + near, srcEnd - far, srcEnd},
          {dstStart, dstStart + dNear, dstEnd - dFar, dstEnd}};
}

UiRect Piece(const int* xs, const int* ys, int col, int row) {
  // Each array holds four cut positions, so col and row must be 0 to 2.
  return {xs[col], ys[row], xs[col + 1], ys[row + 1]};
}

// Repeats `src` over `dst` at its own size along the tiled axes; along an untiled axis each
// copy is stretched over the whole of dst. The last copy is cut, not squeezed.
void DrawTiled(CCanvas& canvas, const Bitmap& bmp, const UiRect& src, const UiRect& dst,
               bool xtiled, bool ytiled, uint8_t fade) {
  int stepX = xtiled ? src.Width() : dst.Width();
  int stepY = ytiled ? src.Height() : dst.Height();
  if (stepX <= 0 || stepY <= 0) return;
  // Only copies that meet the clip are visited. With dst.left 10, a step of 20 and a visible left
  // edge of 55, drawing starts at 10 + 45 / 20 * 20 = 50.
  UiRect visible = dst.Intersect(canvas.ClipBox());
  if (visible.IsEmpty()) return;
  // Start at the first copy that reaches into the visible part.
  int x0 = dst.left + (visible.left - dst.left) / stepX * stepX;
  int y0 = dst.top + (visible.top - dst.top) / stepY * stepY;
  for (int y = y0; y < visible.bottom; y += stepY) {
    int h = std::min(stepY, dst.bottom - y);
    for (int x = x0; x < visible.right; x += stepX) {
      int w = std::min(stepX, dst.right - x);
      UiRect piece{src.left, src.top, xtiled ? src.left + w : src.right,
                   ytiled ? src.top + h : src.bottom};
      canvas.DrawBitmap(bmp, piece, {x, y, x + w, y + h}, fade);
    }
  }
}

}  // namespace

unsigned RoundRectCoverage(const UiRect& r, int ellipseW, int ellipseH, int x, int y) {
  if (!r.Contains({x, y})) return 0;
  // The ellipse sizes are full axes, so a width of 10 means a radius of 5.
  double rx = std::min(ellipseW / 2.0, r.Width() / 2.0);
  double ry = std::min(ellipseH / 2.0, r.Height() / 2.0);
  if (rx <= 0 || ry <= 0) return 255;
  // Centre of the corner arc this pixel may touch; pixels off every arc are fully inside.
  double cx, cy;
  if (x < r.left + rx) cx = r.left + rx;
  else if (x + 1 > r.right - rx) cx = r.right - rx;
  else return 255;
  if (y < r.top + ry) cy = r.top + ry;
  else if (y + 1 > r.bottom - ry) cy = r.bottom - ry;
  else return 255;
  bool leftArc = cx < r.left + r.Width() / 2.0, topArc = cy < r.top + r.Height() / 2.0;
  int inside = 0;
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) {
      double sx = x + (i + 0.5) / 4, sy = y + (j + 0.5) / 4;
      double dx = leftArc ? std::max(0.0, cx - sx) : std::max(0.0, sx - cx);
      double dy = topArc ? std::max(0.0, cy - sy) : std::max(0.0, sy - cy);
      if ((dx * dx) / (rx * rx) + (dy * dy) / (ry * ry) <= 1.0) ++inside;
    }
  }
  // Maps 0 to 16 hits onto 0 to 255 with rounding: 8 hits give 128 and 16 give 255.
  return static_cast<unsigned>((inside * 255 + 8) / 16);
}

CCanvas::CCanvas(uint32_t* pixels, int width, int height, int stridePixels)
    : pixels_(pixels),
      width_(pixels ? std::max(0, width) : 0),
      height_(pixels ? std::max(0, height) : 0),
      stride_(stridePixels) {
  // The base clip is the whole buffer. Null pixels make it empty, so the drawing loops never reach
  // the buffer.
  clips_.push_back({UiRect{0, 0, width_, height_}, {}});
}

uint32_t CCanvas::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<ptrdiff_t>(y) * stride_ + x];
}

void CCanvas::PushClip(const UiRect& r) {
  const Clip& top = clips_.back();
  clips_.push_back({top.box.Intersect(r), top.rounds});
}

namespace {

// Numbers the lines (columns or rows) of [from, to) that cross a corner arc 0, 1, ... and marks
// those that lie between the arcs, which `between` tells, with -1. Returns how many cross one.
template <typename Between>
int SlotLines(int from, int to, Between between, std::vector<int>& slots) {
  int count = 0;
  slots.resize(static_cast<size_t>(std::max(0, to - from)));
  for (int i = from; i < to; ++i) slots[static_cast<size_t>(i - from)] = between(i) ? -1 : count++;
  return count;
}

}  // namespace

void CCanvas::PushRoundClip(const UiRect& r, int ellipseW, int ellipseH) {
  if (ellipseW <= 0 || ellipseH <= 0) {
    PushClip(r);
    return;
  }
  const Clip& top = clips_.back();
  Clip next{top.box.Intersect(r), top.rounds};
  if (!next.box.IsEmpty()) {
    RoundEdge edge;
    edge.box = next.box;
    // The same tests as RoundRectCoverage's: a column or row off every arc is fully inside.
    const double rx = std::min(ellipseW / 2.0, r.Width() / 2.0);
    const double ry = std::min(ellipseH / 2.0, r.Height() / 2.0);
    edge.gridWidth = SlotLines(next.box.left, next.box.right,
                               [&](int x) { return !(x < r.left + rx) && !(x + 1 > r.right - rx); },
                               edge.colSlot);
    const int gridHeight = SlotLines(next.box.top, next.box.bottom,
                                     [&](int y) { return !(y < r.top + ry) && !(y + 1 > r.bottom - ry); },
                                     edge.rowSlot);
    edge.grid.resize(static_cast<size_t>(edge.gridWidth) * gridHeight);
    const auto between = std::find(edge.colSlot.begin(), edge.colSlot.end(), -1);
    edge.wholeLeft = next.box.left + static_cast<int>(between - edge.colSlot.begin());
    edge.wholeRight = edge.wholeLeft + static_cast<int>(std::count(edge.colSlot.begin(), edge.colSlot.end(), -1));
    for (int y = next.box.top; y < next.box.bottom; ++y) {
      const int row = edge.rowSlot[static_cast<size_t>(y - next.box.top)];
      if (row < 0) continue;
      for (int x = next.box.left; x < next.box.right; ++x) {
        const int col = edge.colSlot[static_cast<size_t>(x - next.box.left)];
        if (col >= 0)
          edge.grid[static_cast<size_t>(row) * edge.gridWidth + col] =
              static_cast<uint8_t>(RoundRectCoverage(r, ellipseW, ellipseH, x, y));
      }
    }
    rounds_.push_back(std::move(edge));
    next.rounds = rounds_.size();
  }
  clips_.push_back(next);
}

void CCanvas::PopClip() {
  if (clips_.size() > 1) clips_.pop_back();
  rounds_.resize(clips_.back().rounds);
}

unsigned CCanvas::RoundEdge::At(int x, int y) const {
  const int col = colSlot[static_cast<size_t>(x - box.left)];
  const int row = rowSlot[static_cast<size_t>(y - box.top)];
  if (col < 0 || row < 0) return 255;
  return grid[static_cast<size_t>(row) * gridWidth + col];
}

unsigned CCanvas::ClipCoverage(int x, int y) const {
  // Nested rounded clips multiply, outermost first.
  unsigned coverage = 255;
  for (size_t i = 0; i < clips_.back().rounds; ++i) coverage = MulDiv255(coverage, rounds_[i].At(x, y));
  return coverage;
}

void CCanvas::WholeSpan(int y, int& left, int& right) const {
  const int end = right;
  for (size_t i = 0; i < clips_.back().rounds; ++i) {
    const RoundEdge& edge = rounds_[i];
    if (edge.rowSlot[static_cast<size_t>(y - edge.box.top)] < 0) continue;  // a row between the arcs
    left = std::max(left, edge.wholeLeft);
    right = std::min(right, edge.wholeRight);
  }
  left = std::min(left, end);
  right = std::max(right, left);
}

void CCanvas::Blend(int x, int y, uint32_t premul, unsigned coverage) {
  uint32_t& dst = Row(y)[x];
  dst = Over(ScalePremul(premul, coverage), dst);
}

// coverageAt is called only for pixels inside both r and the clip box, so callers may index their
// own data relative to r without checking.
template <typename CoverageFn>
void CCanvas::FillCoverage(const UiRect& r, uint32_t argb, CoverageFn coverageAt) {
  uint32_t premul = Premultiply(argb);
  if (premul == 0) return;
  UiRect area = r.Intersect(ClipBox());
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      unsigned cov = MulDiv255(coverageAt(x, y), ClipCoverage(x, y));
      if (cov) Blend(x, y, premul, cov);
    }
  }
}

void CCanvas::FillRect(const UiRect& r, uint32_t argb) {
  if ((argb >> 24) != 0xFF) {
    FillCoverage(r, argb, [](int, int) { return 255u; });
    return;
  }
  // An opaque colour is set where the clip covers a pixel whole, and blended by the coverage of
  // the rounded edges alone.
  const UiRect area = r.Intersect(ClipBox());
  for (int y = area.top; y < area.bottom; ++y) {
    int left = area.left, right = area.right;
    WholeSpan(y, left, right);
    std::fill(Row(y) + left, Row(y) + right, argb);
    for (int x = area.left; x < left; ++x) Blend(x, y, argb, ClipCoverage(x, y));
    for (int x = right; x < area.right; ++x) Blend(x, y, argb, ClipCoverage(x, y));
  }
}

void CCanvas::DrawFrame(const UiRect& r, int width, uint32_t argb) {
  if (width <= 0 || r.IsEmpty()) return;
  // Four non-overlapping bands, so a translucent colour is not blended twice at the corners.
  int innerTop = std::min(r.top + width, r.bottom);
  // Limiting each inner edge by the opposite one keeps thick frames from overlapping. For a height
  // of 10 and a width of 8, the top band is 0..8, the bottom band 8..10, and the side bands are
  // empty.
  int innerBottom = std::max(r.bottom - width, innerTop);
  int innerLeft = std::min(r.left + width, r.right);
  int innerRight = std::max(r.right - width, innerLeft);
  FillRect({r.left, r.top, r.right, innerTop}, argb);
  FillRect({r.left, innerBottom, r.right, r.bottom}, argb);
  FillRect({r.left, innerTop, innerLeft, innerBottom}, argb);
  FillRect({innerRight, innerTop, r.right, innerBottom}, argb);
}

void CCanvas::DrawRoundFrame(const UiRect& r, int width, int ellipseW, int ellipseH, uint32_t argb) {
  if (width <= 0 || r.IsEmpty()) return;
  if (ellipseW <= 0 || ellipseH <= 0) {
    DrawFrame(r, width, argb);
    return;
  }
  UiRect inner = r.Deflate({width, width, width, width});
  // The ellipse sizes are full axes, so both ends lose the frame width: 12 with a width of 2
  // becomes 8. At 0 the hole has square corners.
  int innerW = std::max(0, ellipseW - 2 * width), innerH = std::max(0, ellipseH - 2 * width);
  FillCoverage(r, argb, [&](int x, int y) {
    unsigned outer = RoundRectCoverage(r, ellipseW, ellipseH, x, y);
    // The ring is the outer shape minus the hole, which keeps both edges anti-aliased. If no
    // interior is left, the whole shape is filled.
    unsigned hole = inner.IsEmpty() ? 0 : RoundRectCoverage(inner, innerW, innerH, x, y);
    return outer > hole ? outer - hole : 0u;
  });
}

void CCanvas::BlendMask(const uint8_t* coverage, int w, int h, int stride, int x, int y, uint32_t argb) {
  if (!coverage || w <= 0 || h <= 0) return;
  // The saturating sums keep the far edges from overflowing int when x or y is very large.
  FillCoverage({x, y, SatAdd(x, w), SatAdd(y, h)}, argb, [&](int px, int py) {
    return static_cast<unsigned>(coverage[static_cast<ptrdiff_t>(py - y) * stride + (px - x)]);
  });
}

void CCanvas::DrawBitmap(const Bitmap& bmp, const UiRect& srcIn, const UiRect& dst, uint8_t fade) {
  UiRect src = srcIn.Intersect({0, 0, bmp.width, bmp.height});
  if (src.IsEmpty() || dst.IsEmpty() || fade == 0) return;
  if (bmp.pixels.size() < static_cast<size_t>(bmp.width) * bmp.height) return;
  UiRect area = dst.Intersect(ClipBox());
  if (area.IsEmpty()) return;
  if (src.Width() == dst.Width() && src.Height() == dst.Height()) {
    DrawUnscaled(bmp, src, dst, area, fade);
    return;
  }

  Taps tx = BuildTaps(src.left, src.Width(), dst.Width(), area.left - dst.left, area.right - dst.left);
  Taps ty = BuildTaps(src.top, src.Height(), dst.Height(), area.top - dst.top, area.bottom - dst.top);
  // The area weights are separable: a destination pixel is the sum over its source rows of the
  // row weight times that row's horizontal sum for the pixel's column. Exact in integers, so
  // the result is the two-dimensional sum's; a source row's sums serve every destination row
  // that covers it, kept in a ring as wide as the most rows one destination row covers.
  const int width = area.Width();
  int ringRows = 1;
  for (size_t j = 0; j < ty.count.size(); ++j) {
    const int first = ty.first[j], last = first + ty.count[j] - 1;
    if (ty.count[j] > 0) ringRows = std::max(ringRows, ty.index[last] - ty.index[first] + 1);
  }
  std::vector<uint32_t> ring(static_cast<size_t>(ringRows) * width * 4);
  std::vector<int> ringRow(static_cast<size_t>(ringRows), -1);
  auto sumsOf = [&](int row) {
    const size_t slot = static_cast<size_t>(row % ringRows);
    uint32_t* sums = &ring[slot * width * 4];
    if (ringRow[slot] != row) {
      ringRow[slot] = row;
      SumRow(&bmp.pixels[static_cast<size_t>(row) * bmp.width], tx, sums);
    }
    return static_cast<const uint32_t*>(sums);
  };
  // Weights sum to kWeightOne along each axis, so a full sum is at most 255 * kWeightOne^2 (just
  // under 2^32 with the rounding half added): 32 bits hold it.
  constexpr uint32_t kShift = 24, kHalf = 1u << (kShift - 1);
  static_assert(uint64_t(kWeightOne) * kWeightOne == uint64_t(1) << kShift, "weights in 1/4096");
  std::vector<const uint32_t*> rows;
  for (int y = area.top; y < area.bottom; ++y) {
    const int j = y - area.top;
    rows.clear();
    for (int v = ty.first[j]; v < ty.first[j] + ty.count[j]; ++v) rows.push_back(sumsOf(ty.index[v]));
    for (int x = area.left; x < area.right; ++x) {
      const size_t i = static_cast<size_t>(x - area.left) * 4;
      uint32_t a = kHalf, r = kHalf, g = kHalf, b = kHalf;
      for (int k = 0; k < ty.count[j]; ++k) {
        const uint32_t wgt = ty.weight[ty.first[j] + k];
        const uint32_t* sums = rows[static_cast<size_t>(k)] + i;
        a += wgt * sums[0];
        r += wgt * sums[1];
        g += wgt * sums[2];
        b += wgt * sums[3];
      }
      const uint32_t p = (a >> kShift) << 24 | (r >> kShift) << 16 | (g >> kShift) << 8 | (b >> kShift);
      if (p == 0) continue;
      unsigned cov = MulDiv255(fade, ClipCoverage(x, y));
      if (cov) Blend(x, y, p, cov);
    }
  }
}

void CCanvas::DrawUnscaled(const Bitmap& bmp, const UiRect& src, const UiRect& dst, const UiRect& area,
                           uint8_t fade) {
  // Each destination pixel is its source pixel: the area weights would come to exactly that.
  for (int y = area.top; y < area.bottom; ++y) {
    const uint32_t* from = &bmp.pixels[static_cast<size_t>(src.top + y - dst.top) * bmp.width +
                                       static_cast<size_t>(src.left + area.left - dst.left)];
    auto blendAt = [&](int x) {
      const uint32_t p = from[x - area.left];
      if (p == 0) return;
      unsigned cov = MulDiv255(fade, ClipCoverage(x, y));
      if (cov) Blend(x, y, p, cov);
    };
    // Unfaded and wholly inside the clip, a pixel is copied when opaque, else laid over.
    int left = area.left, right = fade == 255 ? area.right : area.left;
    WholeSpan(y, left, right);
    for (int x = area.left; x < left; ++x) blendAt(x);
    uint32_t* row = Row(y);
    for (int x = left; x < right; ++x) {
      const uint32_t p = from[x - area.left];
      if ((p >> 24) == 0xFF) row[x] = p;
      else if (p != 0) row[x] = Over(p, row[x]);
    }
    for (int x = right; x < area.right; ++x) blendAt(x);
  }
}

UiRect ImageItemDest(const ImageDrawItem& item, const UiRect& control) {
  if (!item.hasDest) return control;
  UiRect dst = item.dest.Offset(control.left, control.top);
  dst.right = std::min(dst.right, control.right);
  dst.bottom = std::min(dst.bottom, control.bottom);
  return dst;
}

void DrawImageItem(CCanvas& canvas, const Bitmap& bmp, const ImageDrawItem& item, const UiRect& control) {
  if (bmp.width <= 0 || bmp.height <= 0 || control.IsEmpty()) return;
  const UiRect dst = ImageItemDest(item, control);
  UiRect src = item.source;
  if (src == UiRect{}) {
    src = {0, 0, bmp.width, bmp.height};
  } else {
    src.left = std::max(src.left, 0);
    src.top = std::max(src.top, 0);
    src.right = std::min(src.right, bmp.width);
    src.bottom = std::min(src.bottom, bmp.height);
  }
  if (dst.IsEmpty() || src.IsEmpty()) return;

  canvas.PushClip(control);
  Split3 cols = SplitAxis(src.left, src.right, dst.left, dst.right, item.corner.left, item.corner.right);
  Split3 rows = SplitAxis(src.top, src.bottom, dst.top, dst.bottom, item.corner.top, item.corner.bottom);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      UiRect s = Piece(cols.src, rows.src, col, row), d = Piece(cols.dst, rows.dst, col, row);
      if (s.IsEmpty() || d.IsEmpty()) continue;
      bool centre = row == 1 && col == 1;
      if (centre && item.hole) continue;
      if (centre && (item.xtiled || item.ytiled))
        DrawTiled(canvas, bmp, s, d, item.xtiled, item.ytiled, item.fade);
      else
        canvas.DrawBitmap(bmp, s, d, item.fade);
    }
  }
  canvas.PopClip();
}

}  // namespace DuiLib
