// The display scale of a window: s = DPI / 96. Layout files and the layout pass stay in 96-DPI
// units; painting, hit testing and fonts work in device pixels of the window's display.
#pragma once

#include "kit/core/ui_types.h"

namespace DuiLib {

class DpiScale {
 public:
  static constexpr int kBaseDpi = 96;

  // A DPI below 1 counts as the base DPI.
  explicit DpiScale(int dpi = kBaseDpi) : dpi_(dpi > 0 ? dpi : kBaseDpi) {}

  int Dpi() const { return dpi_; }
  bool IsUnity() const { return dpi_ == kBaseDpi; }
  bool operator==(const DpiScale& o) const { return dpi_ == o.dpi_; }
  bool operator!=(const DpiScale& o) const { return dpi_ != o.dpi_; }

  // A coordinate in device pixels: round(v * s), halves upwards. Rectangles are scaled edge by
  // edge, not by their sizes, so that rectangles that touch at 96 DPI still touch.
  int Edge(int v) const;
  UiRect Rect(const UiRect& r) const;
  UiSize Size(UiSize size) const { return {Edge(size.cx), Edge(size.cy)}; }
  // A length of its own (a border's width, a corner's ellipse, a font's height): as Edge, but
  // never scaled down to 0.
  int Length(int v) const;

  // The 96-DPI coordinate whose unit holds device pixel px: the largest v with Edge(v) <= px.
  // So px lies in Rect(r) exactly when ToLogical(px) lies in r.
  int ToLogical(int px) const;
  UiPoint ToLogical(UiPoint pt) const { return {ToLogical(pt.x), ToLogical(pt.y)}; }
  // The smallest 96-DPI length whose scaled size reaches px device pixels.
  int Cover(int px) const;
  UiSize Cover(UiSize size) const { return {Cover(size.cx), Cover(size.cy)}; }

  // The font with its character height scaled.
  FontSpec Font(const FontSpec& font) const;

 private:
  int dpi_;
};

}  // namespace DuiLib
