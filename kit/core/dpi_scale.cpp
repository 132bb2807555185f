#include "kit/core/dpi_scale.h"

#include <climits>
#include <cstdint>

namespace DuiLib {

namespace {

// Floor and ceiling of a / b for b > 0, also for negative a (scrolled content lies above 0).
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

int Clamp(int64_t v) { return static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v); }

}  // namespace

int DpiScale::Edge(int v) const {
  if (IsUnity()) return v;
  return Clamp(FloorDiv(int64_t(v) * dpi_ + kBaseDpi / 2, kBaseDpi));
}

UiRect DpiScale::Rect(const UiRect& r) const {
  return {Edge(r.left), Edge(r.top), Edge(r.right), Edge(r.bottom)};
}

int DpiScale::Length(int v) const {
  if (v == 0) return 0;
  const int scaled = Edge(v < 0 ? -v : v);
  const int length = scaled < 1 ? 1 : scaled;
  return v < 0 ? -length : length;
}

int DpiScale::ToLogical(int px) const {
  if (IsUnity()) return px;
  // Edge(v) <= px  <=>  v * dpi < 96 * px + 48.
  return Clamp(CeilDiv(int64_t(px) * kBaseDpi + kBaseDpi / 2, dpi_) - 1);
}

int DpiScale::Cover(int px) const {
  if (IsUnity()) return px;
  // Edge(v) >= px  <=>  v * dpi >= 96 * px - 48.
  return Clamp(CeilDiv(int64_t(px) * kBaseDpi - kBaseDpi / 2, dpi_));
}

FontSpec DpiScale::Font(const FontSpec& font) const {
  FontSpec scaled = font;
  scaled.size = Length(font.size);
  return scaled;
}

}  // namespace DuiLib
