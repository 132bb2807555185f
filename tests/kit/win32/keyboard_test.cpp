// Keys under Wine: Tab and Shift+Tab leave the native edit field as they leave any control, and
// the keys of the message loop reach the kit with their Shift state.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "kit/core/builder.h"
#include "kit/core/controls.h"
#include "kit/win32/paint_manager_ui.h"
#include "kit/win32/window_wnd.h"

namespace DuiLib {
namespace {

// Hosts the kit in a real window, with the edit between two buttons so that Tab and Shift+Tab each
// have a different neighbour to land on. Messages go to the paint manager first, and only those it
// leaves unhandled reach the base class.
class KeyWindow : public CWindowWnd {
 public:
  LPCTSTR GetWindowClassName() const override { return L"KitKeyTestWindow"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_CREATE) {
      m_pm.Init(m_hWnd);
      CDialogBuilder builder;
      m_pm.AttachDialog(builder.Create(
          L"<Window size=\"200,90\"><VerticalLayout><Button name=\"before\" text=\"B\" height=\"30\"/>"
          L"<Edit name=\"e\" height=\"30\"/><Button name=\"after\" text=\"A\" height=\"30\"/></VerticalLayout></Window>",
          nullptr, nullptr, &m_pm, nullptr));
      // Zero lets window creation go on; -1 here would make Create fail.
      return 0;
    }
    if (uMsg == WM_NCCALCSIZE) return 0;
    LRESULT result = 0;
    if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
  CPaintManagerUI m_pm;
};

TEST(Keyboard, TabLeavesTheNativeEditFieldAndTheFieldGoes) {
  if (GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) == 0) GTEST_SKIP() << "windows need a display";
  KeyWindow window;
  ASSERT_TRUE(window.Create(nullptr, L"keys", WS_POPUP | WS_VISIBLE, 0, 10, 10, 0, 0));
  UpdateWindow(window.GetHWND());
  CPaintManagerUI& pm = window.m_pm;
  // The second pass depends on SetFocus bringing the field back after the first pass has checked
  // that it is gone.
  for (bool shift : {false, true}) {
    SCOPED_TRACE(shift ? "Shift+Tab" : "Tab");
    pm.SetFocus(pm.FindControl(L"e"));
    HWND field = FindWindowExW(window.GetHWND(), nullptr, L"EDIT", nullptr);
    ASSERT_NE(nullptr, field);
    ASSERT_TRUE(IsWindowVisible(field));
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    // The high bit, 0x80, marks a key as held down.
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    SendMessageW(field, WM_KEYDOWN, VK_TAB, 0);
    // SendMessage bypasses the message loop, so no TranslateMessage turns the key into a
    // character. The tab character is therefore sent by hand.
    SendMessageW(field, WM_CHAR, L'\t', 0);
    // Shift is released before the checks, so a failed one cannot leave it held.
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    EXPECT_EQ(pm.GetFocus(), pm.FindControl(shift ? L"before" : L"after"));
    EXPECT_FALSE(IsWindowVisible(field));
    EXPECT_EQ(pm.FindControl(L"e")->GetText(), L"");  // the tab was not typed
  }
  DestroyWindow(window.GetHWND());
}

}  // namespace
}  // namespace DuiLib
