// A window's images: each file decoded at its first successful load and kept while the window
// lives, the 1x sizes of the images a 2x copy stands in for, and the parts of them scaled to the
// window's display scale. The first page's images can be decoded ahead on workers, from before
// the window exists.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kit/core/bitmap.h"
#include "kit/core/dpi_scale.h"
#include "kit/core/image_desc.h"
#include "kit/core/scaled_image.h"
#include "kit/core/ui_types.h"

namespace DuiLib {

class CCanvas;

// How a shown item uses its image: the 1x source part it draws (all 0 for the whole image), and
// the device size it stretches that over (0 x 0 when it does not).
struct ImageUse {
  UiRect source;
  UiSize stretched;
};

// An image for the prefetch: its file, and how a control shows it.
struct ImageRequest {
  std::wstring file;
  ImageUse use;
};

class CImageCache {
 public:
  CImageCache() = default;
  CImageCache(const CImageCache&) = delete;
  CImageCache& operator=(const CImageCache&) = delete;
  // Waits for the workers, which fill this cache.
  ~CImageCache();

  // The decoded image, or null. A failed load is not remembered, so the next paint looks again.
  // Safe to call from several threads: decoding runs outside the lock, and the first image
  // stored under a name is the one every caller gets. An image the prefetch is still decoding
  // is waited for rather than decoded twice.
  const Bitmap* Get(const std::wstring& file);
  // The image's size, read from its header when it is not decoded (kept, as the images are).
  bool GetSize(const std::wstring& file, UiSize& size);
  // Decodes, on two workers, the images these files paint at `scale` (the 2x ones above 96 DPI,
  // with only the 1x ones' sizes read), in the order the paint asks for them, and makes what
  // the paint would make of them at its first use: above 96 DPI the scaled parts (from the 2x
  // image), and the copies resampled to the size an item stretches a whole image or part over
  // (at 96 DPI only whole images). Once per cache; without a worker the paint reads them itself.
  void Prefetch(const std::vector<ImageRequest>& images, const DpiScale& scale);
  // Reads on a worker, before the window exists, the images `list` names (on the worker), as the
  // prefetch reads them at `scale`: the largest take longer to decode than the window takes to
  // appear. Their parts and stretched copies need the layout, so the prefetch makes them
  // afterwards. Until an image is read, its users wait for it. Once per cache; where `list`
  // fails nothing is read ahead.
  void DecodeAhead(std::function<std::vector<ImageRequest>()> list, const DpiScale& scale);
  // Draws one image item at `scale` into the control's device rectangle: at 96 DPI the 1x image
  // as it is, else the scaled part, from the 2x image where it fits (the 1x one is then never
  // decoded). False when there is no image.
  bool Paint(CCanvas& canvas, const ImageDrawItem& item, const UiRect& control, const DpiScale& scale);
  // The window's scale changed: the scaled parts, and the 2x copies found missing, go (after the
  // prefetch, which makes them for the old scale, has finished). What is read ahead stays: files
  // are kept by name, whatever the scale.
  void DropScaled();

 private:
  struct Read {
    std::wstring file;
    bool decoded;                   // else only its size is read
    std::wstring oneX;              // the 1x name the file is drawn for
    std::vector<ImageUse> uses;     // the parts and stretched copies made of it
    bool readAhead = false;         // decoded ahead: only its parts and copies are left to make
  };
  using Made = std::map<ImagePartKey, Bitmap>;
  // The image's 2x copy, or null; a copy found missing is not looked for again at this scale.
  const Bitmap* GetTwoTimes(const std::wstring& file);
  // Waits, under `lock`, until the prefetch and the reading ahead have done with `file`.
  void WaitForPrefetched(std::unique_lock<std::mutex>& lock, const std::wstring& file);
  bool BeingRead(const std::wstring& file) const;  // under the lock
  // The reads the paint would make for `oneX` at `scale` that no one has made or started
  // (under the lock): above 96 DPI the 1x size, then the 2x image.
  std::vector<Read> ReadsFor(const std::wstring& oneX, bool twoTimes) const;
  // Reads the file: decoded, or only its size. False when neither came of it.
  static bool Load(const Read& read, std::unique_ptr<Bitmap>& bmp, UiSize& size);
  // Stores what Load gave (under the lock).
  void Keep(const Read& read, std::unique_ptr<Bitmap> bmp, bool loaded, UiSize size);
  // Reads one file for the prefetch and makes its parts and copies; then releases its waiters.
  void PrefetchOne(const Read& read, const DpiScale& scale);
  // The image decoded ahead for `read`, once the reading ahead is done with it; null if it failed.
  const Bitmap* WaitForReadAhead(const Read& read);
  void ReadAhead(const std::function<std::vector<ImageRequest>()>& list, bool twoTimes);
  // Makes the read's parts and stretched copies from `decoded` as the paint would (nothing
  // where the paint would draw from another image).
  void MakeAhead(const Read& read, const Bitmap& decoded, const DpiScale& scale, Made& parts, Made& fits);
  // The density `decoded` (the image the prefetch read for `oneX`) is drawn from at `scale`, and
  // the 1x size; 0 when the paint draws from another image.
  int DrawnDensity(const std::wstring& oneX, const Bitmap& decoded, const DpiScale& scale, UiSize& oneXSize);
  void JoinPrefetch();
  // What the prefetch made under `key` in `made` (its parts or its stretched copies), or null.
  const Bitmap* Prefetched(const Made& made, const ImagePartKey& key);
  // The part at the window's scale, from the prefetch when it made it.
  const Bitmap& ScaledPart(const std::wstring& file, const UiRect& source, const Bitmap& from, int density,
                           const DpiScale& scale);
  // Draws an item that shows the whole of `image` (the part `source` of `file` at the window's
  // scale); one stretched over its destination is resampled to that size once, not per paint.
  void DrawWhole(CCanvas& canvas, const std::wstring& file, const UiRect& source, const Bitmap& image,
                 const ImageDrawItem& item, const UiRect& control);

  // Guards the images, their sizes and the names the prefetch has still to read.
  std::mutex lock_;
  std::condition_variable ready_;
  std::map<std::wstring, std::unique_ptr<Bitmap>> images_;
  std::map<std::wstring, UiSize> sizes_;
  std::set<std::wstring> prefetching_;
  std::set<std::wstring> readingAhead_;  // the names the worker started before the window reads
  Made prefetchedParts_;  // parts at the window's scale (from 2x images), made by the prefetch
  Made prefetchedFits_;   // a stretched image or part resampled by the prefetch
  static constexpr size_t kPrefetchWorkers = 2;
  std::vector<std::thread> prefetch_;
  bool prefetched_ = false;
  std::thread ahead_;
  bool aheadStarted_ = false;
  // Used by the window's thread alone (the paint).
  CScaledImageCache scaled_;
  std::set<std::wstring> missingTwoTimes_;
};

}  // namespace DuiLib
