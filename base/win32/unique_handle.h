// The one owner of Win32 handles: a handle closed on every way out, moved but never copied.
// A traits type says what the handle is, which values are no handle, and how it is closed.
#pragma once

#include <windows.h>

#include <utility>

// Traits: `Handle`, `static bool IsValid(Handle)` and `static void Close(Handle)`. An owner that
// holds nothing holds a null handle.
template <typename Traits>
class HandleOwner {
 public:
  using Handle = typename Traits::Handle;

  HandleOwner() = default;
  explicit HandleOwner(Handle h) : h_(h) {}
  HandleOwner(HandleOwner&& o) noexcept : h_(o.release()) {}
  HandleOwner& operator=(HandleOwner&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  HandleOwner(const HandleOwner&) = delete;
  HandleOwner& operator=(const HandleOwner&) = delete;
  ~HandleOwner() { reset(); }

  Handle get() const { return h_; }
  bool valid() const { return Traits::IsValid(h_); }
  explicit operator bool() const { return valid(); }
  void reset(Handle h = nullptr) {
    if (valid()) Traits::Close(h_);
    h_ = h;
  }
  Handle release() { return std::exchange(h_, nullptr); }
  // For an out-parameter that receives the handle; what was held is closed first.
  Handle* receive() {
    reset();
    return &h_;
  }

 private:
  Handle h_ = nullptr;
};

// Traits for the handles whose only "none" is null, closed by the call `CloseFn`.
template <typename H, auto CloseFn>
struct NullHandleTraits {
  using Handle = H;
  static bool IsValid(H h) { return h != nullptr; }
  static void Close(H h) { CloseFn(h); }
};

// A kernel object; "none" is null or INVALID_HANDLE_VALUE, depending on the call that made it.
struct KernelHandleTraits {
  using Handle = HANDLE;
  static bool IsValid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { CloseHandle(h); }
};
using UniqueHandle = HandleOwner<KernelHandleTraits>;

// A folder listing started with FindFirstFileW (INVALID_HANDLE_VALUE when it failed).
struct FindHandleTraits : KernelHandleTraits {
  static void Close(HANDLE h) { FindClose(h); }
};
using FindHandle = HandleOwner<FindHandleTraits>;

// An open registry key.
using RegKey = HandleOwner<NullHandleTraits<HKEY, &RegCloseKey>>;

// A library loaded with LoadLibrary(Ex)W.
using LoadedLibrary = HandleOwner<NullHandleTraits<HMODULE, &FreeLibrary>>;
