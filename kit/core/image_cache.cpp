#include "kit/core/image_cache.h"

#include "kit/core/canvas.h"
#include "kit/core/resources.h"

namespace DuiLib {

CImageCache::~CImageCache() {
  for (std::thread& worker : prefetch_) worker.join();
}

void CImageCache::WaitForPrefetched(std::unique_lock<std::mutex>& lock, const std::wstring& file) {
  ready_.wait(lock, [&] { return prefetching_.count(file) == 0; });
}

const Bitmap* CImageCache::Get(const std::wstring& file) {
  if (file.empty()) return nullptr;
  {
    std::unique_lock<std::mutex> lock(lock_);
    WaitForPrefetched(lock, file);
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

bool CImageCache::GetSize(const std::wstring& file, UiSize& size) {
  if (file.empty()) return false;
  {
    std::unique_lock<std::mutex> lock(lock_);
    WaitForPrefetched(lock, file);
    auto decoded = images_.find(file);
    if (decoded != images_.end()) {
      size = {decoded->second->width, decoded->second->height};
      return true;
    }
    auto known = sizes_.find(file);
    if (known != sizes_.end()) {
      size = known->second;
      return true;
    }
  }
  std::vector<uint8_t> bytes;
  UiSize read;
  if (!CResourceManager::LoadImageFile(file, bytes) || !PngSize(bytes.data(), bytes.size(), read.cx, read.cy))
    return false;
  std::lock_guard<std::mutex> lock(lock_);
  size = sizes_.emplace(file, read).first->second;
  return true;
}

void CImageCache::Prefetch(const std::vector<ImageRequest>& images, const DpiScale& scale) {
  if (prefetched_) return;
  prefetched_ = true;
  const bool twoTimes = scale.Dpi() > DpiScale::kBaseDpi;
  // In the order the paint asks for them: above 96 DPI the 1x image's size, then the 2x image.
  // The images are dealt to the workers in turn, so that a large one holds up only its own.
  std::vector<Read> reads[kPrefetchWorkers];
  {
    std::lock_guard<std::mutex> lock(lock_);
    size_t turn = 0;
    for (const ImageRequest& image : images) {
      const std::wstring& oneX = image.file;
      if (oneX.empty()) continue;
      std::vector<Read>& mine = reads[turn];
      const size_t before = mine.size();
      if (twoTimes && !images_.count(oneX) && !sizes_.count(oneX) && prefetching_.insert(oneX).second)
        mine.push_back({oneX, false, oneX, {}});
      const std::wstring file = twoTimes ? TwoTimesName(oneX) : oneX;
      if (!images_.count(file) && prefetching_.insert(file).second) mine.push_back({file, true, oneX, {}});
      if (mine.size() != before) turn = (turn + 1) % kPrefetchWorkers;
      if (image.stretched.cx <= 0 || image.stretched.cy <= 0) continue;
      for (std::vector<Read>& group : reads)
        for (Read& read : group)
          if (read.decoded && read.file == file) read.stretched.push_back(image.stretched);
    }
  }
  for (const std::vector<Read>& group : reads) {
    if (group.empty()) continue;
    try {
      prefetch_.emplace_back([this, group, scale] {
        for (const Read& read : group) PrefetchOne(read, scale);
      });
    } catch (...) {
      // No worker: the paint reads them itself.
      std::lock_guard<std::mutex> lock(lock_);
      for (const Read& read : group) prefetching_.erase(read.file);
      ready_.notify_all();
    }
  }
}

bool CImageCache::IsDrawnAsItIs(const std::wstring& oneX, const Bitmap& decoded, const DpiScale& scale,
                                UiRect& source) {
  if (scale.IsUnity()) {
    source = {0, 0, decoded.width, decoded.height};
    return true;
  }
  UiSize size;
  {
    std::lock_guard<std::mutex> lock(lock_);
    auto known = sizes_.find(oneX);
    if (known == sizes_.end()) return false;
    size = known->second;
  }
  source = {0, 0, size.cx, size.cy};
  const UiRect part = scale.Rect(source);
  return TakesTwoTimes(scale, &decoded, size) && part.Width() == decoded.width && part.Height() == decoded.height;
}

void CImageCache::PrefetchOne(const Read& read, const DpiScale& scale) {
  // A file that fails here is left to the paint, which tries again and copes as it always does.
  std::unique_ptr<Bitmap> bmp;
  UiSize size;
  bool sized = false;
  std::map<ImagePartKey, Bitmap> fits;
  try {
    std::vector<uint8_t> bytes;
    if (CResourceManager::LoadImageFile(read.file, bytes)) {
      if (read.decoded) {
        bmp = std::make_unique<Bitmap>();
        if (!DecodePng(bytes.data(), bytes.size(), *bmp)) bmp.reset();
      } else {
        sized = PngSize(bytes.data(), bytes.size(), size.cx, size.cy);
      }
    }
    UiRect source;
    if (bmp && IsDrawnAsItIs(read.oneX, *bmp, scale, source)) {
      for (UiSize to : read.stretched)
        fits.emplace(ImagePartKey{read.oneX, 0, 0, source.right, source.bottom, to.cx, to.cy},
                     ResampleByArea(*bmp, {0, 0, bmp->width, bmp->height}, to.cx, to.cy));
    }
  } catch (...) {
    bmp.reset();
    sized = false;
    fits.clear();
  }
  std::lock_guard<std::mutex> lock(lock_);
  if (bmp) images_.emplace(read.file, std::move(bmp));
  if (sized) sizes_.emplace(read.file, size);
  prefetchedFits_.merge(fits);
  prefetching_.erase(read.file);
  ready_.notify_all();
}

const Bitmap* CImageCache::GetTwoTimes(const std::wstring& file) {
  const std::wstring name = TwoTimesName(file);
  if (missingTwoTimes_.count(name)) return nullptr;
  const Bitmap* image = Get(name);
  if (!image) missingTwoTimes_.insert(name);
  return image;
}

bool CImageCache::Paint(CCanvas& canvas, const ImageDrawItem& item, const UiRect& control, const DpiScale& scale) {
  if (scale.IsUnity()) {
    const Bitmap* image = Get(item.file);
    if (!image) return false;
    if (item.source == UiRect{})
      DrawWhole(canvas, item.file, {0, 0, image->width, image->height}, *image, item, control);
    else
      DrawImageItem(canvas, *image, item, control);
    return true;
  }
  // Where the 2x image serves, the 1x one is never decoded: only its size is read.
  UiSize oneX;
  if (!GetSize(item.file, oneX)) return false;
  const Bitmap* twoTimes = scale.Dpi() > DpiScale::kBaseDpi ? GetTwoTimes(item.file) : nullptr;
  const bool fromTwoTimes = TakesTwoTimes(scale, twoTimes, oneX);
  const Bitmap* from = fromTwoTimes ? twoTimes : Get(item.file);
  if (!from) return false;
  const UiRect source = SourceRectOf(item, oneX);
  if (source.IsEmpty()) return true;
  const Bitmap& part = scaled_.Get(item.file, source, *from, fromTwoTimes ? 2 : 1, scale);
  DrawWhole(canvas, item.file, source, part, ScaleImageItem(item, scale), control);
  return true;
}

void CImageCache::DrawWhole(CCanvas& canvas, const std::wstring& file, const UiRect& source, const Bitmap& image,
                            const ImageDrawItem& item, const UiRect& control) {
  const UiRect dst = ImageItemDest(item, control);
  const bool stretched = dst.Width() != image.width || dst.Height() != image.height;
  if (!stretched || dst.IsEmpty() || !IsPlainStretch(item)) {
    DrawImageItem(canvas, image, item, control);
    return;
  }
  ImageDrawItem fitted = item;
  fitted.hasDest = true;
  fitted.dest = dst.Offset(-control.left, -control.top);
  const Bitmap* ready = nullptr;
  {
    // The whole image at its own size is what the prefetch resampled, if it did.
    std::lock_guard<std::mutex> lock(lock_);
    const ImagePartKey key{file, source.left, source.top, source.right, source.bottom, dst.Width(), dst.Height()};
    auto it = prefetchedFits_.find(key);
    if (it != prefetchedFits_.end()) ready = &it->second;
  }
  DrawImageItem(canvas, ready ? *ready : scaled_.Fitted(file, source, image, {dst.Width(), dst.Height()}), fitted,
                control);
}

void CImageCache::DropScaled() {
  {
    std::lock_guard<std::mutex> lock(lock_);
    prefetchedFits_.clear();
  }
  scaled_.Clear();
  missingTwoTimes_.clear();
}

}  // namespace DuiLib
