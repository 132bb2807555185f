#include "kit/core/image_cache.h"

#include <vector>

#include "kit/core/canvas.h"
#include "kit/core/resources.h"

namespace DuiLib {

const Bitmap* CImageCache::Get(const std::wstring& file) {
  if (file.empty()) return nullptr;
  {
    std::lock_guard<std::mutex> lock(lock_);
    auto it = images_.find(file);
    if (it != images_.end()) return it->second.get();
  }
  std::vector<uint8_t> bytes;
  if (!CResourceManager::LoadImageFile(file, bytes)) return nullptr;
  auto bmp = std::make_unique<Bitmap>();
  if (!DecodePng(bytes.data(), bytes.size(), *bmp)) return nullptr;
  // Entries are never removed while the window lives, so the pointer stays valid unlocked.
  std::lock_guard<std::mutex> lock(lock_);
  return images_.emplace(file, std::move(bmp)).first->second.get();
}

const Bitmap* CImageCache::GetTwoTimes(const std::wstring& file) {
  const std::wstring name = TwoTimesName(file);
  if (missingTwoTimes_.count(name)) return nullptr;
  const Bitmap* image = Get(name);
  if (!image) missingTwoTimes_.insert(name);
  return image;
}

bool CImageCache::Paint(CCanvas& canvas, const ImageDrawItem& item, const UiRect& control, const DpiScale& scale) {
  const Bitmap* image = Get(item.file);
  if (!image) return false;
  if (scale.IsUnity()) {
    DrawImageItem(canvas, *image, item, control);
    return true;
  }
  const UiRect source = SourceRectOf(item, *image);
  if (source.IsEmpty()) return true;
  const Bitmap* twoTimes = scale.Dpi() > DpiScale::kBaseDpi ? GetTwoTimes(item.file) : nullptr;
  const Bitmap& part = scaled_.Get(item.file, source, *image, twoTimes, scale);
  DrawImageItem(canvas, part, ScaleImageItem(item, scale), control);
  return true;
}

void CImageCache::DropScaled() {
  scaled_.Clear();
  missingTwoTimes_.clear();
}

}  // namespace DuiLib
