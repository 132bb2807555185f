/*
 * Loads, keeps and draws a window's images, splitting the work between the painting thread and
 * background workers. DecodeAhead may start first and read files alone; Prefetch then claims what
 * is left and also makes the scaled parts and stretched copies; Paint takes what is ready and
 * makes the rest itself. The threads meet in maps guarded by lock_: a name stays in readingAhead_
 * or prefetching_ while a worker has it, and ready_ is signalled when it is released. Whoever
 * marks a name must release it even when the read fails, or Get and GetSize would wait on it
 * forever.
 */
#include "kit/core/image_cache.h"

#include "kit/core/canvas.h"
#include "kit/core/resources.h"

namespace DuiLib {

// The workers use this object's members, so they must end before those are destroyed; destroying a
// thread that is still joinable would also terminate the program.
CImageCache::~CImageCache() {
  if (ahead_.joinable()) ahead_.join();
  JoinPrefetch();
}

// Joined threads stay in the vector, and the joinable test lets DropScaled and later the
// destructor both call this.
void CImageCache::JoinPrefetch() {
  for (std::thread& worker : prefetch_)
    if (worker.joinable()) worker.join();
}

bool CImageCache::BeingRead(const std::wstring& file) const {
  return prefetching_.count(file) != 0 || readingAhead_.count(file) != 0;
}

void CImageCache::WaitForPrefetched(std::unique_lock<std::mutex>& lock, const std::wstring& file) {
  // A signal can be for another file, so the condition is tested again at each wake-up. The wait
  // gives up the lock, which lets the workers store their results.
  ready_.wait(lock, [&] { return !BeingRead(file); });
}

const Bitmap* CImageCache::Get(const std::wstring& file) {
  if (file.empty()) return nullptr;
  {
    std::unique_lock<std::mutex> lock(lock_);
    WaitForPrefetched(lock, file);
    auto it = images_.find(file);
    // Still absent after the wait means that no worker read it or that the worker failed, so the
    // caller loads it below.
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
    // Only sizes read from headers are in this map; a decoded image answers above with its own
    // dimensions.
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

std::vector<CImageCache::Read> CImageCache::ReadsFor(const std::wstring& oneX, bool twoTimes) const {
  std::vector<Read> reads;
  // At 144 DPI a new image gives two reads, the 1x name for its size and then the 2x name to
  // decode; at 96 DPI it gives one, the 1x name to decode. The size goes first because
  // DrawnDensity needs it once the 2x image is decoded.
  if (twoTimes && !images_.count(oneX) && !sizes_.count(oneX) && !BeingRead(oneX))
    reads.push_back({oneX, false, oneX, {}});
  const std::wstring file = twoTimes ? TwoTimesName(oneX) : oneX;
  if (!images_.count(file) && !BeingRead(file)) reads.push_back({file, true, oneX, {}});
  return reads;
}

void CImageCache::Prefetch(const std::vector<ImageRequest>& images, const DpiScale& scale) {
  if (prefetched_) return;
  // Never reset, not even by DropScaled, so after a change of scale the paint makes its own parts.
  // It also turns a later DecodeAhead into a no-op.
  prefetched_ = true;
  const bool twoTimes = scale.Dpi() > DpiScale::kBaseDpi;
  // In the order the paint asks for them: above 96 DPI the 1x image's size, then the 2x image.
  // The images are dealt to the workers in turn, so that a large one holds up only its own.
  std::vector<Read> reads[kPrefetchWorkers];
  {
    // Held over the whole planning, so that ReadAhead cannot claim a file between the check in
    // ReadsFor and the marking below.
    std::lock_guard<std::mutex> lock(lock_);
    size_t turn = 0;
    for (const ImageRequest& image : images) {
      const std::wstring& oneX = image.file;
      if (oneX.empty()) continue;
      std::vector<Read>& mine = reads[turn];
      const size_t before = mine.size();
      const std::wstring file = twoTimes ? TwoTimesName(oneX) : oneX;
      for (Read& read : ReadsFor(oneX, twoTimes)) mine.push_back(std::move(read));
      // One decoded ahead still has its parts and copies to be made.
      if (!prefetching_.count(file) && (readingAhead_.count(file) || images_.count(file))) {
        Read made{file, true, oneX, {}};
        made.readAhead = true;
        mine.push_back(made);
      }
      // Marks images decoded ahead too, so Get holds the paint back until their parts and copies
      // are stored. A file requested again finds its name here and adds no second read.
      for (size_t i = before; i < mine.size(); ++i) prefetching_.insert(mine[i].file);
      // With three new images A, B and C, the first worker gets A and C and the second gets B. A
      // repeated file adds nothing and does not use up a turn.
      if (mine.size() != before) turn = (turn + 1) % kPrefetchWorkers;
      const bool stretched = image.use.stretched.cx > 0 && image.use.stretched.cy > 0;
      if (!stretched && image.use.source == UiRect{}) continue;  // the image itself is all it needs
      // Both groups are searched, because an earlier request for the same file may have put its
      // read with the other worker.
      for (std::vector<Read>& group : reads)
        for (Read& read : group)
          if (read.decoded && read.file == file) read.uses.push_back(image.use);
    }
  }
  for (const std::vector<Read>& group : reads) {
    if (group.empty()) continue;
    try {
      // The group and the scale are captured by copy, since the worker outlives this call and its
      // locals.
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

void CImageCache::DecodeAhead(std::function<std::vector<ImageRequest>()> list, const DpiScale& scale) {
  // These flags are read without the lock, so DecodeAhead and Prefetch must be called from the
  // same thread.
  if (aheadStarted_ || prefetched_) return;
  aheadStarted_ = true;
  const bool twoTimes = scale.Dpi() > DpiScale::kBaseDpi;
  try {
    ahead_ = std::thread([this, list = std::move(list), twoTimes] { ReadAhead(list, twoTimes); });
  } catch (...) {
    // No worker: the prefetch reads them all.
  }
}

void CImageCache::ReadAhead(const std::function<std::vector<ImageRequest>()>& list, bool twoTimes) {
  std::vector<Read> reads;
  try {
    // Runs before the lock is taken, so a slow list does not block the users of the cache. If
    // Prefetch claims files meanwhile, ReadsFor leaves them out.
    const std::vector<ImageRequest> images = list();
    std::lock_guard<std::mutex> lock(lock_);
    for (const ImageRequest& image : images) {
      if (image.file.empty()) continue;
      for (Read& read : ReadsFor(image.file, twoTimes)) {
        reads.push_back(std::move(read));
        readingAhead_.insert(reads.back().file);  // marked only once it is sure to be read
      }
    }
  } catch (...) {
    // What was marked is read below; the rest is left to the prefetch.
  }
  for (const Read& read : reads) {
    std::unique_ptr<Bitmap> bmp;
    UiSize size;
    const bool loaded = Load(read, bmp, size);
    std::lock_guard<std::mutex> lock(lock_);
    // Stored and released under one lock, so a woken waiter either finds the result or knows that
    // it must read the file itself.
    Keep(read, std::move(bmp), loaded, size);
    readingAhead_.erase(read.file);
    ready_.notify_all();
  }
}

void CImageCache::Keep(const Read& read, std::unique_ptr<Bitmap> bmp, bool loaded, UiSize size) {
  // An existing entry is left as it is, which keeps pointers already handed out valid.
  if (bmp) images_.emplace(read.file, std::move(bmp));
  if (loaded && !read.decoded) sizes_.emplace(read.file, size);
}

int CImageCache::DrawnDensity(const std::wstring& oneX, const Bitmap& decoded, const DpiScale& scale,
                              UiSize& oneXSize) {
  if (scale.IsUnity()) {
    oneXSize = {decoded.width, decoded.height};
    return 1;
  }
  {
    std::lock_guard<std::mutex> lock(lock_);
    auto known = sizes_.find(oneX);
    // Looks in the map instead of calling GetSize, which could wait or read the file. Without a
    // stored size nothing is made ahead, and the paint does the work.
    if (known == sizes_.end()) return 0;
    oneXSize = known->second;
  }
  // Above 96 DPI the prefetch decodes the 2x image, which the paint takes where it fits.
  return TakesTwoTimes(scale, &decoded, oneXSize) ? 2 : 0;
}

void CImageCache::MakeAhead(const Read& read, const Bitmap& decoded, const DpiScale& scale, Made& parts,
                            Made& fits) {
  UiSize oneX;
  const int density = DrawnDensity(read.oneX, decoded, scale, oneX);
  if (density == 0) return;
  for (const ImageUse& use : read.uses) {
    // At 96 DPI the paint draws a part straight from the image, with nothing made for it.
    if (scale.IsUnity() && use.source != UiRect{}) continue;
    ImageDrawItem item;
    item.source = use.source;
    // Source and keys are worked out as in Paint and DrawWhole, so that their lookups find what is
    // made here.
    const UiRect source = SourceRectOf(item, oneX);
    if (source.IsEmpty()) continue;
    const PartAtScale at = LocatePart(source, decoded, density, scale);
    const Bitmap* part = &decoded;
    if (!at.whole) {
      const ImagePartKey key = PartKey(read.oneX, source);
      auto made = parts.find(key);
      if (made == parts.end()) made = parts.emplace(key, ScalePart(decoded, at)).first;
      // Inserting into a std::map does not move its entries, so this pointer holds while parts
      // grows.
      part = &made->second;
    }
    const UiSize to = use.stretched;
    // A part that comes out at 15 x 15 and is shown at 15 x 15 needs no copy, as DrawWhole draws
    // it directly; shown at 200 x 15 it gets one.
    if (to.cx <= 0 || to.cy <= 0 || (to.cx == at.size.cx && to.cy == at.size.cy)) continue;
    const ImagePartKey key = PartKey(read.oneX, source, to);
    if (!fits.count(key)) fits.emplace(key, FitPart(*part, to));
  }
}

// Catches everything because an exception leaving a worker thread would end the program. On
// failure bmp is null, so Keep stores nothing.
bool CImageCache::Load(const Read& read, std::unique_ptr<Bitmap>& bmp, UiSize& size) {
  // A file that fails here is left to the paint, which tries again and copes as it always does.
  try {
    std::vector<uint8_t> bytes;
    if (!CResourceManager::LoadImageFile(read.file, bytes)) return false;
    if (!read.decoded) return PngSize(bytes.data(), bytes.size(), size.cx, size.cy);
    bmp = std::make_unique<Bitmap>();
    if (!DecodePng(bytes.data(), bytes.size(), *bmp)) bmp.reset();
    return bmp != nullptr;
  } catch (...) {
    bmp.reset();
    return false;
  }
}

const Bitmap* CImageCache::WaitForReadAhead(const Read& read) {
  std::unique_lock<std::mutex> lock(lock_);
  // Tests readingAhead_ alone: this read's own name is in prefetching_ until PrefetchOne ends, so
  // waiting on BeingRead would never finish. The 1x name counts too, since its size is needed
  // next.
  ready_.wait(lock, [&] { return !readingAhead_.count(read.file) && !readingAhead_.count(read.oneX); });
  auto it = images_.find(read.file);
  return it == images_.end() ? nullptr : it->second.get();
}

void CImageCache::PrefetchOne(const Read& read, const DpiScale& scale) {
  std::unique_ptr<Bitmap> bmp;
  UiSize size;
  // For an image decoded ahead, loaded stays false and bmp null, so Keep below adds nothing and
  // only the parts and copies are new.
  const bool loaded = !read.readAhead && Load(read, bmp, size);
  const Bitmap* decoded = read.readAhead ? WaitForReadAhead(read) : bmp.get();
  Made parts, fits;
  try {
    if (decoded) MakeAhead(read, *decoded, scale, parts, fits);
  } catch (...) {
    // Half-finished work is dropped, but the decoded image is still kept below.
    parts.clear();
    fits.clear();
  }
  std::lock_guard<std::mutex> lock(lock_);
  Keep(read, std::move(bmp), loaded, size);
  // merge moves the map nodes without copying bitmaps, and skips keys that are already there.
  prefetchedParts_.merge(parts);
  prefetchedFits_.merge(fits);
  prefetching_.erase(read.file);
  ready_.notify_all();
}

const Bitmap* CImageCache::GetTwoTimes(const std::wstring& file) {
  const std::wstring name = TwoTimesName(file);
  // Used without the lock, so this must stay on the painting thread.
  if (missingTwoTimes_.count(name)) return nullptr;
  const Bitmap* image = Get(name);
  if (!image) missingTwoTimes_.insert(name);
  return image;
}

bool CImageCache::Paint(CCanvas& canvas, const ImageDrawItem& item, const UiRect& control, const DpiScale& scale) {
  if (scale.IsUnity()) {
    const Bitmap* image = Get(item.file);
    if (!image) return false;
    // A whole image goes through DrawWhole, so that a stretched copy is made once and reused; a
    // part is drawn straight from the image.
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
  // The image exists but there is nothing of it to show, so this counts as success.
  if (source.IsEmpty()) return true;
  const Bitmap& part = ScaledPart(item.file, source, *from, fromTwoTimes ? 2 : 1, scale);
  DrawWhole(canvas, item.file, source, part, ScaleImageItem(item, scale), control);
  return true;
}

const Bitmap* CImageCache::Prefetched(const Made& made, const ImagePartKey& key) {
  // Entries are not removed while the scale holds, so what is found stays valid unlocked.
  std::lock_guard<std::mutex> lock(lock_);
  auto it = made.find(key);
  return it == made.end() ? nullptr : &it->second;
}

const Bitmap& CImageCache::ScaledPart(const std::wstring& file, const UiRect& source, const Bitmap& from,
                                      int density, const DpiScale& scale) {
  // Prefetched parts come from 2x images only, so a part of the 1x image always goes to scaled_.
  if (density == 2) {
    if (const Bitmap* made = Prefetched(prefetchedParts_, PartKey(file, source))) return *made;
  }
  return scaled_.Get(file, source, from, density, scale);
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
  // The destination is stored relative to the control: with the control at (100, 50), a left top
  // corner of (110, 60) becomes (10, 10). The copy already has this size, so drawing it needs no
  // further stretch.
  fitted.dest = dst.Offset(-control.left, -control.top);
  // What the prefetch resampled to this size, if it did.
  const Bitmap* ready = Prefetched(prefetchedFits_, PartKey(file, source, {dst.Width(), dst.Height()}));
  DrawImageItem(canvas, ready ? *ready : scaled_.Fitted(file, source, image, {dst.Width(), dst.Height()}), fitted,
                control);
}

void CImageCache::DropScaled() {
  JoinPrefetch();  // else a worker could still add what it made for the old scale
  {
    std::lock_guard<std::mutex> lock(lock_);
    prefetchedParts_.clear();
    prefetchedFits_.clear();
  }
  // Ends the life of bitmaps that ScaledPart returned by reference, so this must not run during a
  // paint. The decoded images and their sizes remain.
  scaled_.Clear();
  missingTwoTimes_.clear();
}

}  // namespace DuiLib
