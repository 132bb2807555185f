// Images at a display scale. Each image of the skin comes at 1x and 2x ("name@2x.png", drawn,
// not resampled). At 1x the 1x image is drawn as it is; at 2x the 2x image; at a scale between,
// the 2x image reduced by area averaging; above 2x the 2x image enlarged.
#pragma once

#include <map>
#include <string>
#include <tuple>

#include "kit/core/bitmap.h"
#include "kit/core/dpi_scale.h"
#include "kit/core/image_desc.h"
#include "kit/core/ui_types.h"

namespace DuiLib {

// "close.png" -> "close@2x.png"; a name without an extension gets "@2x" appended.
std::wstring TwoTimesName(const std::wstring& file);

// `region` of `src` resampled to width x height: each new pixel is the area-weighted average of
// the source pixels it covers (premultiplied). An empty region or size gives an empty bitmap.
Bitmap ResampleByArea(const Bitmap& src, const UiRect& region, int width, int height);

// Whether an image is drawn from its 2x image at the scale: above 96 DPI, when there is one and
// it is exactly twice the 1x image (of that size). Else the 1x image serves.
bool TakesTwoTimes(const DpiScale& scale, const Bitmap* twoX, UiSize oneX);

// An image part: its file, its 1x source rectangle (left, top, right, bottom) and, for a copy
// resampled to the size an item stretches it to, that size (0 x 0 for the part at the scale).
using ImagePartKey = std::tuple<std::wstring, int, int, int, int, int, int>;
inline ImagePartKey PartKey(const std::wstring& file, const UiRect& source, UiSize fitted = {}) {
  return {file, source.left, source.top, source.right, source.bottom, fitted.cx, fitted.cy};
}

// Where the part `source` (1x pixels) of an image lies in `from`, the 1x image (density 1) or its
// fitting 2x image (density 2), and its size at `scale`.
struct PartAtScale {
  UiRect region;  // in `from`'s pixels
  UiSize size;
  bool whole;     // the whole of `from` at its own size: it serves as it is
};
PartAtScale LocatePart(const UiRect& source, const Bitmap& from, int density, const DpiScale& scale);

// The pixels of a part located in `from` (unless it is whole, which serves as it is).
Bitmap ScalePart(const Bitmap& from, const PartAtScale& part);

// A part (or a whole image) resampled to the size an item stretches it over.
Bitmap FitPart(const Bitmap& part, UiSize size);

// The scaled parts of images, by file and 1x source rectangle, for one scale.
class CScaledImageCache {
 public:
  // The part `source` (1x pixels, inside the 1x image) of the image at `scale`, edge-scaled,
  // taken from `from`: the 1x image (density 1) or its fitting 2x image (density 2). The
  // result lives as long as the cache and the image given.
  const Bitmap& Get(const std::wstring& file, const UiRect& source, const Bitmap& from, int density,
                    const DpiScale& scale);
  // `image` (the whole of what Get gave for `file` and `source`) resampled to `size`, for an
  // item stretched over its destination: drawn as it is, it gives the pixels the stretching
  // draw gives, without resampling at every paint.
  const Bitmap& Fitted(const std::wstring& file, const UiRect& source, const Bitmap& image, UiSize size);
  void Clear() { parts_.clear(); }
  size_t Size() const { return parts_.size(); }

 private:
  std::map<ImagePartKey, Bitmap> parts_;
};

// Whether an item draws its whole image stretched over one rectangle: no nine-part corners, no
// tiling, no hole.
bool IsPlainStretch(const ImageDrawItem& item);

// An image item of a layout (dest and corner in 96-DPI units, source in 1x pixels) turned into
// one that draws the whole scaled source part, with dest and corner in device pixels.
ImageDrawItem ScaleImageItem(const ImageDrawItem& item, const DpiScale& scale);

// The 1x source rectangle an item shows: its source cut back to the image (of the 1x size), or
// the whole image.
UiRect SourceRectOf(const ImageDrawItem& item, UiSize oneX);

}  // namespace DuiLib
