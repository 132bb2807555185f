// A window's images: each file decoded at its first successful load and kept while the window
// lives, and the parts of them scaled to the window's display scale.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "kit/core/bitmap.h"
#include "kit/core/dpi_scale.h"
#include "kit/core/image_desc.h"
#include "kit/core/scaled_image.h"
#include "kit/core/ui_types.h"

namespace DuiLib {

class CCanvas;

class CImageCache {
 public:
  // The decoded image, or null. A failed load is not remembered, so the next paint looks again.
  // Safe to call from several threads: decoding runs outside the lock, and the first image
  // stored under a name is the one every caller gets.
  const Bitmap* Get(const std::wstring& file);
  // Draws one image item at `scale` into the control's device rectangle: at 96 DPI the 1x image
  // as it is, else the scaled part of the image. False when there is no image.
  bool Paint(CCanvas& canvas, const ImageDrawItem& item, const UiRect& control, const DpiScale& scale);
  // The window's scale changed: the scaled parts, and the 2x copies found missing, go.
  void DropScaled();

 private:
  // The image's 2x copy, or null; a copy found missing is not looked for again at this scale.
  const Bitmap* GetTwoTimes(const std::wstring& file);

  std::mutex lock_;
  std::map<std::wstring, std::unique_ptr<Bitmap>> images_;
  CScaledImageCache scaled_;
  std::set<std::wstring> missingTwoTimes_;
};

}  // namespace DuiLib
