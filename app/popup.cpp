/*
 * Shows a modal message window and turns buttons, keys and a timer into one result: 1 for OK or
 * yes, 2 for no or close. ShowPopup creates the window, which loads its layout during WM_CREATE,
 * then fills in the texts and waits in ShowModal for the value given to Close. The window frees
 * itself on its final message, so after the modal loop the frame may only forget its pointer.
 */
#include "app/popup.h"

#include <functional>
#include <string>

#include "app/caption_hit_test.h"
#include "app/install_frame.h"
#include "base/decimal.h"
#include "skin/accessible_names.h"

using namespace DuiLib;

namespace {

constexpr UINT_PTR kCloseTimer = 0x5150;  // apart from the kit's own timer numbers
constexpr UINT kUnattendedPopupMs = 5000;

}  // namespace

LRESULT PopUpMsgWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // Starts as TRUE and is set to FALSE by whatever wants the message passed on. It then goes to
  // HandleCustomMessage, the paint manager, the Enter and Escape keys, and last the base class.
  BOOL handled = TRUE;
  LRESULT result = 0;
  switch (uMsg) {
    case WM_CREATE: result = OnCreate(uMsg, wParam, lParam, handled); break;
    case WM_CLOSE: result = OnClose(uMsg, wParam, lParam, handled); break;
    case WM_NCCALCSIZE:
    case WM_NCPAINT: return 0;  // no visible frame: the client area covers the window
    case WM_NCHITTEST: result = OnNcHitTest(lParam); break;
    case WM_NCACTIVATE:
      // A minimized window leaves this to the later handlers. Otherwise TRUE on deactivation lets
      // the change go ahead without the default caption being drawn over the skin.
      if (IsIconic(GetHWND())) handled = FALSE;
      result = wParam == 0 ? TRUE : FALSE;
      break;
    default: handled = FALSE; break;
  }
  if (handled) return result;
  result = HandleCustomMessage(uMsg, wParam, lParam, handled);
  if (handled) return result;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
  // Enter and Escape that no button took: the message's OK; for a question Escape is its no.
  if (uMsg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    // The && binds tighter than the ?:, so only Escape in a question gives 2; Enter in a question
    // gives 1, as its yes button does.
    Close(wParam == VK_ESCAPE && m_nMsgType == 1 ? 2 : 1);
    return 0;
  }
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

// Requires the object to come from new, and nothing may touch it once its window is destroyed.
void PopUpMsgWnd::OnFinalMessage(HWND) { delete this; }

LRESULT PopUpMsgWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  m_pm.Init(GetHWND());
  CDialogBuilder builder;
  CControlUI* root = builder.Create(L"PopUpMsgWnd.xml", nullptr, nullptr, &m_pm, nullptr);
  m_pm.AttachDialog(root);
  DescribePopupWindow(m_pm);
  m_pm.AddNotifier(this);
  InitWindow();
  bHandled = TRUE;
  return 0;
}

LRESULT PopUpMsgWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled) {
  if (uMsg == WM_TIMER && wParam == kCloseTimer) {
    // A window timer repeats until it is killed, so it is stopped before the close.
    KillTimer(GetHWND(), kCloseTimer);
    Close(1);
    bHandled = TRUE;
  }
  return 0;
}

void PopUpMsgWnd::CloseAfter(UINT milliseconds) { SetTimer(GetHWND(), kCloseTimer, milliseconds, nullptr); }

LRESULT PopUpMsgWnd::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  // Left unhandled so that WM_CLOSE still reaches the handlers after this one.
  bHandled = FALSE;
  return 0;
}

LRESULT PopUpMsgWnd::OnNcHitTest(LPARAM lParam) { return CaptionHitTest(GetHWND(), m_pm, lParam); }

void PopUpMsgWnd::Notify(TNotifyUI& msg) {
  if (msg.sType == L"windowinit") {
    OnWindowInit();
  } else if (msg.sType == L"click" && msg.pSender) {
    const std::wstring name = msg.pSender->GetName();
    if (name == L"btnclose" || name == L"btnno") {
      Close(2);
    } else if (name == L"btnok" || name == L"btnyes") {
      Close(1);
    }
  }
}

void PopUpMsgWnd::OnWindowInit() {
  if (CControlUI* background = m_pm.FindControl(L"bg")) {
    background->SetBkImage(L"file='bg" + DecimalText(m_nBgIndex) + L".png' corner='600,200,1,1'");
  }
  CControlUI* yesNo = m_pm.FindControl(L"container.yesno");
  CControlUI* ok = m_pm.FindControl(L"container.ok");
  // Switches only when both containers exist, so a layout lacking one of them keeps the buttons it
  // has.
  if (yesNo && ok && m_nMsgType == 1) {
    yesNo->SetVisible(true);
    ok->SetVisible(false);
  }
}

void PopUpMsgWnd::SetMessage(const std::vector<PopupText>& pieces) {
  const std::wstring text = JoinPopupText(pieces, [this](const std::wstring& id) { return m_pm.GetString(id); });
  if (CControlUI* message = m_pm.FindControl(L"Text.Msg")) message->SetText(text);
}

void PopUpMsgWnd::TakeTitleFromLayout() {
  if (CControlUI* title = m_pm.FindControl(L"Label.WndTitle")) SetWindowTextW(GetHWND(), title->GetText().c_str());
}

UINT CInstallFrameWnd::ShowFailurePopup(const InstallFailure& failure) {
  return ShowMessagePopup(FailureMessage(failure));
}

UINT CInstallFrameWnd::ShowMessagePopup(const std::vector<PopupText>& message) {
  return ShowPopup([&message](PopUpMsgWnd& popup) { popup.SetMessage(message); });
}

UINT CInstallFrameWnd::ShowPopup(const std::function<void(PopUpMsgWnd&)>& fill) {
  // The modal loop keeps dispatching messages, so this can be called again while a popup is up.
  // The second message is dropped and its caller gets 2, the same value as a closed popup.
  if (m_pPopup) return 2;
  auto* popup = new PopUpMsgWnd(0, 0);
  if (!popup->Create(GetHWND(), L"", 0x96C80000, 0, 0, 0, 0, 0, nullptr)) {
    delete popup;  // no window, so no final message will release it
    return 0;
  }
  // Title and message both look up controls, which exist only after Create has run OnCreate.
  popup->TakeTitleFromLayout();
  fill(*popup);
  // A passive run asks nothing: its message goes away by itself.
  if (m_installation.IsPassive()) popup->CloseAfter(kUnattendedPopupMs);
  popup->CenterWindow();
  m_pPopup = popup;
  UINT result = popup->ShowModal();  // the popup releases itself inside the loop
  // The popup has been deleted by now; a pointer left here would dangle and block every later
  // popup.
  m_pPopup = nullptr;
  return result;
}
