// Owners for COM: the apartment of the calling thread and interface pointers.
#pragma once

#include <windows.h>
#include <objbase.h>

#include "base/win32/system_library.h"

// ole32 at first use: a run needs COM only for moments (the folder dialog, shortcuts, a screen
// reader), and loading it with combase at start delays the wizard's first frame. All its
// functions or none: without them every COM step fails as it would without a COM library.
struct Ole32Api {
  decltype(&::CoInitializeEx) initialize = nullptr;
  decltype(&::CoUninitialize) uninitialize = nullptr;
  decltype(&::CoCreateInstance) createInstance = nullptr;
  decltype(&::CoTaskMemFree) taskMemFree = nullptr;
};

inline const Ole32Api& Ole32() {
  static const Ole32Api api = [] {
    Ole32Api a;
    HMODULE ole32 = LoadSystemLibrary(L"ole32.dll");
    BindFunction(ole32, "CoInitializeEx", a.initialize);
    BindFunction(ole32, "CoUninitialize", a.uninitialize);
    BindFunction(ole32, "CoCreateInstance", a.createInstance);
    BindFunction(ole32, "CoTaskMemFree", a.taskMemFree);
    if (!a.initialize || !a.uninitialize || !a.createInstance || !a.taskMemFree) a = Ole32Api{};
    return a;
  }();
  return api;
}

// CoCreateInstance, failing when ole32 is missing.
inline HRESULT CreateComInstance(REFCLSID cls, REFIID iid, void** out) {
  *out = nullptr;
  const Ole32Api& ole = Ole32();
  return ole.createInstance ? ole.createInstance(cls, nullptr, CLSCTX_INPROC_SERVER, iid, out) : E_NOTIMPL;
}

// CoTaskMemFree.
inline void FreeComMemory(void* memory) {
  if (memory && Ole32().taskMemFree) Ole32().taskMemFree(memory);
}

enum class ComApartment {
  kSingleThreaded,  // what CoInitialize makes: for dialogs and objects that need a window's thread
  kMultiThreaded,   // needs no window: for work on a worker that shows nothing
};

// An apartment for the calling thread, balanced on destruction when it succeeded (S_FALSE, a
// thread already initialised, counts as success and is balanced too). A thread already in the
// other kind of apartment uses that one, which is not this object's to end.
class ComInit {
 public:
  explicit ComInit(ComApartment apartment = ComApartment::kSingleThreaded) {
    if (!Ole32().initialize) return;
    const HRESULT hr = Ole32().initialize(
        nullptr, apartment == ComApartment::kMultiThreaded ? COINIT_MULTITHREADED : COINIT_APARTMENTTHREADED);
    balanced_ = SUCCEEDED(hr);
    ok_ = balanced_ || hr == RPC_E_CHANGED_MODE;
  }
  ComInit(const ComInit&) = delete;
  ComInit& operator=(const ComInit&) = delete;
  ~ComInit() {
    if (balanced_) Ole32().uninitialize();
  }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
  bool balanced_ = false;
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
