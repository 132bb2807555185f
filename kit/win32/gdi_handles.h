// Small owners for the GDI and USER handles the Win32 host creates.
#pragma once

#include <windows.h>

#include <cstdint>

#include "base/win32/unique_handle.h"

namespace DuiLib {

template <typename H>
using GdiObject = HandleOwner<NullHandleTraits<H, &DeleteObject>>;
using UniqueFont = GdiObject<HFONT>;
using UniqueBitmap = GdiObject<HBITMAP>;
using UniqueBrush = GdiObject<HBRUSH>;

// A memory DC of CreateCompatibleDC.
using UniqueDC = HandleOwner<NullHandleTraits<HDC, &DeleteDC>>;

// An icon the program loaded or made itself (never a shared one, which must not be destroyed).
using UniqueIcon = HandleOwner<NullHandleTraits<HICON, &DestroyIcon>>;

// Keeps an object selected into a DC for a scope.
class ScopedSelect {
 public:
  ScopedSelect(HDC dc, HGDIOBJ obj) : dc_(dc), old_(SelectObject(dc, obj)) {}
  ~ScopedSelect() { SelectObject(dc_, old_); }
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// A 32-bit top-down DIB section selected into its own memory DC.
class DibSection {
 public:
  DibSection() = default;
  ~DibSection();
  DibSection(const DibSection&) = delete;
  DibSection& operator=(const DibSection&) = delete;
  // Moved whole (one made on another thread is handed over this way); what was held goes.
  DibSection(DibSection&& other) noexcept { Swap(other); }
  DibSection& operator=(DibSection&& other) noexcept;
  void Swap(DibSection& other) noexcept;

  bool Resize(int width, int height);  // keeps the current one when the size is unchanged
  HDC dc() const { return dc_.get(); }
  uint32_t* bits() const { return bits_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  UniqueDC dc_;
  UniqueBitmap bitmap_;
  HGDIOBJ oldBitmap_ = nullptr;
  uint32_t* bits_ = nullptr;
  int width_ = 0, height_ = 0;
};

}  // namespace DuiLib
