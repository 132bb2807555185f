// Owners for COM: the apartment of the calling thread and interface pointers.
#pragma once

#include <windows.h>
#include <objbase.h>

// CoInitialize for the calling thread, balanced on destruction when it succeeded (S_FALSE, a
// thread already initialised, counts as success and is balanced too).
class ComInit {
 public:
  ComInit() : ok_(SUCCEEDED(CoInitialize(nullptr))) {}
  ComInit(const ComInit&) = delete;
  ComInit& operator=(const ComInit&) = delete;
  ~ComInit() {
    if (ok_) CoUninitialize();
  }
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

// An owned COM interface pointer.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (p_) p_->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For the out-parameter of CoCreateInstance and QueryInterface.
  void** receive() { return reinterpret_cast<void**>(&p_); }

 private:
  T* p_ = nullptr;
};
