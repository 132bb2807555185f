/*
 * Chooses the pixels an image part is drawn from at a display scale and keeps the resampled
 * copies. LocatePart maps a 1x source rectangle into the 1x or 2x bitmap and finds its device
 * size, and ScalePart and FitPart both resample through ResampleByArea. CScaledImageCache stores
 * the results by file, source and fitted size. The scale is not in that key, so Clear must run
 * before the cache serves another scale.
 */
#include "kit/core/scaled_image.h"

#include <algorithm>
#include <vector>

#include "kit/core/canvas.h"

namespace DuiLib {

std::wstring TwoTimesName(const std::wstring& file) {
  const size_t dot = file.rfind(L'.');
  const size_t slash = file.find_last_of(L"\\/");
  // A dot before the last slash belongs to a folder: "skin.v1\close" becomes "skin.v1\close@2x".
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return file + L"@2x";
  return file.substr(0, dot) + L"@2x" + file.substr(dot);
}

Bitmap ResampleByArea(const Bitmap& src, const UiRect& region, int width, int height) {
  Bitmap out;
  const UiRect part = region.Intersect({0, 0, src.width, src.height});
  if (part.IsEmpty() || width <= 0 || height <= 0) return out;
  out.width = width;
  out.height = height;
  out.pixels.assign(static_cast<size_t>(width) * height, 0);
  // Drawn over transparent pixels with full coverage, the canvas's area-weighted resampling
  // stores each averaged pixel unchanged.
  CCanvas canvas(out.pixels.data(), width, height, width);
  canvas.DrawBitmap(src, part, {0, 0, width, height});
  return out;
}

bool TakesTwoTimes(const DpiScale& scale, const Bitmap* twoX, UiSize oneX) {
  // The pixel count must match too, so a bitmap with sizes but no full buffer falls back to 1x.
  return scale.Dpi() > DpiScale::kBaseDpi && twoX && twoX->width == oneX.cx * 2 &&
         twoX->height == oneX.cy * 2 && twoX->pixels.size() == static_cast<size_t>(twoX->width) * twoX->height;
}

// At 144 DPI with density 2, source {10, 0, 20, 10} gives region {20, 0, 40, 20} and size 15 x 15.
PartAtScale LocatePart(const UiRect& source, const Bitmap& from, int density, const DpiScale& scale) {
  PartAtScale part;
  part.region = {source.left * density, source.top * density, source.right * density, source.bottom * density};
  const UiRect size = scale.Rect(source);
  part.size = {size.Width(), size.Height()};
  part.whole = part.region == UiRect{0, 0, from.width, from.height} && part.size.cx == from.width &&
               part.size.cy == from.height;
  return part;
}

Bitmap ScalePart(const Bitmap& from, const PartAtScale& part) {
  return ResampleByArea(from, part.region, part.size.cx, part.size.cy);
}

Bitmap FitPart(const Bitmap& part, UiSize size) {
  return ResampleByArea(part, {0, 0, part.width, part.height}, size.cx, size.cy);
}

const Bitmap& CScaledImageCache::Get(const std::wstring& file, const UiRect& source,
                                     const Bitmap& from, int density, const DpiScale& scale) {
  const ImagePartKey key = PartKey(file, source);
  auto it = parts_.find(key);
  if (it != parts_.end()) return it->second;
  const PartAtScale part = LocatePart(source, from, density, scale);
  // Nothing is stored here: the caller gets its own bitmap back, which must outlive the reference.
  if (part.whole) return from;
  // Map nodes do not move, so references handed out earlier survive this insertion.
  return parts_.emplace(key, ScalePart(from, part)).first->second;
}

const Bitmap& CScaledImageCache::Fitted(const std::wstring& file, const UiRect& source, const Bitmap& image,
                                        UiSize size) {
  const ImagePartKey key = PartKey(file, source, size);
  auto it = parts_.find(key);
  if (it != parts_.end()) return it->second;
  return parts_.emplace(key, FitPart(image, size)).first->second;
}

bool IsPlainStretch(const ImageDrawItem& item) {
  return item.corner == UiRect{} && !item.xtiled && !item.ytiled && !item.hole;
}

ImageDrawItem ScaleImageItem(const ImageDrawItem& item, const DpiScale& scale) {
  ImageDrawItem scaled = item;
  // The scaled bitmap holds just the part, and an all-zero source means the whole image.
  scaled.source = UiRect{};
  scaled.dest = scale.Rect(item.dest);
  scaled.corner = scale.Rect(item.corner);
  return scaled;
}

UiRect SourceRectOf(const ImageDrawItem& item, UiSize oneX) {
  if (item.source == UiRect{}) return {0, 0, oneX.cx, oneX.cy};
  // Source {-5, 0, 50, 20} on a 40 x 30 image gives {0, 0, 40, 20}; one wholly outside gives an
  // empty or inverted rectangle.
  return {std::max(item.source.left, 0), std::max(item.source.top, 0),
          std::min(item.source.right, oneX.cx), std::min(item.source.bottom, oneX.cy)};
}

}  // namespace DuiLib
