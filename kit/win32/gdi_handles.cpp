/*
 * Owns a bitmap that stays selected in its own memory DC, which matters because GDI will not
 * delete a selected bitmap. Resize therefore selects the new section before it frees the old one,
 * and the destructor first puts the DC's original bitmap back. Moves go through Swap, so each
 * handle has one owner.
 */
#include "kit/win32/gdi_handles.h"

#include <utility>

namespace DuiLib {

DibSection::~DibSection() {
  if (dc_ && oldBitmap_) SelectObject(dc_.get(), oldBitmap_);
}

DibSection& DibSection::operator=(DibSection&& other) noexcept {
  DibSection taken(std::move(other));
  Swap(taken);  // what this held goes with `taken`
  return *this;
}

void DibSection::Swap(DibSection& other) noexcept {
  std::swap(dc_, other.dc_);
  std::swap(bitmap_, other.bitmap_);
  std::swap(oldBitmap_, other.oldBitmap_);
  std::swap(bits_, other.bits_);
  std::swap(width_, other.width_);
  std::swap(height_, other.height_);
}

bool DibSection::Resize(int width, int height) {
  if (width == width_ && height == height_ && bits_) return true;
  if (width <= 0 || height <= 0) return false;
  if (!dc_) {
    dc_.reset(CreateCompatibleDC(nullptr));
    if (!dc_) return false;
  }
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows, as the canvas expects
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  // No member but the DC has changed yet, so a failure leaves the previous section usable.
  if (!bitmap || !bits) return false;
  HGDIOBJ previous = SelectObject(dc_.get(), bitmap.get());
  // Only the first selection returns the DC's original bitmap; later ones return this object's
  // previous section, which is freed below.
  if (!oldBitmap_) oldBitmap_ = previous;
  bitmap_ = std::move(bitmap);  // the old section is deselected above, so it can go
  bits_ = static_cast<uint32_t*>(bits);
  width_ = width;
  height_ = height;
  return true;
}

}  // namespace DuiLib
