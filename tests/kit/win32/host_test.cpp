// The kit's Win32 host under Wine: modal loops, window lifetime, running code on the UI thread,
// centring, layered composition, the edit field and the GDI text renderer.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kit/core/builder.h"
#include "kit/core/canvas.h"
#include "kit/core/controls.h"
#include "kit/core/resources.h"
#include "kit/win32/gdi_text_renderer.h"
#include "kit/win32/paint_manager_ui.h"
#include "kit/win32/tooltip.h"
#include "kit/win32/window_wnd.h"
#include "../ui_test_support.h"
#include "../zip_test_support.h"

namespace DuiLib {
namespace {

bool HaveDisplay() { return GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) > 0; }

// GTEST_SKIP returns from the function it stands in, so this is a macro: a helper function would
// end only itself and let the test go on.
#define REQUIRE_DISPLAY() \
  if (!HaveDisplay()) GTEST_SKIP() << "windows need a display (scripts/test.sh runs Xvfb)"

// Pumps this thread's messages until `done` holds or 10 s have passed.
bool PumpUntil(const std::function<bool()>& done) {
  const ULONGLONG deadline = GetTickCount64() + 10000;
  MSG msg;
  while (!done()) {
    if (GetTickCount64() > deadline) return false;
    // Waits at most 50 ms, so that a condition set by another thread, which posts no message here,
    // is still noticed.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // The quit message is put back for whoever pumps next. Returning at once is needed with
        // it: going on with the loop would take the same message again and again.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return done();
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return true;
}

// What a test window leaves behind once it and its object are gone.
struct Trace {
  // The window's destructor and OnFinalMessage write here, so the trace must outlive the window;
  // tests declare it first.
  bool finalMessage = false;
  bool deleted = false;
  std::vector<std::wstring> notes;
};

// A kit window: optional layout, records notifications, may delete itself at the end.
class TestWindow : public CWindowWnd, public INotifyUI {
 public:
  // With ownsItself the object must come from new, because OnFinalMessage deletes it. Windows on
  // the stack pass false. A null trace turns recording off.
  explicit TestWindow(Trace* trace, std::wstring layout = L"", bool ownsItself = true)
      : trace_(trace), layout_(std::move(layout)), ownsItself_(ownsItself) {}
  ~TestWindow() override {
    if (trace_) trace_->deleted = true;
  }

  LPCTSTR GetWindowClassName() const override { return L"KitHostTestWindow"; }
  // The registered class is read back in a test below and must carry exactly this style.
  UINT GetClassStyle() const override { return CS_DBLCLKS; }

  // Runs before the kit's handling; return true to stop there with `result`.
  std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> onMessage;
  CPaintManagerUI m_pm;

  // The order matters: the test's hook sees a message first, then creation and the frame are
  // handled here, then the paint manager is asked, and what it leaves goes to the base class.
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    LRESULT result = 0;
    // Coming before the WM_CREATE branch lets a test refuse the creation altogether.
    if (onMessage && onMessage(uMsg, wParam, lParam, result)) return result;
    if (uMsg == WM_CREATE) {
      // Bound even without a layout, so that tests of RunOnUiThread work on an empty window.
      m_pm.Init(m_hWnd);
      if (!layout_.empty()) {
        CDialogBuilder builder;
        m_pm.AttachDialog(builder.Create(layout_, nullptr, nullptr, &m_pm, nullptr));
      }
      m_pm.AddNotifier(this);
      return 0;
    }
    if (uMsg == WM_NCCALCSIZE) return 0;  // frameless: client area = window
    if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
  void OnFinalMessage(HWND) override {
    // Recorded before the deletion, after which no member may be touched.
    if (trace_) trace_->finalMessage = true;
    if (ownsItself_) delete this;
  }
  void Notify(TNotifyUI& msg) override {
    if (trace_) trace_->notes.push_back(msg.sType);
  }

 private:
  Trace* trace_;
  std::wstring layout_;
  bool ownsItself_;
};

bool Noted(const Trace& t, const std::wstring& type) {
  for (const std::wstring& n : t.notes)
    if (n == type) return true;
  return false;
}

// Gives the modal tests a visible owner window. The popups delete themselves, so a test keeps what
// it needs in a Trace or in locals and does not touch the popup once it has closed.
class ModalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    owner = new TestWindow(&ownerTrace);
    ASSERT_TRUE(owner->Create(nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, 100, 100, 300, 200));
  }
  void TearDown() override {
    if (owner && IsWindow(owner->GetHWND())) DestroyWindow(owner->GetHWND());
  }
  // A popup owned by the owner, deleting itself at the end; `onMessage` sees its messages.
  TestWindow* Popup(Trace* trace, std::function<bool(TestWindow*, UINT, WPARAM, LPARAM, LRESULT&)> onMessage = {}) {
    auto* popup = new TestWindow(trace);
    // The wrapper adds the popup's own pointer to the arguments. The handler already sees messages
    // during Create, before the test has received the pointer that Popup returns.
    if (onMessage)
      popup->onMessage = [popup, onMessage](UINT m, WPARAM w, LPARAM l, LRESULT& r) { return onMessage(popup, m, w, l, r); };
    EXPECT_TRUE(popup->Create(owner->GetHWND(), L"popup", WS_POPUP, 0, 0, 0, 100, 50));
    return popup;
  }

  Trace ownerTrace;
  TestWindow* owner = nullptr;
};

// The tests post this before ShowModal, so it waits in the queue and is handled inside the modal
// loop. WM_APP starts the range left to applications.
constexpr UINT kProbe = WM_APP + 7;

// The probe runs inside the loop: it notes whether the owner is enabled, then closes with 7. The
// code has to outlive the popup object, which is deleted before ShowModal returns.
TEST_F(ModalTest, ResultIsTheCodeOfTheClosingMessageAndTheOwnerIsDisabledMeanwhile) {
  Trace trace;
  BOOL ownerEnabledInLoop = TRUE;
  TestWindow* popup = Popup(&trace, [&](TestWindow* self, UINT m, WPARAM, LPARAM, LRESULT&) {
    if (m == kProbe) {
      ownerEnabledInLoop = IsWindowEnabled(owner->GetHWND());
      self->Close(7);
    }
    return false;
  });
  PostMessageW(popup->GetHWND(), kProbe, 0, 0);
  EXPECT_EQ(7u, popup->ShowModal());  // the popup object is deleted by now
  EXPECT_FALSE(ownerEnabledInLoop);
  EXPECT_TRUE(IsWindowEnabled(owner->GetHWND()));
  EXPECT_TRUE(trace.finalMessage);
  EXPECT_TRUE(trace.deleted);
}

TEST_F(ModalTest, TheLastCloseMessageTakenCounts) {
  Trace trace;
  TestWindow* popup = Popup(&trace, [](TestWindow* self, UINT m, WPARAM w, LPARAM, LRESULT&) {
    if (m == WM_CLOSE && w == 3) {
      self->Close(5);  // refuse the first close, ask again with another code
      return true;
    }
    return false;
  });
  // The close message is already queued when the loop starts. The handler swallows it and asks for
  // 5; that second close does not match w == 3, goes through, and 5 becomes the result.
  popup->Close(3);
  EXPECT_EQ(5u, popup->ShowModal());
  EXPECT_TRUE(trace.deleted);
}

// No close message was taken, so there is no code to report and the result is 0. The loop must
// still end and enable the owner again.
TEST_F(ModalTest, AWindowDestroyedWithoutCloseGivesZero) {
  Trace trace;
  TestWindow* popup = Popup(&trace, [](TestWindow* self, UINT m, WPARAM, LPARAM, LRESULT&) {
    if (m == kProbe) DestroyWindow(self->GetHWND());
    return false;
  });
  PostMessageW(popup->GetHWND(), kProbe, 0, 0);
  EXPECT_EQ(0u, popup->ShowModal());
  EXPECT_TRUE(trace.deleted);
  EXPECT_TRUE(IsWindowEnabled(owner->GetHWND()));
}

TEST_F(ModalTest, QuitEndsTheLoopAndIsPostedAgain) {
  Trace trace;
  TestWindow* popup = Popup(&trace, [](TestWindow*, UINT m, WPARAM, LPARAM, LRESULT&) {
    if (m == kProbe) PostQuitMessage(42);
    return false;
  });
  HWND hwnd = popup->GetHWND();
  PostMessageW(hwnd, kProbe, 0, 0);
  EXPECT_EQ(0u, popup->ShowModal());
  // Quitting ends the loop, not the window: the popup is still there and the test has to destroy
  // it itself.
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_TRUE(IsWindowEnabled(owner->GetHWND()));
  MSG msg;
  // An outer loop would need this message, code 42 included. Taking it out here also keeps it away
  // from the pumps of later tests.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(42u, msg.wParam);
  DestroyWindow(hwnd);
  EXPECT_TRUE(trace.deleted);
}

TEST_F(ModalTest, APopupOnAnotherThreadDisablesTheOwnerUntilItCloses) {
  // As the installer's failure popup: created and run by a worker, owned by the UI thread's window.
  std::atomic<bool> done{false};
  // 99 is a code this popup does not return, so it would show that ShowModal was not reached.
  std::atomic<UINT> result{99};
  Trace trace;
  HWND ownerHwnd = owner->GetHWND();
  std::thread worker([&] {
    // A window's messages go to the thread that created it, so the popup is created on the same
    // thread that runs its modal loop.
    auto* popup = new TestWindow(&trace);
    popup->onMessage = [popup](UINT m, WPARAM, LPARAM, LRESULT&) {
      if (m == kProbe) popup->Close(1);
      return false;
    };
    if (popup->Create(ownerHwnd, L"popup", WS_POPUP, 0, 0, 0, 100, 50)) {
      PostMessageW(popup->GetHWND(), kProbe, 0, 0);
      result = popup->ShowModal();
    }
    // Set even when the creation failed, so that the main thread's wait ends.
    done = true;
  });
  // The owner's thread has to keep pumping: disabling and enabling its window from the worker
  // sends it messages, and a plain join would leave both threads waiting for each other.
  ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(1u, result.load());
  EXPECT_TRUE(trace.deleted);
  EXPECT_TRUE(IsWindowEnabled(ownerHwnd));
}

TEST(WindowWnd, CreateRegistersTheClassOnceAndDestroyEndsWithTheFinalMessage) {
  REQUIRE_DISPLAY();
  Trace a, b;
  TestWindow* first = new TestWindow(&a);
  TestWindow* second = new TestWindow(&b);
  ASSERT_TRUE(first->Create(nullptr, L"a", WS_POPUP, 0, 0, 0, 10, 10));
  // Registering the same class name twice is an error for the system, so the kit has to accept a
  // class that exists already.
  ASSERT_TRUE(second->Create(nullptr, L"b", WS_POPUP, 0, 0, 0, 10, 10));  // already registered: fine
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  ASSERT_TRUE(GetClassInfoExW(CPaintManagerUI::GetInstance(), L"KitHostTestWindow", &wc));
  EXPECT_EQ(static_cast<UINT>(CS_DBLCLKS), wc.style);
  // Without a background brush the system does not erase the window before it is painted.
  EXPECT_EQ(nullptr, wc.hbrBackground);
  EXPECT_EQ(nullptr, wc.hIcon);
  EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), wc.hCursor);
  DestroyWindow(first->GetHWND());
  DestroyWindow(second->GetHWND());
  // DestroyWindow returns after the window's last message has been handled, so both traces are
  // complete here.
  EXPECT_TRUE(a.finalMessage && a.deleted);
  EXPECT_TRUE(b.finalMessage && b.deleted);
}

TEST(WindowWnd, AFailedCreationGetsNoFinalMessageAndLeavesTheObjectToTheCaller) {
  REQUIRE_DISPLAY();
  Trace trace;
  auto* window = new TestWindow(&trace);
  window->onMessage = [](UINT m, WPARAM, LPARAM, LRESULT& result) {
    if (m != WM_CREATE) return false;
    // On -1 the system destroys the window inside the creation call, and Create gives null. If the
    // object deleted itself on that path, the caller's pointer would dangle, so neither the final
    // message nor the deletion may have happened before the explicit delete below.
    result = -1;  // refuse the creation: the system destroys the window at once
    return true;
  };
  EXPECT_EQ(nullptr, window->Create(nullptr, L"refused", WS_POPUP, 0, 0, 0, 10, 10));
  EXPECT_FALSE(trace.finalMessage);
  EXPECT_FALSE(trace.deleted);
  delete window;
  EXPECT_TRUE(trace.deleted);
}

// The system's code lies between the sender and the window procedure, so an exception must be
// stopped inside the procedure. The window must exist afterwards and still be destroyed normally.
TEST(WindowWnd, AnExceptionInHandleMessageDoesNotCrossTheWindowProcedure) {
  REQUIRE_DISPLAY();
  TestWindow window(nullptr, L"", false);
  window.onMessage = [](UINT m, WPARAM, LPARAM, LRESULT&) -> bool {
    if (m == kProbe) throw std::runtime_error("boom");
    return false;
  };
  ASSERT_TRUE(window.Create(nullptr, L"x", WS_POPUP, 0, 0, 0, 10, 10));
  SendMessageW(window.GetHWND(), kProbe, 0, 0);  // survives
  EXPECT_TRUE(IsWindow(window.GetHWND()));
  DestroyWindow(window.GetHWND());
}

// The class is built on the system's EDIT. A limit of 3 that can be set and read back shows that
// messages the kit does not handle reach the edit's own procedure, and the final message still
// arrives.
TEST(WindowWnd, ASuperclassKeepsTheBaseBehaviour) {
  REQUIRE_DISPLAY();
  struct Edit : CWindowWnd {
    LPCTSTR GetWindowClassName() const override { return L"KitHostTestEdit"; }
    LPCTSTR GetSuperClassName() const override { return L"EDIT"; }
    void OnFinalMessage(HWND) override { finalMessage = true; }
    bool finalMessage = false;
  } edit;
  ASSERT_TRUE(edit.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 100, 20));
  SendMessageW(edit.GetHWND(), EM_LIMITTEXT, 3, 0);
  EXPECT_EQ(3, SendMessageW(edit.GetHWND(), EM_GETLIMITTEXT, 0, 0));
  DestroyWindow(edit.GetHWND());
  EXPECT_TRUE(edit.finalMessage);
}

// The work area is the monitor without the taskbar. cbSize must be filled in, or the call fails.
RECT WorkArea(HWND hwnd) {
  MONITORINFO mi = {};
  mi.cbSize = sizeof(mi);
  GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi);
  return mi.rcWork;
}

TEST(WindowWnd, CenterWindowStaysInsideTheWorkArea) {
  REQUIRE_DISPLAY();
  TestWindow window(nullptr, L"", false);
  ASSERT_TRUE(window.Create(nullptr, L"c", WS_POPUP, 0, 0, 0, 200, 100));
  const RECT work = WorkArea(window.GetHWND());
  window.CenterWindow();
  RECT r;
  GetWindowRect(window.GetHWND(), &r);
  // Half of the 200 by 100 window lies on either side of the centre, hence 100 and 50.
  EXPECT_EQ((work.left + work.right) / 2 - 100, r.left);
  EXPECT_EQ((work.top + work.bottom) / 2 - 50, r.top);

  // Owned by a window at the work area's bottom-right corner: pushed back inside.
  TestWindow corner(nullptr, L"", false);
  // The owner's centre is 20 left of the right edge and 15 above the bottom. A 200 by 100 popup
  // centred there would reach 80 and 35 beyond the work area, so it has to end flush with both
  // edges.
  ASSERT_TRUE(corner.Create(nullptr, L"o", WS_POPUP | WS_VISIBLE, 0, work.right - 50, work.bottom - 40, 60, 50));
  TestWindow owned(nullptr, L"", false);
  ASSERT_TRUE(owned.Create(corner.GetHWND(), L"p", WS_POPUP, 0, 0, 0, 200, 100));
  owned.CenterWindow();
  GetWindowRect(owned.GetHWND(), &r);
  EXPECT_EQ(work.right - 200, r.left);
  EXPECT_EQ(work.bottom - 100, r.top);

  // The owned window goes first, since destroying an owner destroys the windows it owns as well.
  DestroyWindow(owned.GetHWND());
  DestroyWindow(corner.GetHWND());
  DestroyWindow(window.GetHWND());
}

class UiWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { REQUIRE_DISPLAY(); }
  void TearDown() override {
    if (window && IsWindow(window->GetHWND())) DestroyWindow(window->GetHWND());
  }
  void Open(const std::wstring& layout, DWORD style = WS_POPUP) {
    window = new TestWindow(&trace, layout);
    ASSERT_TRUE(window->Create(nullptr, L"ui", style, 0, 10, 10, 0, 0));
  }
  // A left click at a client point, delivered at once.
  void ClickAt(int x, int y) {
    SendMessageW(window->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(window->GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  Trace trace;
  TestWindow* window = nullptr;
};

TEST_F(UiWindowTest, RunOnUiThreadRunsInOrderOnTheWindowsThread) {
  Open(L"");
  const DWORD uiThread = GetCurrentThreadId();
  std::vector<int> order;
  bool allOnUiThread = true;
  std::atomic<bool> done{false};
  std::string thrown;
  std::thread worker([&] {
    // RunOnUiThread returns after the job has run, so the jobs come one at a time and in the order
    // of the loop.
    for (int i = 0; i < 50; ++i) {
      const bool ran = window->m_pm.RunOnUiThread([&, i] {
        order.push_back(i);  // no lock: only the UI thread touches it
        allOnUiThread = allOnUiThread && GetCurrentThreadId() == uiThread;
      });
      // The worker writes this flag too, but only between its calls; while a job runs on the UI
      // thread the worker is waiting, so the two take turns.
      allOnUiThread = allOnUiThread && ran;
    }
    // An exception thrown by the job has to surface in the thread that asked for it, not in the
    // window's message loop.
    try {
      (void)window->m_pm.RunOnUiThread([] { throw std::runtime_error("from the UI thread"); });
    } catch (const std::runtime_error& e) {
      thrown = e.what();
    }
    done = true;
  });
  // The jobs run while this thread pumps. Joining first would block it with the worker still
  // waiting for a job.
  ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
  worker.join();
  ASSERT_EQ(50u, order.size());
  for (int i = 0; i < 50; ++i) EXPECT_EQ(i, order[i]);
  EXPECT_TRUE(allOnUiThread);
  EXPECT_EQ("from the UI thread", thrown);

  // No pumping happens here, so a queued job would not have run by the next line.
  bool inline_ = false;
  EXPECT_TRUE(window->m_pm.RunOnUiThread([&] { inline_ = true; }));  // on the UI thread: at once
  EXPECT_TRUE(inline_);
}

// Runs RunOnUiThread on a thread of its own and pumps this thread's messages until it returns.
bool RunFromWorker(CPaintManagerUI& pm, bool* ran) {
  std::atomic<bool> done{false};
  // A plain bool will do for the result, because it is read after the join.
  bool result = true;
  std::thread worker([&] {
    result = pm.RunOnUiThread([ran] { *ran = true; });
    done = true;
  });
  const bool returned = PumpUntil([&] { return done.load(); });
  // Reported before the join, which waits for as long as the worker is blocked.
  if (!returned) ADD_FAILURE() << "the worker is still waiting";
  worker.join();
  return result;
}

// Goes through three stages: a manager not yet bound, a window in the middle of its destruction,
// and a window that is gone. In each the job must be refused with false instead of being kept or
// waited for.
TEST(RunOnUiThread, NothingRunsWithoutAWindowNorAfterItsDestruction) {
  REQUIRE_DISPLAY();
  CPaintManagerUI unbound;  // never bound to a window
  bool ran = false;
  EXPECT_FALSE(unbound.RunOnUiThread([&] { ran = true; }));
  EXPECT_FALSE(RunFromWorker(unbound, &ran));
  EXPECT_FALSE(ran);

  // The object outlives its window here, as a window object that does not delete itself does.
  TestWindow window(nullptr, L"", false);
  ASSERT_TRUE(window.Create(nullptr, L"gone", WS_POPUP, 0, 0, 0, 50, 50));
  EXPECT_TRUE(window.m_pm.RunOnUiThread([] {}));
  // Starts as true, so the false expected later also proves that the WM_NCDESTROY branch was
  // reached.
  bool inTeardown = true;
  window.onMessage = [&](UINT msg, WPARAM, LPARAM, LRESULT&) {
    // Being destroyed: the kit has seen WM_DESTROY; its own controls are about to go.
    if (msg == WM_NCDESTROY) inTeardown = window.m_pm.RunOnUiThread([&] { ran = true; });
    return false;
  };
  DestroyWindow(window.GetHWND());
  EXPECT_FALSE(inTeardown);
  EXPECT_FALSE(window.m_pm.RunOnUiThread([&] { ran = true; }));
  EXPECT_FALSE(RunFromWorker(window.m_pm, &ran));
  EXPECT_FALSE(ran);
}

TEST(RunOnUiThread, AWaitingWorkerIsReleasedWhenTheWindowGoesAway) {
  REQUIRE_DISPLAY();
  Trace trace;
  auto* window = new TestWindow(&trace);  // deletes itself with its window
  ASSERT_TRUE(window->Create(nullptr, L"going", WS_POPUP, 0, 0, 0, 50, 50));
  // Empties the queue first, so that the next posted message found there is the worker's job. The
  // high word of the status holds the kinds of message waiting now.
  PumpUntil([] { return (HIWORD(GetQueueStatus(QS_ALLINPUT)) & QS_ALLINPUT) == 0; });
  std::atomic<bool> done{false};
  std::atomic<bool> ran{false};
  bool result = true;
  // The manager is part of the window object, which deletes itself inside DestroyWindow while the
  // worker still waits in its call.
  CPaintManagerUI& pm = window->m_pm;
  std::thread worker([&] {
    result = pm.RunOnUiThread([&] { ran = true; });
    done = true;
  });
  // Once its job is queued (a message posted to this thread), the window goes before running it.
  const ULONGLONG deadline = GetTickCount64() + 10000;
  // Watches the queue without pumping: dispatching here would run the job, and the test needs it
  // still waiting when the window goes.
  while (!(HIWORD(GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE) && GetTickCount64() < deadline)
    Sleep(1);
  DestroyWindow(window->GetHWND());
  EXPECT_TRUE(trace.deleted);
  EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
  worker.join();
  // Both start with the opposite value or meaning: the call must come back with false and the job
  // must not have run, not even during the destruction.
  EXPECT_FALSE(result);
  EXPECT_FALSE(ran);
}

TEST_F(UiWindowTest, TheLayoutSizesTheWindowAndTheFirstVisiblePaintRaisesWindowInit) {
  Open(L"<Window size=\"160,90\"><VerticalLayout bkcolor=\"#FF336699\"/></Window>");
  RECT r;
  GetClientRect(window->GetHWND(), &r);
  EXPECT_EQ(160, r.right);
  EXPECT_EQ(90, r.bottom);
  UpdateWindow(window->GetHWND());  // hidden: nothing is painted
  EXPECT_FALSE(Noted(trace, L"windowinit"));
  // Shows the window without activating it; the update then paints at once, and that first real
  // paint raises the notification.
  ShowWindow(window->GetHWND(), SW_SHOWNA);
  UpdateWindow(window->GetHWND());
  EXPECT_TRUE(Noted(trace, L"windowinit"));
}

// The window's pixels as painted (without alpha, which the screen does not keep).
std::vector<uint32_t> Painted(HWND hwnd, int width, int height) {
  DibSection copy;
  if (!copy.Resize(width, height)) return {};
  HDC dc = GetDC(hwnd);
  BitBlt(copy.dc(), 0, 0, width, height, dc, 0, 0, SRCCOPY);
  ReleaseDC(hwnd, dc);
  std::vector<uint32_t> pixels(copy.bits(), copy.bits() + static_cast<size_t>(width) * height);
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

// The first paint takes the back buffer made (and cleared) ahead while the window is shown, or,
// when the window's size changed meanwhile, makes its own; it paints the same either way.
TEST_F(UiWindowTest, TheFirstPaintIsTheSameWithTheBackBufferMadeAheadOrItsOwn) {
  const std::wstring layout =
      L"<Window size=\"160,90\"><VerticalLayout><Control bkcolor=\"#FF336699\" height=\"20\"/>"
      L"<Label text=\"安装 ab\" textcolor=\"#FFFFFFFF\" height=\"30\"/></VerticalLayout></Window>";
  struct Case {
    bool prepared;
    SIZE size;  // the window's size when it is shown
  };
  const Case cases[] = {{false, {160, 90}}, {true, {160, 90}}, {false, {200, 120}}, {true, {200, 120}}};
  std::vector<uint32_t> own[2];
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.prepared ? "prepared, " : "") << c.size.cx);
    Open(layout);
    const HWND hwnd = window->GetHWND();
    if (c.prepared) window->m_pm.PrepareFirstPaint();
    SetWindowPos(hwnd, nullptr, 0, 0, c.size.cx, c.size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd, SW_SHOWNA);
    UpdateWindow(hwnd);
    const std::vector<uint32_t> pixels = Painted(hwnd, c.size.cx, c.size.cy);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels[0], 0x336699u);
    EXPECT_EQ(pixels.back(), 0u) << "what nothing paints stays clear";
    std::vector<uint32_t>& first = own[c.size.cx == 200];
    if (c.prepared) EXPECT_EQ(pixels, first);
    else first = pixels;
    DestroyWindow(hwnd);  // the window deletes itself
    window = nullptr;
  }
}

// Requests inside an area that already waits for a paint are not passed on again; whatever was
// asked for must still be in the update region, and asking again after a paint counts again.
TEST_F(UiWindowTest, InvalidatedAreasWaitForThePaintAndCountAgainAfterIt) {
  Open(L"<Window size=\"160,90\"><VerticalLayout bkcolor=\"#FF336699\"/></Window>");
  const HWND hwnd = window->GetHWND();
  ShowWindow(hwnd, SW_SHOWNA);
  UpdateWindow(hwnd);
  auto waiting = [hwnd](std::initializer_list<POINT> points) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(hwnd, region, FALSE);
    bool all = true;
    for (POINT p : points) all = all && PtInRegion(region, p.x, p.y);
    DeleteObject(region);
    return all;
  };
  ASSERT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));
  window->m_pm.Invalidate({10, 10, 40, 40});
  window->m_pm.Invalidate({20, 20, 30, 30});    // inside the first
  window->m_pm.Invalidate({100, 50, 120, 70});  // apart from it
  window->m_pm.Invalidate({60, 20, 70, 30});    // between the two, in neither
  window->m_pm.Invalidate({5, 5, 50, 45});      // around the first
  EXPECT_TRUE(waiting({{10, 10}, {39, 39}, {100, 50}, {119, 69}, {60, 20}, {69, 29}, {5, 5}, {49, 44}}));
  EXPECT_FALSE(waiting({{140, 80}}));

  UpdateWindow(hwnd);
  ASSERT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));
  window->m_pm.Invalidate({20, 20, 30, 30});
  EXPECT_TRUE(waiting({{20, 20}, {29, 29}}));
}

// The bktrans attribute makes the window layered and the background colour is half transparent
// (alpha 0x80). The extended style was 0 at creation, so the kit must have added WS_EX_LAYERED
// itself.
TEST_F(UiWindowTest, ALayeredWindowIsComposedWithPerPixelAlpha) {
  Open(L"<Window size=\"120,80\" bktrans=\"true\"><VerticalLayout bkcolor=\"#80FF0000\"/></Window>");
  EXPECT_TRUE(window->m_pm.IsLayered());
  EXPECT_FALSE(Noted(trace, L"windowinit"));
  ShowWindow(window->GetHWND(), SW_SHOWNA);
  ASSERT_TRUE(PumpUntil([&] { return Noted(trace, L"windowinit"); }));
  EXPECT_TRUE(GetWindowLongW(window->GetHWND(), GWL_EXSTYLE) & WS_EX_LAYERED);
  RECT r;
  GetWindowRect(window->GetHWND(), &r);
  EXPECT_EQ(120, r.right - r.left);
  EXPECT_EQ(80, r.bottom - r.top);
}

TEST_F(UiWindowTest, TheEditFieldFollowsTheFocusedEdit) {
  Open(L"<Window size=\"200,60\"><VerticalLayout><Edit name=\"e\" text=\"abc\" height=\"30\" maxchar=\"8\"/>"
       L"<Button name=\"b\" height=\"30\"/></VerticalLayout></Window>",
       WS_POPUP | WS_VISIBLE);
  HWND hwnd = window->GetHWND();
  UpdateWindow(hwnd);
  auto* edit = static_cast<CEditUI*>(window->m_pm.FindControl(L"e"));
  ASSERT_NE(nullptr, edit);
  ClickAt(20, 10);
  HWND field = FindWindowExW(hwnd, nullptr, L"EDIT", nullptr);
  ASSERT_NE(nullptr, field);
  EXPECT_TRUE(IsWindowVisible(field));
  EXPECT_EQ(8, SendMessageW(field, EM_GETLIMITTEXT, 0, 0));
  DWORD start = 1, end = 0;
  SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(0u, start);
  EXPECT_EQ(3u, end);

  SetWindowTextW(field, L"C:\\x");
  EXPECT_EQ(L"C:\\x", edit->GetText());
  EXPECT_TRUE(Noted(trace, L"textchanged"));
  SendMessageW(field, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_TRUE(Noted(trace, L"return"));

  ClickAt(20, 45);  // the button takes the focus
  EXPECT_FALSE(IsWindowVisible(field));
}

// The folder is set by the logic (the preparation's report, the folder browser) while the user
// may be typing in it: the shown field follows every change of the control at once.
TEST_F(UiWindowTest, TheShownEditFieldFollowsTextLimitFontColourAndState) {
  Open(L"<Window size=\"200,60\"><Font name=\"a\" size=\"20\"/><VerticalLayout>"
       L"<Edit name=\"e\" text=\"C:\\old\" height=\"30\"/><Button name=\"b\" height=\"30\"/></VerticalLayout></Window>",
       WS_POPUP | WS_VISIBLE);
  HWND hwnd = window->GetHWND();
  UpdateWindow(hwnd);
  auto* edit = static_cast<CEditUI*>(window->m_pm.FindControl(L"e"));
  ASSERT_NE(nullptr, edit);
  auto focusEdit = [&] {
    ClickAt(20, 10);
    return FindWindowExW(hwnd, nullptr, L"EDIT", nullptr);
  };
  HWND field = focusEdit();
  ASSERT_NE(nullptr, field);
  auto fieldText = [&] {
    wchar_t text[64] = {};
    GetWindowTextW(field, text, 64);
    return std::wstring(text);
  };

  edit->SetText(L"D:\\new");
  EXPECT_EQ(L"D:\\new", fieldText());
  SendMessageW(field, WM_CHAR, L'x', 0);  // typing goes on from the new text
  EXPECT_EQ(L"D:\\newx", edit->GetText());

  edit->SetMaxChar(12);
  EXPECT_EQ(12, SendMessageW(field, EM_GETLIMITTEXT, 0, 0));
  const LRESULT oldFont = SendMessageW(field, WM_GETFONT, 0, 0);
  edit->SetFont(0);
  EXPECT_NE(oldFont, SendMessageW(field, WM_GETFONT, 0, 0));
  UpdateWindow(field);
  edit->SetTextColor(0xFF112233);
  EXPECT_TRUE(GetUpdateRect(field, nullptr, FALSE));  // repainted in the new colour
  UniqueDC dc(CreateCompatibleDC(nullptr));
  SendMessageW(hwnd, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.get()), reinterpret_cast<LPARAM>(field));
  EXPECT_EQ(RGB(0x11, 0x22, 0x33), GetTextColor(dc.get()));

  edit->SetEnabled(false);
  EXPECT_FALSE(IsWindowVisible(field));
  edit->SetEnabled(true);
  ASSERT_EQ(field, focusEdit());
  EXPECT_TRUE(IsWindowVisible(field));
  edit->SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(field));
}

// A move to a display of another scale: the window takes the suggested rectangle, the layout
// keeps its 96-DPI units while the controls and the edit field (with its font) are scaled.
TEST_F(UiWindowTest, ADpiChangeTakesTheSuggestedRectangleAndScalesTheEditField) {
  Open(L"<Window size=\"200,60\"><VerticalLayout><Edit name=\"e\" text=\"abc\" height=\"30\"/>"
       L"<Button name=\"b\" height=\"30\"/></VerticalLayout></Window>",
       WS_POPUP | WS_VISIBLE);
  HWND hwnd = window->GetHWND();
  UpdateWindow(hwnd);
  auto* edit = static_cast<CEditUI*>(window->m_pm.FindControl(L"e"));
  ASSERT_NE(nullptr, edit);
  ClickAt(20, 10);
  HWND field = FindWindowExW(hwnd, nullptr, L"EDIT", nullptr);
  ASSERT_NE(nullptr, field);
  auto fieldRect = [&] {
    RECT r;
    GetWindowRect(field, &r);
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  auto fontHeight = [&] {
    LOGFONTW lf = {};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(field, WM_GETFONT, 0, 0)), sizeof(lf), &lf);
    return lf.lfHeight;
  };
  const RECT before = fieldRect();
  EXPECT_EQ(-12, fontHeight());

  RECT suggested = {30, 40, 30 + 400, 40 + 120};
  SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
  RECT window_ = {};
  GetWindowRect(hwnd, &window_);
  EXPECT_TRUE(EqualRect(&window_, &suggested));
  EXPECT_EQ(192, window->m_pm.GetDpiScale().Dpi());
  UpdateWindow(hwnd);
  EXPECT_EQ((UiRect{0, 0, 200, 30}), edit->GetPos());
  EXPECT_EQ((UiRect{0, 0, 400, 60}), edit->GetDevicePos());
  EXPECT_EQ(-24, fontHeight());
  const RECT after = fieldRect();
  EXPECT_EQ(2 * before.left, after.left);
  EXPECT_NEAR(2 * (before.bottom - before.top), after.bottom - after.top, 2);
  // Pointer input is in device pixels: the button now starts at y 60.
  ClickAt(20, 70);
  EXPECT_EQ(window->m_pm.FindControl(L"b"), window->m_pm.GetFocus());
  EXPECT_FALSE(IsWindowVisible(field));

  // The scale it has already: the window is drawn for it and keeps its size.
  RECT twice = {30, 40, 30 + 800, 40 + 240};
  SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&twice));
  GetWindowRect(hwnd, &window_);
  EXPECT_TRUE(EqualRect(&window_, &suggested));
}

// The counter travels as a pointer in the last argument. Returning nonzero lets the enumeration go
// on.
int CALLBACK CountFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return 1;
}

// Builds the message as a loop would have taken it from the queue, so that TranslateMessage can be
// tested without posting.
MSG KeyDown(HWND hwnd, WPARAM key) {
  MSG msg = {};
  msg.hwnd = hwnd;
  msg.message = WM_KEYDOWN;
  msg.wParam = key;
  return msg;
}

TEST_F(UiWindowTest, KeysForTheFocusedControlGoToTheCoreAndEditFieldKeysPassOn) {
  Open(L"<Window size=\"200,60\"><VerticalLayout><Button name=\"b\" height=\"30\"/>"
       L"<Edit name=\"e\" height=\"30\"/></VerticalLayout></Window>",
       WS_POPUP | WS_VISIBLE);
  HWND hwnd = window->GetHWND();
  UpdateWindow(hwnd);
  ClickAt(20, 45);  // focus the edit: its field appears
  HWND field = FindWindowExW(hwnd, nullptr, L"EDIT", nullptr);
  ASSERT_NE(nullptr, field);
  MSG forField = KeyDown(field, VK_SPACE);
  EXPECT_FALSE(CPaintManagerUI::TranslateMessage(&forField));

  window->m_pm.SetFocus(window->m_pm.FindControl(L"b"));
  trace.notes.clear();
  MSG space = KeyDown(hwnd, VK_SPACE);
  EXPECT_TRUE(CPaintManagerUI::TranslateMessage(&space));
  EXPECT_TRUE(Noted(trace, L"click"));
}

TEST(GdiTextRenderer, ChineseFaceAndNonZeroMetrics) {
  // "微软雅黑" on Windows; under Wine a stand-in such as "WenQuanYi Micro Hei": installed either way.
  const std::wstring& face = KitFontFace();
  ASSERT_FALSE(face.empty());
  LOGFONTW lf = {};
  // With this charset and a face name, the enumeration calls back for that face in whatever
  // charsets it has; no call means that it is not installed.
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  int found = 0;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &lf, CountFace, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  EXPECT_GT(found, 0) << "face not installed";
  CGdiTextRenderer r;
  const FontSpec font{L"微软雅黑", 12};
  FontMetrics m = r.GetMetrics(font);
  EXPECT_GT(m.ascent, 0);
  EXPECT_GT(m.descent, 0);
  EXPECT_GE(m.Height(), 12);
  EXPECT_GT(m.aveCharWidth, 0);
  int cjk = r.MeasureRun(font, L"安装", 2);
  // Two full-width characters at size 12 should take about 24 pixels; the lower bound leaves room
  // for the face in use.
  EXPECT_GE(cjk, 16);
  EXPECT_GT(r.MeasureRun(font, L"abc", 3), 0);
  FontSpec bold = font;
  bold.bold = true;
  EXPECT_GE(r.MeasureRun(bold, L"WWW", 3), r.MeasureRun(font, L"WWW", 3));
  // Fonts are kept by their properties: a different weight gives another handle, the same request
  // the same one.
  EXPECT_NE(r.GetFont(font), r.GetFont(bold));
  EXPECT_EQ(r.GetFont(font), r.GetFont(font));
}

TEST(GdiTextRenderer, DrawsGreyCoverageInTheGivenColourOnATransparentCanvas) {
  CGdiTextRenderer r;
  const FontSpec font{L"微软雅黑", 16};
  std::vector<uint32_t> px(80 * 30, 0);
  // The canvas draws straight into px, 80 wide and 30 high with 80 pixels to a row, so pixel (x,
  // y) is px[y * 80 + x].
  CCanvas canvas(px.data(), 80, 30, 80);
  r.DrawRun(canvas, font, L"安装", 2, 2, 2, 0xFF0000FF);
  int inked = 0;
  bool onlyBlue = true;
  for (uint32_t p : px) {
    if (!p) continue;
    ++inked;
    // In premultiplied form, half covered opaque blue is about 0x80000080: red and green are 0 and
    // blue equals alpha. Subpixel smoothing would give the channels different values and break
    // this.
    onlyBlue = onlyBlue && ((p >> 16) & 0xFF) == 0 && ((p >> 8) & 0xFF) == 0 && (p & 0xFF) == (p >> 24);
  }
  EXPECT_GT(inked, 20);
  EXPECT_TRUE(onlyBlue);  // premultiplied blue: coverage became alpha, no colour fringes

  // Clipped: nothing outside the clip.
  std::fill(px.begin(), px.end(), 0);
  // The clip ends before x 10, so columns 10 to 79 have to stay empty although the text is drawn
  // at the same place as before.
  canvas.PushClip({0, 0, 10, 30});
  r.DrawRun(canvas, font, L"安装", 2, 2, 2, 0xFF0000FF);
  canvas.PopClip();
  for (int y = 0; y < 30; ++y)
    for (int x = 10; x < 80; ++x) EXPECT_EQ(0u, px[y * 80 + x]);
}

// Readying the glyphs ahead, from odd texts too, changes nothing a renderer measures or draws.
TEST(GdiTextRenderer, WarmedUpGlyphsMeasureAndDrawAsBefore) {
  const FontSpec font{L"微软雅黑", 15};
  auto draw = [&] {
    CGdiTextRenderer r;
    std::vector<uint32_t> px(120 * 30, 0);
    CCanvas canvas(px.data(), 120, 30, 120);
    r.DrawRun(canvas, font, L"安装 ab", 5, 2, 2, 0xFF000000);
    px.push_back(static_cast<uint32_t>(r.MeasureRun(font, L"安装 ab", 5)));
    return px;
  };
  const std::vector<uint32_t> before = draw();
  FontSpec bold = font;
  bold.bold = true;
  std::wstring many;
  for (wchar_t c = 0x4E00; c < 0x4E00 + 300; ++c) many += c;
  WarmUpGlyphs({{font, L"安装 ab"}, {font, L""}, {font, std::wstring(L"\x01\n\xD800x") + L"\xDC00"}, {bold, many}});
  EXPECT_EQ(draw(), before);
}

TEST(Tooltip, LineBreakMarkers) {
  EXPECT_EQ(L"a\r\nb", TooltipText(L"a<n>b"));
  // Two markers in a row give two line breaks, and one without its closing bracket stays as text.
  EXPECT_EQ(L"\r\n\r\n<n", TooltipText(L"<n><n><n"));
  EXPECT_EQ(L"plain", TooltipText(L"plain"));
}

// The failure popup is built on a worker while the main window paints: both read the one skin
// archive, and a worker may ask a window's image cache while that window decodes.
TEST(ResourceThreads, AWorkerBuildsAndDecodesWhileTheWindowPaints) {
  REQUIRE_DISPLAY();
  constexpr int kImages = 24;
  std::vector<testing_support::ZipEntry> entries;
  for (int i = 0; i < kImages; ++i) {
    // The width tells the images apart: img5.png is 13 pixels wide, so a mixed-up lookup shows as
    // a wrong width.
    const std::vector<uint8_t> png = testing_support::MakePng(8 + i, 4, 0xFF000000u | (i * 0x0A0B0C));
    entries.push_back({"img" + std::to_string(i) + ".png", std::string(png.begin(), png.end()), i % 2 == 0});
  }
  // Archive names are compared without case, the image cache's names with it: each round names
  // the images with its own capitals, so that they are decoded afresh.
  auto imageName = [](int round, int i) {
    std::wstring name = L"img" + std::to_wstring(i) + L".png";
    for (size_t c = 0, bit = 0; c < name.size(); ++c) {
      // bit moves on only at lower-case letters, so the n-th letter becomes a capital when bit n
      // of round is set. Round 5 (binary 101) turns "img0.png" into "ImG0.png". Six letters give
      // 64 spellings, enough for rounds 0 to 40.
      if (name[c] >= L'a' && name[c] <= L'z' && ((round >> bit++) & 1)) name[c] = towupper(name[c]);
    }
    return name;
  };
  auto layout = [&](int round) {
    std::wstring body;
    for (int i = 0; i < kImages; ++i) {
      // Each control also names an image the archive lacks: every repaint looks it up again.
      body += L"<Control height=\"4\" bkimage=\"" + imageName(round, i) + L"\"/>"
              L"<Control height=\"1\" bkimage=\"missing" + std::to_wstring(i) + L".png\"/>";
    }
    return L"<Window><VerticalLayout>" + body + L"</VerticalLayout></Window>";
  };
  const std::wstring popupLayout = layout(0);
  entries.push_back({"popup.xml", std::string(popupLayout.begin(), popupLayout.end()), true});  // ASCII
  const std::vector<uint8_t> archive = testing_support::MakeZip(entries);
  CResourceManager::Reset();
  ASSERT_TRUE(CResourceManager::SetResourceZip(archive.data(), archive.size()));

  Trace trace;
  TestWindow window(&trace, L"", false);
  ASSERT_TRUE(window.Create(nullptr, L"paints", WS_POPUP | WS_VISIBLE, 0, 0, 0, 120, 130));
  const HWND hwnd = window.GetHWND();
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    CDialogBuilder windowBuilder;
    // Every round attaches a new tree with new spellings, so the window starts again with images
    // it has not decoded under those names.
    window.m_pm.AttachDialog(windowBuilder.Create(layout(round), nullptr, nullptr, &window.m_pm, nullptr));
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::vector<const Bitmap*> seen(kImages, nullptr);
    std::thread worker([&] {
      CPaintManagerCore popup;  // the worker's own window tables, as the popup has
      CDialogBuilder builder;
      std::unique_ptr<CControlUI> tree(builder.Create(L"popup.xml", nullptr, nullptr, &popup, nullptr));
      if (!tree) ++failures;
      // Runs from the last image to the first, against the order of the layout, so that the two
      // threads meet at different images.
      for (int i = kImages; i-- > 0;) {
        // The popup's own manager gets the spelling of the next round, while the window's cache is
        // asked for the names that it is using in this one.
        const Bitmap* own = popup.GetImage(imageName(round + 1, i));
        seen[i] = window.m_pm.GetImage(imageName(round, i));  // the window may be decoding it now
        if (!own || own->width != 8 + i || !seen[i] || seen[i]->width != 8 + i) ++failures;
      }
      done = true;
    });
    // The condition itself forces a repaint, so the window keeps painting and looking up images
    // for as long as the worker runs.
    EXPECT_TRUE(PumpUntil([&] {
      InvalidateRect(hwnd, nullptr, FALSE);
      UpdateWindow(hwnd);
      return done.load();
    }));
    // Joined before seen is read, since that vector is filled without a lock.
    worker.join();
    EXPECT_EQ(0, failures.load());
    // The window's cache must give back the very pointer the worker got: two threads asking for
    // one name may not end up with two bitmaps, nor may an entry move.
    for (int i = 0; i < kImages; ++i) EXPECT_EQ(seen[i], window.m_pm.GetImage(imageName(round, i)));  // one entry
  }
  DestroyWindow(hwnd);
  // Leaves no archive set for the tests that follow.
  CResourceManager::Reset();
}

TEST(ResourceSettings, InstancePathAndFileReadsThroughTheHost) {
  CResourceManager::Reset();
  CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring folder = CPaintManagerUI::GetInstancePath();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(L'\\', folder.back());
  // The folder has to be the start of the program's path, and no backslash may follow it there, so
  // it is exactly the directory that holds the program.
  EXPECT_EQ(0, std::wstring(exe).compare(0, folder.size(), folder));
  EXPECT_EQ(std::wstring::npos, std::wstring(exe).find(L'\\', folder.size()));
  EXPECT_EQ(GetModuleHandleW(nullptr), CPaintManagerUI::GetResourceDll());

  // A layout file under a Chinese folder name is read with the wide file API.
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring dir = std::wstring(temp) + L"澜岫穿透";
  CreateDirectoryW(dir.c_str(), nullptr);
  std::wstring file = dir + L"\\layout.xml";
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  DWORD written = 0;
  WriteFile(h, "<Window/>", 9, &written, nullptr);
  CloseHandle(h);
  // Given without a closing backslash; the getter below must return it with one.
  CPaintManagerUI::SetResourcePath(dir);
  EXPECT_EQ(dir + L"\\", CPaintManagerUI::GetResourcePath());
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(CResourceManager::LoadLayoutFile(L"layout.xml", bytes));
  // The nine bytes are those of "<Window/>" as written above.
  EXPECT_EQ(9u, bytes.size());
  EXPECT_FALSE(CResourceManager::LoadLayoutFile(L"missing.xml", bytes));
  CPaintManagerUI::SetLang(L"en");
  EXPECT_EQ(L"en", CPaintManagerUI::GetLang());
  EXPECT_EQ(L"", CPaintManagerUI::GetResourceZip());
  // The file goes first, because a folder can be removed only when it is empty.
  DeleteFileW(file.c_str());
  RemoveDirectoryW(dir.c_str());
  CResourceManager::Reset();
}

}  // namespace
}  // namespace DuiLib
