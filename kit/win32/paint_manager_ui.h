// The Win32 half of a window's paint manager: binds the portable core to a real window —
// painting through a DIB section (or UpdateLayeredWindow for per-pixel alpha windows), mouse and
// keyboard input, timers, the cursor, tooltips and the real edit field — and holds the kit's
// process-wide resource settings.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "kit/core/paint_manager.h"
#include "kit/win32/gdi_handles.h"
#include "kit/win32/gdi_text_renderer.h"

namespace DuiLib {

class CAccessibleHost;
class CEditField;
class CTooltip;

class CPaintManagerUI : public CPaintManagerCore {
 public:
  CPaintManagerUI();
  ~CPaintManagerUI() override;

  // Binds to the window: its client size, and the GDI text renderer.
  void Init(HWND hWnd);
  HWND GetPaintWindow() const { return hwnd_; }
  bool HasWindow() const override { return hwnd_ != nullptr; }

  // The kit's handling of a window message; true when handled, with its result in lRes.
  bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

  // Runs the action on the window's thread, synchronously and in call order; inline when called
  // on that thread. An exception thrown by the action is rethrown to the caller. True when the
  // action ran. Without a live window (none bound yet, or it is being destroyed or is gone) the
  // action does not run and the result is false; a caller waiting while the window goes away is
  // released with false. While waiting, the calling thread still answers messages sent to its
  // own windows.
  [[nodiscard]] bool RunOnUiThread(std::function<void()> action);

  // --- process-wide resource settings (forwarded to CResourceManager) ---
  static void SetInstance(HINSTANCE instance);
  static HINSTANCE GetInstance();
  static std::wstring GetInstancePath();  // the module's folder, with a trailing backslash
  static HINSTANCE GetResourceDll();
  static void SetResourcePath(const std::wstring& path);
  static const std::wstring& GetResourcePath();
  static bool SetResourceZip(const void* data, size_t size);
  static const std::wstring& GetResourceZip();
  static void SetLang(const std::wstring& lang);
  static const std::wstring& GetLang();

  // The kit's message loop, until WM_QUIT.
  static void MessageLoop();
  // Keyboard pre-translation: a key for a kit window goes to its focused control; true when
  // the message was consumed. Messages of the real edit field pass normally.
  static bool TranslateMessage(const MSG* msg);

  // Once the tree is attached, before the window is shown: the tree is laid out, the first
  // page's images are decoded on workers, the back buffer is made on another, and a third
  // renders the first page's characters once, which the first paint would otherwise wait for.
  void PrepareFirstPaint();
  // Chooses the kit's font face and loads the line breaker, which laying out the first window
  // waits for otherwise: for a worker started before that window is built.
  static void WarmUpText();

  // --- host hooks ---
  void Invalidate(const UiRect& r) override;
  void ResizeClient(UiSize sz) override;
  void SetTimer(int id, unsigned ms) override;
  void KillTimer(int id) override;
  void ShowEditField(CEditUI* edit) override;
  void HideEditField() override;
  void UpdateEditField(CEditUI* edit) override;
  void SetClipboardText(const std::wstring& text) override;
  void OnAccessibleEvent(AccEvent event, long id) override;  // NotifyWinEvent
  std::wstring GetWindowTitle() const override;

  // The native edit field while it is shown over this control, else null (accessible.cpp).
  HWND AccessibleEditWindow(const CControlUI* control) const;

 private:
  void OnPaint();
  // Makes the back buffer for the client size on a worker, while the window is placed and shown.
  void StartMakingBackBuffer(UiSize client);
  // The back buffer the worker made, when it has this size: true when it was taken (it is
  // cleared already).
  bool TakeMadeBackBuffer(UiSize client);
  // Readies the system's fonts and glyphs for the texts the first paint draws, on a worker.
  void StartWarmingGlyphs();
  void ForgetWaitingPaint();  // the update region was emptied or cut
  // WM_DPICHANGED: the window moved to a display of another scale.
  void OnDpiChanged(int dpi, const RECT* suggested);
  void ComposeLayered();
  bool EnsureLayeredStyle();
  void OnMouseMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
  void UpdateTooltip(UiPoint pt);
  bool OnSetCursor(WPARAM wParam, LPARAM lParam);
  bool OfferKey(const MSG& msg);
  void Unbind();
  // WM_GETOBJECT and the posted default actions (accessible.cpp).
  bool AccessibleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  void ReleaseAccessible();
  void RunQueuedJobs();
  void DropQueuedJobs();  // the window is going: no queued job runs, their callers are released

  HWND hwnd_ = nullptr;
  DWORD thread_ = 0;
  CGdiTextRenderer renderer_;
  DibSection backBuffer_;
  std::thread backBufferMaker_;
  DibSection madeBackBuffer_;  // the worker's alone until it is joined
  std::thread glyphWarmer_;    // uses nothing of this object
  bool trackingLeave_ = false;
  bool keyOffered_ = false;  // this WM_KEYDOWN went to the core in pre-translation already
  std::unique_ptr<CEditField> edit_;
  std::unique_ptr<CTooltip> tooltip_;
  CAccessibleHost* accessible_ = nullptr;  // created at the first WM_GETOBJECT

  // Jobs of RunOnUiThread from other threads, in call order; guarded by a process-wide lock.
  struct UiJob;
  std::deque<UiJob*> jobs_;
  bool acceptingJobs_ = false;  // from Init until the window starts being destroyed

  // Invalidations may come from any thread.
  std::mutex invalidLock_;
  // A part of the window's update region, which needs no InvalidateRect again until it is
  // painted (windows that get WM_PAINT).
  UiRect waitingPaint_;
  // Layered windows get no WM_PAINT: invalid areas gather here until the window's thread
  // composes them.
  UiRect layeredDirty_;
  bool composePosted_ = false;
};

}  // namespace DuiLib
