#include "kit/win32/paint_manager_ui.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "base/win32/ansi.h"
#include "base/win32/unique_handle.h"
#include "kit/core/canvas.h"
#include "kit/core/line_break.h"
#include "kit/core/resources.h"
#include "kit/win32/dpi.h"
#include "kit/win32/edit_field.h"
#include "kit/win32/tooltip.h"

namespace DuiLib {

namespace {

HINSTANCE g_instance = nullptr;

// Every bound paint manager, for the keyboard pre-translation of the message loops.
std::mutex g_managersLock;
// Holds plain pointers: Init adds one and Unbind, which the destructor also calls, removes it,
// both under the lock.
std::vector<CPaintManagerUI*> g_managers;

// A registered message number cannot collide with the WM_USER or WM_APP numbers a window class
// uses for itself. It is known only at run time, so MessageHandler compares it with if rather than
// in its switch.
UINT RunMessage() {
  static const UINT msg = RegisterWindowMessageW(L"DuiLib.RunOnUiThread");
  return msg;
}

UINT ComposeMessage() {
  static const UINT msg = RegisterWindowMessageW(L"DuiLib.ComposeLayered");
  return msg;
}

// Guards every manager's job queue and every job's state: a waiting caller may outlive the
// manager it called, so nothing it looks at after waking belongs to the manager.
std::mutex g_jobsLock;

bool ReadWholeFile(const std::wstring& path, std::vector<uint8_t>& out) {
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || size.QuadPart > 0x7FFFFFFF) return false;
  std::vector<uint8_t> data;
  try {
    data.resize(static_cast<size_t>(size.QuadPart));
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_t done = 0;
  while (done < data.size()) {
    DWORD got = 0;
    DWORD want = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 20));
    if (!ReadFile(file.get(), data.data() + done, want, &got, nullptr) || got == 0) return false;
    done += got;
  }
  out = std::move(data);
  return true;
}

void InstallResourcePlatform() {
  static std::once_flag once;
  std::call_once(once, [] { CResourceManager::SetPlatform({WideToAnsi, ReadWholeFile}); });
}

// An empty rectangle adds nothing, so its coordinates must not stretch the result. Otherwise this
// is the bounding box: {0,0,10,10} and {20,20,30,30} give {0,0,30,30}, including the gap between
// them.
UiRect Union(const UiRect& a, const UiRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

bool Covers(const UiRect& outer, const UiRect& inner) {
  return !outer.IsEmpty() && inner.left >= outer.left && inner.top >= outer.top &&
         inner.right <= outer.right && inner.bottom <= outer.bottom;
}

int64_t Area(const UiRect& r) { return r.IsEmpty() ? 0 : int64_t(r.Width()) * r.Height(); }

UiRect FromRECT(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

UiSize ClientSize(HWND hwnd) {
  RECT rc = {};
  GetClientRect(hwnd, &rc);
  return {rc.right - rc.left, rc.bottom - rc.top};
}

// Clears an area of a premultiplied buffer to transparent before it is painted again.
void Clear(uint32_t* pixels, int stride, const UiRect& area) {
  for (int y = area.top; y < area.bottom; ++y)
    std::fill(pixels + static_cast<size_t>(y) * stride + area.left, pixels + static_cast<size_t>(y) * stride + area.right, 0u);
}

}  // namespace

// A call of RunOnUiThread from another thread, on the caller's stack until it is released.
struct CPaintManagerUI::UiJob {
  enum class State { Queued, Ran, Dropped };
  // Points at the caller's own parameter, which lives long enough because the caller waits for the
  // release.
  std::function<void()>* action = nullptr;
  UniqueHandle released;  // set when the state leaves Queued
  State state = State::Queued;
  // Carries an exception thrown by the action back to the calling thread, which throws it again
  // there.
  std::exception_ptr error;
};

namespace {

// Waits for the job's release, answering messages sent to this thread's windows meanwhile, as
// a thread blocked in SendMessage would.
void WaitForRelease(HANDLE released) {
  for (;;) {
    // WAIT_OBJECT_0 means the event was set; one more means a sent message is waiting. Ignoring
    // those could deadlock, if the window's thread were itself blocked sending a message to this
    // one.
    const DWORD woken = MsgWaitForMultipleObjects(1, &released, FALSE, INFINITE, QS_SENDMESSAGE);
    if (woken != WAIT_OBJECT_0 + 1) return;
    MSG msg;
    // The call is made for its side effect: PeekMessageW delivers pending sent messages, while the
    // flags leave posted ones in the queue for the thread's own loop.
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

}  // namespace

// ---- process-wide settings ----

void CPaintManagerUI::SetInstance(HINSTANCE instance) {
  g_instance = instance;
  InstallResourcePlatform();
}

HINSTANCE CPaintManagerUI::GetInstance() {
  return g_instance ? g_instance : GetModuleHandleW(nullptr);
}

std::wstring CPaintManagerUI::GetInstancePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(GetInstance(), &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return std::wstring();
    // When the buffer is too small the call fills it and returns its full size, so only a smaller
    // result is complete. The buffer doubles from 260 to 520 and so on, up to 33280.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    if (path.size() >= 32768) return std::wstring();  // longer than any Windows path
    path.resize(path.size() * 2);
  }
  size_t slash = path.find_last_of(L"\\/");
  // The trailing separator is kept, so a file name can be appended directly: C:\App\kit.exe gives
  // C:\App\.
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

HINSTANCE CPaintManagerUI::GetResourceDll() { return GetInstance(); }

void CPaintManagerUI::SetResourcePath(const std::wstring& path) {
  InstallResourcePlatform();
  CResourceManager::SetResourcePath(path);
}

const std::wstring& CPaintManagerUI::GetResourcePath() { return CResourceManager::GetResourcePath(); }

bool CPaintManagerUI::SetResourceZip(const void* data, size_t size) {
  InstallResourcePlatform();
  return CResourceManager::SetResourceZip(data, size);
}

const std::wstring& CPaintManagerUI::GetResourceZip() { return CResourceManager::GetResourceZip(); }

void CPaintManagerUI::SetLang(const std::wstring& lang) {
  InstallResourcePlatform();
  CResourceManager::SetLang(lang);
}

const std::wstring& CPaintManagerUI::GetLang() { return CResourceManager::GetLang(); }

// ---- message loop ----

void CPaintManagerUI::MessageLoop() {
  MSG msg;
  // GetMessageW returns 0 for WM_QUIT and -1 for an error, and both end the loop. A key the
  // manager consumes is neither translated nor dispatched, so it produces no WM_CHAR.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!TranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

// Only keys addressed to a bound window itself match. The edit field has its own window handle, so
// its keystrokes pass through to normal dispatch.
bool CPaintManagerUI::TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN) return false;
  CPaintManagerUI* target = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_managersLock);
    for (CPaintManagerUI* m : g_managers)
      if (m->hwnd_ == msg->hwnd) target = m;
  }
  // The manager of a window of this thread's queue lives on this thread: safe to use unlocked.
  return target && target->OfferKey(*msg);
}

bool CPaintManagerUI::OfferKey(const MSG& msg) {
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  const CWeakRef<CPaintManagerCore> self(this);
  // If handling the key destroyed this object, the message counts as consumed and keyOffered_ must
  // not be written. The order of the operands matters: self is tested after the call.
  if (OnKeyDown(static_cast<int>(msg.wParam), ctrl, GetKeyState(VK_SHIFT) < 0) || !self) return true;
  keyOffered_ = true;  // dispatched next: the window procedure must not offer it again
  return false;
}

// ---- binding ----

CPaintManagerUI::CPaintManagerUI() = default;

CPaintManagerUI::~CPaintManagerUI() {
  Unbind();
  SetTextRenderer(nullptr);  // the tree may outlive our renderer by a moment
}

// Binding to the same window again does nothing, while a different window first releases the old
// one.
void CPaintManagerUI::Init(HWND hWnd) {
  if (!hWnd || hwnd_ == hWnd) return;
  Unbind();
  hwnd_ = hWnd;
  thread_ = GetWindowThreadProcessId(hWnd, nullptr);
  {
    std::lock_guard<std::mutex> lock(g_managersLock);
    g_managers.push_back(this);
  }
  {
    std::lock_guard<std::mutex> lock(g_jobsLock);
    // The window handle and thread id are set before this flag, so another thread that sees it
    // true under the lock also sees both of them.
    acceptingJobs_ = true;
  }
  edit_ = std::make_unique<CEditField>(*this, renderer_);
  SetTextRenderer(&renderer_);
  // Before the layout's window size is applied: that size is scaled.
  SetDpi(DpiForNewWindow(hWnd));
  SetClientSize(ClientSize(hWnd));
}

void CPaintManagerUI::PrepareFirstPaint() {
  PrefetchImages();
  // A layered window paints into a buffer of its whole window size, when it composes.
  if (!IsLayered()) StartMakingBackBuffer(ClientSize(hwnd_));
  StartWarmingGlyphs();
}

void CPaintManagerUI::StartWarmingGlyphs() {
  if (glyphWarmer_.joinable()) return;
  try {
    glyphWarmer_ = std::thread([texts = ListShownTexts()] {
      try {
        WarmUpGlyphs(texts);
      } catch (...) {
        // Nothing readied: the paint renders them itself.
      }
    });
  } catch (...) {
    // No worker: the paint renders them itself.
  }
}

void CPaintManagerUI::StartMakingBackBuffer(UiSize client) {
  if (backBufferMaker_.joinable() || client.cx <= 0 || client.cy <= 0) return;
  try {
    // Nothing in here throws. The pages of a new section are mapped at their first write: the
    // clear maps them, off the paint's path.
    backBufferMaker_ = std::thread([this, client] {
      if (madeBackBuffer_.Resize(client.cx, client.cy))
        Clear(madeBackBuffer_.bits(), client.cx, {0, 0, client.cx, client.cy});
    });
  } catch (...) {
    // No worker: the first paint makes its own.
  }
}

bool CPaintManagerUI::TakeMadeBackBuffer(UiSize client) {
  if (!backBufferMaker_.joinable()) return false;
  // Started when the window was built, long before its first paint: done, or nearly.
  backBufferMaker_.join();
  DibSection made(std::move(madeBackBuffer_));
  if (!made.bits() || made.width() != client.cx || made.height() != client.cy) return false;
  backBuffer_ = std::move(made);
  return true;
}

void CPaintManagerUI::WarmUpText() {
  KitFontFace();
  LineBreaksAfter(L"a b", 3);
}

void CPaintManagerUI::Unbind() {
  if (backBufferMaker_.joinable()) backBufferMaker_.join();
  if (glyphWarmer_.joinable()) glyphWarmer_.join();
  if (!hwnd_) return;
  DropQueuedJobs();
  {
    std::lock_guard<std::mutex> lock(g_managersLock);
    g_managers.erase(std::remove(g_managers.begin(), g_managers.end(), this), g_managers.end());
  }
  ReleaseAccessible();
  edit_.reset();
  tooltip_.reset();
  hwnd_ = nullptr;
}

// ---- running code on the window's thread ----

bool CPaintManagerUI::RunOnUiThread(std::function<void()> action) {
  if (!action) return false;
  bool onUiThread = false;
  {
    std::lock_guard<std::mutex> lock(g_jobsLock);
    if (!acceptingJobs_) return false;
    onUiThread = thread_ == GetCurrentThreadId();
  }
  if (onUiThread) {
    action();
    return true;
  }
  UiJob job;
  job.action = &action;
  job.released.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!job.released) return false;
  {
    std::lock_guard<std::mutex> lock(g_jobsLock);
    // Posting and queueing happen under one lock, so the window's thread cannot handle the message
    // and find the queue empty before the job is in it. If posting fails, nothing has been queued.
    if (!acceptingJobs_ || !PostMessageW(hwnd_, RunMessage(), 0, 0)) return false;
    jobs_.push_back(&job);
  }
  WaitForRelease(job.released.get());
  // The releasing thread sets the event while holding this lock. Taking it here ensures that
  // thread has finished with the job before this stack frame, and the job in it, goes away.
  std::lock_guard<std::mutex> lock(g_jobsLock);
  if (job.error) std::rethrow_exception(job.error);
  return job.state == UiJob::State::Ran;
}

// One message drains the whole queue, so messages posted for later jobs may find nothing to do.
// Each action runs without the lock, which lets it call RunOnUiThread or end the window.
void CPaintManagerUI::RunQueuedJobs() {
  const CWeakRef<CPaintManagerCore> self(this);
  for (;;) {
    UiJob* job = nullptr;
    {
      std::lock_guard<std::mutex> lock(g_jobsLock);
      if (!acceptingJobs_ || jobs_.empty()) return;
      job = jobs_.front();
      jobs_.pop_front();
    }
    std::exception_ptr error;
    try {
      (*job->action)();
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(g_jobsLock);
      // The job was taken off the queue before it ran, so DropQueuedJobs cannot have released it,
      // and its caller is still waiting even if this object is gone.
      job->error = error;
      job->state = UiJob::State::Ran;
      SetEvent(job->released.get());
    }
    if (!self) return;  // the action ended the window and this object with it
  }
}

void CPaintManagerUI::DropQueuedJobs() {
  std::lock_guard<std::mutex> lock(g_jobsLock);
  acceptingJobs_ = false;
  for (UiJob* job : jobs_) {
    job->state = UiJob::State::Dropped;
    SetEvent(job->released.get());
  }
  jobs_.clear();
}

// ---- messages ----

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  if (!hwnd_) return false;
  lRes = 0;
  if (AccessibleMessage(uMsg, wParam, lParam, lRes)) return true;
  if (uMsg == RunMessage()) {
    RunQueuedJobs();
    return true;
  }
  if (uMsg == ComposeMessage()) {
    ComposeLayered();
    return true;
  }

  switch (uMsg) {
    case WM_PAINT:
      OnPaint();
      return true;
    case WM_ERASEBKGND:
      lRes = 1;  // every pixel is painted from the back buffer
      return true;
    case WM_SIZE:
      // A new size may cut the update region back to the new client area.
      ForgetWaitingPaint();
      if (wParam != SIZE_MINIMIZED) {
        SetClientSize({LOWORD(lParam), HIWORD(lParam)});
        if (edit_) edit_->Reposition();
      }
      return false;
    case WM_SHOWWINDOW:
      if (wParam && IsLayered()) Invalidate({0, 0, GetClientSize().cx, GetClientSize().cy});
      return false;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      OnMouseMessage(uMsg, wParam, lParam);
      return true;
    case WM_MOUSELEAVE:
      trackingLeave_ = false;
      if (tooltip_) tooltip_->Remove();
      OnMouseLeave();
      return true;
    case WM_MOUSEWHEEL: {
      POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(hwnd_, &pt);
      OnMouseWheel({pt.x, pt.y}, GET_WHEEL_DELTA_WPARAM(wParam));
      return true;
    }
    case WM_SETCURSOR:
      if (!OnSetCursor(wParam, lParam)) return false;
      lRes = TRUE;
      return true;
    case WM_KEYDOWN:
      if (std::exchange(keyOffered_, false)) return false;
      return OnKeyDown(static_cast<int>(wParam), GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0);
    case WM_CHAR:
      OnChar(static_cast<wchar_t>(wParam));
      return true;
    case WM_TIMER:
      OnTimer(static_cast<int>(wParam));
      return true;
    case WM_KILLFOCUS:
      OnWindowFocusLost();
      return false;
    case WM_SETFOCUS:
      // The window takes the keyboard back (its activation, the end of a modal popup) while the
      // kit's focus is on an edit: the keys belong to the edit's field, not to the window.
      if (edit_ && edit_->IsShown() && edit_->GetHWND()) ::SetFocus(edit_->GetHWND());
      return false;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != hwnd_) OnWindowFocusLost();
      return false;
    case WM_CTLCOLOREDIT:
      if (!edit_ || reinterpret_cast<HWND>(lParam) != edit_->GetHWND()) return false;
      lRes = reinterpret_cast<LRESULT>(edit_->OnCtlColor(reinterpret_cast<HDC>(wParam)));
      return true;
    case WM_COMMAND:
      if (!edit_ || reinterpret_cast<HWND>(lParam) != edit_->GetHWND() || !lParam) return false;
      if (HIWORD(wParam) == EN_CHANGE) edit_->OnTextChanged();
      return true;
    case WM_DESTROY:
      DropQueuedJobs();  // being destroyed: nothing more runs on its behalf
      return false;
    case WM_DPICHANGED:
      OnDpiChanged(LOWORD(wParam), reinterpret_cast<const RECT*>(lParam));
      return true;
    case WM_NCDESTROY:
      Unbind();
      return false;
  }
  return false;
}

void CPaintManagerUI::OnDpiChanged(int dpi, const RECT* suggested) {
  // A window that took its owner's scale at creation may be told of that scale again once it
  // moves over its owner; it is drawn for it already, and the suggestion would enlarge it twice.
  if (dpi == GetDpiScale().Dpi()) return;
  // Fonts and scaled images are made again for the new scale, then the window takes the size
  // the system suggests for its new monitor; the layout pass follows its WM_SIZE.
  tooltip_.reset();
  // The field's window uses a font that the renderer owns, so it must let go before ClearFonts
  // deletes it. The field is placed again only after SetDpi, when a font for the new scale can be
  // made.
  if (edit_) edit_->ReleaseFont();
  renderer_.ClearFonts();
  SetDpi(dpi);
  if (edit_) edit_->Reposition();
  if (suggested) {
    SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  Invalidate({0, 0, GetClientSize().cx, GetClientSize().cy});
}

void CPaintManagerUI::OnMouseMessage(UINT uMsg, WPARAM, LPARAM lParam) {
  const UiPoint pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // A notification raised below may end the window and this object with it: after the call
  // into the core only the local handle is used.
  const HWND hwnd = hwnd_;
  switch (uMsg) {
    case WM_MOUSEMOVE:
      if (!trackingLeave_) {
        TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, hwnd, 0};
        // Leave tracking is one-shot: Windows cancels it once WM_MOUSELEAVE is sent. That message
        // clears the flag, so the next move asks again.
        trackingLeave_ = TrackMouseEvent(&tme) != FALSE;
      }
      UpdateTooltip(pt);
      OnMouseMove(pt);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (::GetFocus() != hwnd) ::SetFocus(hwnd);  // takes the keyboard from the edit field
      // Capture keeps moves and the button release coming when the pointer is dragged outside the
      // window. Coordinates can then be negative, which the signed GET_X_LPARAM and GET_Y_LPARAM
      // preserve.
      SetCapture(hwnd);
      if (uMsg == WM_LBUTTONDOWN) OnMouseDown(pt, MouseButton::Left);
      else OnDoubleClick(pt, MouseButton::Left);
      break;
    case WM_LBUTTONUP:
      OnMouseUp(pt, MouseButton::Left);
      // The core gets the button release first, because ReleaseCapture sends WM_CAPTURECHANGED at
      // once and MessageHandler turns that into OnWindowFocusLost.
      if (GetCapture() == hwnd) ReleaseCapture();
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      if (::GetFocus() != hwnd) ::SetFocus(hwnd);
      if (uMsg == WM_RBUTTONDOWN) OnMouseDown(pt, MouseButton::Right);
      else OnDoubleClick(pt, MouseButton::Right);
      break;
    case WM_RBUTTONUP:
      OnMouseUp(pt, MouseButton::Right);
      break;
  }
}

void CPaintManagerUI::UpdateTooltip(UiPoint pt) {
  UiRect toolRect;
  std::wstring text = GetTooltip(pt, &toolRect);
  // The tooltip is created at the first non-empty text. Once it exists, empty text is passed on
  // too, so it learns that the pointer left the tool.
  if (text.empty() && !tooltip_) return;
  if (!tooltip_) tooltip_ = std::make_unique<CTooltip>(hwnd_, GetDpiScale().Dpi());
  tooltip_->Track(text, toolRect);
}

bool CPaintManagerUI::OnSetCursor(WPARAM wParam, LPARAM lParam) {
  // Child windows, the frame and the caption keep the cursor that default processing gives them.
  if (reinterpret_cast<HWND>(wParam) != hwnd_ || LOWORD(lParam) != HTCLIENT) return false;
  POINT pt;
  GetCursorPos(&pt);
  ScreenToClient(hwnd_, &pt);
  const wchar_t* cursor = IDC_ARROW;
  switch (GetCursor({pt.x, pt.y})) {
    case CursorKind::Hand: cursor = IDC_HAND; break;
    case CursorKind::IBeam: cursor = IDC_IBEAM; break;
    case CursorKind::Arrow: break;
  }
  ::SetCursor(LoadCursorW(nullptr, cursor));
  return true;
}

// ---- painting ----

void CPaintManagerUI::OnPaint() {
  const HWND hwnd = hwnd_;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  ForgetWaitingPaint();  // BeginPaint has emptied the update region
  const UiRect invalid = FromRECT(ps.rcPaint);
  if (IsLayered()) {
    EndPaint(hwnd, &ps);
    Invalidate({0, 0, GetClientSize().cx, GetClientSize().cy});
    return;
  }
  const UiSize client = ClientSize(hwnd);
  const bool cleared = TakeMadeBackBuffer(client);
  if (dc && !invalid.IsEmpty() && backBuffer_.Resize(client.cx, client.cy)) {
    const UiRect area = invalid.Intersect({0, 0, client.cx, client.cy});
    if (!cleared) Clear(backBuffer_.bits(), backBuffer_.width(), area);
    CCanvas canvas(backBuffer_.bits(), client.cx, client.cy, backBuffer_.width());
    // The "windowinit" listener may destroy the window, and this object with it.
    const CWeakRef<CPaintManagerCore> self(this);
    Paint(canvas, area);
    if (!self) {
      EndPaint(hwnd, &ps);
      return;
    }
    if (hwnd_) {
      BitBlt(dc, area.left, area.top, area.Width(), area.Height(), backBuffer_.dc(), area.left, area.top, SRCCOPY);
      if (edit_) edit_->Reposition();
    }
  }
  EndPaint(hwnd, &ps);
}

bool CPaintManagerUI::EnsureLayeredStyle() {
  LONG_PTR ex = GetWindowLongPtrW(hwnd_, GWL_EXSTYLE);
  if (ex & WS_EX_LAYERED) return true;
  // SetWindowLongPtrW returns the previous value, which may properly be 0. Only an error code
  // cleared beforehand tells that case from a failure.
  SetLastError(0);
  return SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, ex | WS_EX_LAYERED) != 0 || GetLastError() == 0;
}

void CPaintManagerUI::ComposeLayered() {
  UiRect dirty;
  {
    std::lock_guard<std::mutex> lock(invalidLock_);
    dirty = layeredDirty_;
    layeredDirty_ = UiRect{};
    composePosted_ = false;
  }
  // A hidden window is not composed (and so never raises "windowinit"); showing it composes all.
  if (!IsWindowVisible(hwnd_) || !EnsureLayeredStyle()) return;

  // The layered surface is the whole window; the client area sits inside it.
  RECT window;
  GetWindowRect(hwnd_, &window);
  POINT origin = {0, 0};
  ClientToScreen(hwnd_, &origin);
  const int offsetX = origin.x - window.left, offsetY = origin.y - window.top;
  const int width = window.right - window.left, height = window.bottom - window.top;
  const UiSize client = ClientSize(hwnd_);
  bool fresh = backBuffer_.width() != width || backBuffer_.height() != height;
  if (!backBuffer_.Resize(width, height)) return;
  if (fresh) {
    Clear(backBuffer_.bits(), width, {0, 0, width, height});
    dirty = {0, 0, client.cx, client.cy};
  }
  const UiRect area = dirty.Intersect({0, 0, client.cx, client.cy});
  uint32_t* clientPixels = backBuffer_.bits() + static_cast<size_t>(offsetY) * width + offsetX;
  Clear(clientPixels, width, area);
  CCanvas canvas(clientPixels, std::min(client.cx, width - offsetX), std::min(client.cy, height - offsetY), width);
  const CWeakRef<CPaintManagerCore> self(this);
  Paint(canvas, area);
  if (!self || !hwnd_) return;

  BLENDFUNCTION blend = {AC_SRC_OVER, 0, GetWindowAlpha(), AC_SRC_ALPHA};
  POINT source = {0, 0};
  SIZE size = {width, height};
  UpdateLayeredWindow(hwnd_, nullptr, nullptr, &size, backBuffer_.dc(), &source, 0, &blend, ULW_ALPHA);
  if (edit_) edit_->Reposition();
}

// ---- host hooks ----

void CPaintManagerUI::Invalidate(const UiRect& r) {
  HWND hwnd = hwnd_;
  if (!hwnd || r.IsEmpty()) return;
  if (IsLayered()) {
    std::lock_guard<std::mutex> lock(invalidLock_);
    layeredDirty_ = Union(layeredDirty_, r);
    if (!composePosted_) composePosted_ = PostMessageW(hwnd, ComposeMessage(), 0, 0) != FALSE;
    return;
  }
  // Each InvalidateRect is a round trip to the window system, and building a tree asks for the
  // whole client a few hundred times before its first paint: an area already waiting is not
  // asked for again.
  {
    std::lock_guard<std::mutex> lock(invalidLock_);
    if (Covers(waitingPaint_, r)) return;
    // One rectangle that lies wholly in the window's update region (a bounding box of two
    // requests could cover parts that were never invalidated).
    if (Covers(r, waitingPaint_) || Area(r) > Area(waitingPaint_)) waitingPaint_ = r;
  }
  RECT rc = {r.left, r.top, r.right, r.bottom};
  InvalidateRect(hwnd, &rc, FALSE);
}

void CPaintManagerUI::ForgetWaitingPaint() {
  std::lock_guard<std::mutex> lock(invalidLock_);
  waitingPaint_ = UiRect{};
}

void CPaintManagerUI::ResizeClient(UiSize sz) {
  if (!hwnd_ || sz.cx <= 0 || sz.cy <= 0) return;
  RECT window, client;
  GetWindowRect(hwnd_, &window);
  GetClientRect(hwnd_, &client);
  // The difference between window and client size is the frame: 816 by 639 around 800 by 600 gives
  // 16 and 39, so a request for 1000 by 700 sets the window to 1016 by 739.
  int frameW = (window.right - window.left) - client.right;
  int frameH = (window.bottom - window.top) - client.bottom;
  SetWindowPos(hwnd_, nullptr, 0, 0, sz.cx + frameW, sz.cy + frameH,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPaintManagerUI::SetTimer(int id, unsigned ms) {
  if (hwnd_) ::SetTimer(hwnd_, static_cast<UINT_PTR>(id), ms, nullptr);
}

void CPaintManagerUI::KillTimer(int id) {
  if (hwnd_) ::KillTimer(hwnd_, static_cast<UINT_PTR>(id));
}

void CPaintManagerUI::ShowEditField(CEditUI* edit) {
  if (edit_) edit_->Show(edit);
}

void CPaintManagerUI::HideEditField() {
  if (edit_) edit_->Hide();
}

void CPaintManagerUI::UpdateEditField(CEditUI* edit) {
  if (edit_) edit_->Update(edit);
}

void CPaintManagerUI::SetClipboardText(const std::wstring& text) {
  if (!hwnd_ || !OpenClipboard(hwnd_)) return;
  EmptyClipboard();
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* p = GlobalLock(block)) {
      memcpy(p, text.c_str(), bytes);
      GlobalUnlock(block);
      // On success the system owns the block and it must not be freed here; on failure it is still
      // ours.
      if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
    } else {
      GlobalFree(block);
    }
  }
  CloseClipboard();
}

}  // namespace DuiLib
