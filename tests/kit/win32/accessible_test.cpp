// MSAA of a kit window under Wine: WM_GETOBJECT answers an IAccessible tree over the kit's model,
// the default action is carried out after the call, events reach a WinEvent hook, the native
// edit field is pointed to, and objects held after their control or window is gone answer
// CO_E_OBJNOTCONNECTED.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/core/builder.h"
#include "kit/core/controls.h"
#include "kit/win32/paint_manager_ui.h"
#include "kit/win32/window_wnd.h"

namespace DuiLib {
namespace {

// With no buffer the call returns the size the value would need, terminator included, and 0 when
// the variable is not set.
bool HaveDisplay() { return GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) > 0; }

// The condition is tested before the first wait, so one that already holds returns true without
// dispatching a message. False means that the deadline passed first.
bool PumpUntil(const std::function<bool()>& done, DWORD ms = 10000) {
  const ULONGLONG deadline = GetTickCount64() + ms;
  MSG msg;
  while (!done()) {
    if (GetTickCount64() > deadline) return false;
    // The 20 ms limit lets done() and the deadline be looked at again even when no message
    // arrives.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return true;
}

// A frameless window that builds its layout while it is being created and then listens to its own
// paint manager. Tests drive it through m_pm and read what happened from notes.
class A11yWindow : public CWindowWnd, public INotifyUI {
 public:
  explicit A11yWindow(std::wstring layout) : layout_(std::move(layout)) {}
  LPCTSTR GetWindowClassName() const override { return L"KitA11yTestWindow"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_CREATE) {
      // The manager is bound to the window handle before the layout is built and attached, and
      // this object is added as a notifier last.
      m_pm.Init(m_hWnd);
      CDialogBuilder builder;
      m_pm.AttachDialog(builder.Create(layout_, nullptr, nullptr, &m_pm, nullptr));
      m_pm.AddNotifier(this);
      return 0;
    }
    // Answering 0 makes the client area cover the whole window, so the first control's screen
    // position equals the window's corner.
    if (uMsg == WM_NCCALCSIZE) return 0;
    LRESULT result = 0;
    if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
  void Notify(TNotifyUI& msg) override {
    // A note is the type, a colon and the sender's name, such as "click:ok"; without a sender
    // nothing follows the colon.
    notes.push_back(msg.sType + L":" + (msg.pSender ? msg.pSender->GetName() : L""));
  }
  bool Noted(const std::wstring& note) const {
    for (const auto& n : notes)
      if (n == note) return true;
    return false;
  }

  CPaintManagerUI m_pm;
  std::vector<std::wstring> notes;

 private:
  std::wstring layout_;
};

// CHILDID_SELF (0) addresses the object itself; its children count from 1.
VARIANT Child(long id = CHILDID_SELF) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

// A failed call and a missing name both come back as an empty string, so tests that care about the
// HRESULT call get_accName directly.
std::wstring Name(IAccessible* acc, long child = CHILDID_SELF) {
  BSTR b = nullptr;
  HRESULT hr = acc->get_accName(Child(child), &b);
  std::wstring out = SUCCEEDED(hr) && b ? std::wstring(b, SysStringLen(b)) : std::wstring();
  if (b) SysFreeString(b);
  return out;
}

// A failed call leaves the variant empty, as VariantInit made it, and the result is then -1.
long Role(IAccessible* acc) {
  VARIANT v;
  VariantInit(&v);
  acc->get_accRole(Child(), &v);
  return v.vt == VT_I4 ? v.lVal : -1;
}

// The result is a set of bits, to be tested with & against single STATE_SYSTEM flags.
long State(IAccessible* acc) {
  VARIANT v;
  VariantInit(&v);
  acc->get_accState(Child(), &v);
  return v.vt == VT_I4 ? v.lVal : -1;
}

// The children of an object, as full objects.
std::vector<IAccessible*> Children(IAccessible* acc) {
  long count = 0;
  acc->get_accChildCount(&count);
  std::vector<VARIANT> vs(static_cast<size_t>(count));
  long got = 0;
  std::vector<IAccessible*> out;
  if (count == 0 || FAILED(AccessibleChildren(acc, 0, count, vs.data(), &got))) return out;
  for (long i = 0; i < got; ++i) {
    // Children reported by number instead of as objects are left out. QueryInterface gives a
    // reference of its own, which passes to the caller, while VariantClear below gives back the
    // one the variant held.
    if (vs[i].vt == VT_DISPATCH && vs[i].pdispVal) {
      IAccessible* child = nullptr;
      vs[i].pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&child));
      if (child) out.push_back(child);
    }
    VariantClear(&vs[i]);
  }
  return out;
}

void ReleaseAll(std::vector<IAccessible*>& v) {
  for (IAccessible* a : v) a->Release();
  v.clear();
}

// The first element below `acc` with this name (and role, when given), AddRef'd.
IAccessible* FindNamed(IAccessible* acc, const std::wstring& name, long role = 0) {
  std::vector<IAccessible*> children = Children(acc);
  IAccessible* found = nullptr;
  for (IAccessible* c : children) {
    // Depth first: a child is compared before its own subtree and before its later siblings. The
    // starting object itself is not compared.
    if (!found && Name(c) == name && (role == 0 || Role(c) == role)) {
      // This extra reference keeps the match alive when ReleaseAll drops the list; a match from
      // the recursion below already carries one.
      c->AddRef();
      found = c;
    }
    if (!found) found = FindNamed(c, name, role);
  }
  ReleaseAll(children);
  return found;
}

// The tests index the accessible children in this order, 0 for the OK button to 5 for Gone.
// Buttons are found by their text, the edit by its tooltip "Folder", while FindControl uses the
// name attribute.
const wchar_t* kLayout =
    L"<Window size=\"240,160\"><VerticalLayout>"
    L"<Button name=\"ok\" text=\"OK\" height=\"30\"/>"
    L"<Option name=\"check\" text=\"Check\" height=\"30\"/>"
    L"<Text name=\"link\" showhtml=\"true\" text=\"{a}Quit{/a}\" height=\"20\"/>"
    L"<Edit name=\"edit\" text=\"C:\\x\" height=\"30\" tooltip=\"Folder\"/>"
    L"<Progress name=\"bar\" value=\"70\" height=\"10\" tooltip=\"Progress\"/>"
    L"<Button name=\"gone\" text=\"Gone\" height=\"20\"/>"
    L"</VerticalLayout></Window>";

class AccessibleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "windows need a display (scripts/test.sh runs Xvfb)";
    CoInitialize(nullptr);
    window = new A11yWindow(kLayout);
    // Width and height are 0 here; the layout's size attribute makes the window 240 by 160.
    ASSERT_TRUE(window->Create(nullptr, L"Accessible window", WS_POPUP | WS_VISIBLE, 0, 20, 20, 0, 0));
    // Forces the first paint now, because that is what gives the first button the focus.
    UpdateWindow(window->GetHWND());
    ASSERT_EQ(S_OK, AccessibleObjectFromWindow(window->GetHWND(), static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                               reinterpret_cast<void**>(&root)));
  }
  void TearDown() override {
    // Both pointers may be null here: after a skipped SetUp, or for the window after a test that
    // destroyed it. The COM reference has to go before CoUninitialize.
    if (root) root->Release();
    if (window && IsWindow(window->GetHWND())) DestroyWindow(window->GetHWND());
    CoUninitialize();
  }
  A11yWindow* window = nullptr;
  IAccessible* root = nullptr;
};

TEST_F(AccessibleTest, TheClientAnswersWithTheControlsRolesNamesAndStates) {
  EXPECT_EQ(ROLE_SYSTEM_CLIENT, Role(root));
  EXPECT_EQ(L"Accessible window", Name(root));
  std::vector<IAccessible*> children = Children(root);
  ASSERT_EQ(6u, children.size());
  EXPECT_EQ(ROLE_SYSTEM_PUSHBUTTON, Role(children[0]));
  EXPECT_EQ(L"OK", Name(children[0]));
  EXPECT_EQ(ROLE_SYSTEM_CHECKBUTTON, Role(children[1]));
  EXPECT_EQ(ROLE_SYSTEM_STATICTEXT, Role(children[2]));
  EXPECT_EQ(ROLE_SYSTEM_TEXT, Role(children[3]));
  EXPECT_EQ(L"Folder", Name(children[3]));
  EXPECT_EQ(ROLE_SYSTEM_PROGRESSBAR, Role(children[4]));
  BSTR value = nullptr;
  ASSERT_EQ(S_OK, children[4]->get_accValue(Child(), &value));
  EXPECT_EQ(L"70%", std::wstring(value));
  SysFreeString(value);

  // The first button has the focus since the first paint; the link is a child of its text.
  EXPECT_TRUE(State(children[0]) & STATE_SYSTEM_FOCUSED);
  EXPECT_TRUE(State(children[0]) & STATE_SYSTEM_FOCUSABLE);
  std::vector<IAccessible*> links = Children(children[2]);
  ASSERT_EQ(1u, links.size());
  EXPECT_EQ(ROLE_SYSTEM_LINK, Role(links[0]));
  EXPECT_EQ(L"Quit", Name(links[0]));
  ReleaseAll(links);

  // Screen places.
  long x = 0, y = 0, w = 0, h = 0;
  // accLocation gives a screen position with width and height, not a right and bottom edge. The
  // first button fills the window's width, 240, and has its own height, 30.
  ASSERT_EQ(S_OK, children[0]->accLocation(&x, &y, &w, &h, Child()));
  RECT r;
  GetWindowRect(window->GetHWND(), &r);
  EXPECT_EQ(r.left, x);
  EXPECT_EQ(r.top, y);
  EXPECT_EQ(240, w);
  EXPECT_EQ(30, h);

  // Disabled: unavailable; selected: checked, with a state-change event (tested below).
  window->m_pm.FindControl(L"ok")->SetEnabled(false);
  // The same object obtained before the change is asked again, so the state has to be read from
  // the live control.
  EXPECT_TRUE(State(children[0]) & STATE_SYSTEM_UNAVAILABLE);
  static_cast<COptionUI*>(window->m_pm.FindControl(L"check"))->Selected(true);
  EXPECT_TRUE(State(children[1]) & STATE_SYSTEM_CHECKED);
  ReleaseAll(children);
}

TEST_F(AccessibleTest, TheDefaultActionClicksAfterTheCallReturns) {
  IAccessible* ok = FindNamed(root, L"OK");
  ASSERT_NE(nullptr, ok);
  BSTR action = nullptr;
  ASSERT_EQ(S_OK, ok->get_accDefaultAction(Child(), &action));
  EXPECT_EQ(L"click", std::wstring(action));
  SysFreeString(action);
  EXPECT_EQ(S_OK, ok->accDoDefaultAction(Child()));
  // S_OK means that the action was accepted; the click arrives while PumpUntil dispatches
  // messages.
  EXPECT_FALSE(window->Noted(L"click:ok"));  // not inside the reader's call
  EXPECT_TRUE(PumpUntil([&] { return window->Noted(L"click:ok"); }));
  ok->Release();

  // The role narrows the search to the link inside the text control. Its note is "link:link": the
  // notification type, then the name of the text control that sends it.
  IAccessible* quit = FindNamed(root, L"Quit", ROLE_SYSTEM_LINK);
  ASSERT_NE(nullptr, quit);
  EXPECT_EQ(S_OK, quit->accDoDefaultAction(Child()));
  EXPECT_TRUE(PumpUntil([&] { return window->Noted(L"link:link"); }));
  quit->Release();
}

TEST_F(AccessibleTest, AnObjectHeldAfterItsControlOrWindowIsGoneIsNotConnected) {
  IAccessible* gone = FindNamed(root, L"Gone");
  ASSERT_NE(nullptr, gone);
  auto* layout = static_cast<CContainerUI*>(window->m_pm.GetRoot());
  // The control goes while the test still holds its accessible object, which must then answer with
  // an error instead of reaching for the control.
  ASSERT_TRUE(layout->Remove(window->m_pm.FindControl(L"gone")));
  BSTR name = nullptr;
  EXPECT_EQ(CO_E_OBJNOTCONNECTED, gone->get_accName(Child(), &name));
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(CO_E_OBJNOTCONNECTED, gone->get_accState(Child(), &v));
  EXPECT_EQ(CO_E_OBJNOTCONNECTED, gone->accDoDefaultAction(Child()));
  gone->Release();

  IAccessible* ok = FindNamed(root, L"OK");
  ASSERT_NE(nullptr, ok);
  DestroyWindow(window->GetHWND());
  // Keeps TearDown from using the window again. The root reference stays valid to call and is
  // still released there.
  window = nullptr;
  EXPECT_EQ(CO_E_OBJNOTCONNECTED, ok->get_accName(Child(), &name));
  long count = 0;
  EXPECT_EQ(CO_E_OBJNOTCONNECTED, root->get_accChildCount(&count));
  IDispatch* parent = nullptr;
  EXPECT_EQ(CO_E_OBJNOTCONNECTED, ok->get_accParent(&parent));
  ok->Release();
}

TEST_F(AccessibleTest, TheFocusedEditPointsToTheNativeField) {
  window->m_pm.SetFocus(window->m_pm.FindControl(L"edit"));
  HWND field = FindWindowExW(window->GetHWND(), nullptr, L"EDIT", nullptr);
  ASSERT_NE(nullptr, field);
  IAccessible* edit = FindNamed(root, L"Folder");
  ASSERT_NE(nullptr, edit);
  BSTR value = nullptr;
  ASSERT_EQ(S_OK, edit->get_accValue(Child(), &value));
  EXPECT_EQ(L"C:\\x", std::wstring(value));
  SysFreeString(value);
  long count = 0;
  ASSERT_EQ(S_OK, edit->get_accChildCount(&count));
  EXPECT_EQ(1, count);
  IDispatch* child = nullptr;
  // Child ids start at 1, so this is the one child counted above.
  ASSERT_EQ(S_OK, edit->get_accChild(Child(1), &child));
  IAccessible* native = nullptr;
  ASSERT_EQ(S_OK, child->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&native)));
  HWND from = nullptr;
  // Mapping the child back to a window handle proves that it stands for the native field and not
  // for another kit element.
  EXPECT_EQ(S_OK, WindowFromAccessibleObject(native, &from));
  EXPECT_EQ(field, from);
  native->Release();
  child->Release();
  edit->Release();
}

// A WinEvent callback gets no user pointer, so the test passes its list through this global; null
// turns recording off.
std::vector<std::pair<DWORD, LONG>>* g_events = nullptr;

void CALLBACK RecordEvent(HWINEVENTHOOK, DWORD event, HWND, LONG object, LONG child, DWORD, DWORD) {
  if (g_events && object == OBJID_CLIENT) g_events->push_back({event, child});
}

TEST_F(AccessibleTest, ChangesAreAnnouncedAsWinEventsThatLeadBackToTheElement) {
  std::vector<std::pair<DWORD, LONG>> events;
  g_events = &events;
  // The range from focus to value change also spans the state and name changes, so one hook covers
  // the four events. Out-of-context callbacks are delivered through this thread's message loop,
  // which is why the test pumps before it looks.
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr, RecordEvent,
                                       GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(nullptr, hook);
  auto has = [&](DWORD e) {
    for (auto& ev : events)
      if (ev.first == e) return true;
    return false;
  };
  SendMessageW(window->GetHWND(), WM_KEYDOWN, VK_TAB, 0);  // OK -> Check
  static_cast<CProgressUI*>(window->m_pm.FindControl(L"bar"))->SetValue(80);
  window->m_pm.FindControl(L"ok")->SetText(L"Fine");
  window->m_pm.FindControl(L"ok")->SetEnabled(false);
  EXPECT_TRUE(PumpUntil([&] {
    return has(EVENT_OBJECT_FOCUS) && has(EVENT_OBJECT_VALUECHANGE) && has(EVENT_OBJECT_NAMECHANGE) &&
           has(EVENT_OBJECT_STATECHANGE);
  }));
  // The hook goes before the list does, since events is local to this test.
  UnhookWinEvent(hook);
  g_events = nullptr;
  for (auto& ev : events) {
    if (ev.first != EVENT_OBJECT_FOCUS) continue;
    IAccessible* acc = nullptr;
    VARIANT child;
    VariantInit(&child);
    ASSERT_EQ(S_OK, AccessibleObjectFromEvent(window->GetHWND(), OBJID_CLIENT, ev.second, &acc, &child));
    // The event's child id leads either to an object of its own or to a parent plus a child
    // number; the name is asked accordingly.
    EXPECT_EQ(L"Check", Name(acc, child.vt == VT_I4 ? child.lVal : CHILDID_SELF));
    acc->Release();
    break;
  }
}

}  // namespace
}  // namespace DuiLib
