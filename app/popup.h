#pragma once
// A small skinned message window ("PopUpMsgWnd.xml"): a message with an OK button, or a yes/no
// question. The installer shows it when the product's files cannot be put in place.
#include <windows.h>

#include <string>
#include <vector>

#include "app/popup_texts.h"
#include "kit/core/builder.h"
#include "kit/core/controls.h"
#include "kit/win32/paint_manager_ui.h"
#include "kit/win32/window_wnd.h"

class PopUpMsgWnd : public DuiLib::CWindowWnd, public DuiLib::INotifyUI {
 public:
  PopUpMsgWnd(int bgIndex, int msgType) : m_nBgIndex(bgIndex), m_nMsgType(msgType) {}

  LPCTSTR GetWindowClassName() const override { return L"VELDGUIFoundation"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

  virtual LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual void InitWindow() {}
  virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

  void Notify(DuiLib::TNotifyUI& msg) override;

  // The message shown, its pieces one after another, or a text of its own; call once the window
  // exists.
  void SetMessage(const std::vector<PopupText>& pieces);
  void SetMessageText(const std::wstring& text);
  // The window's own title, shown in its title band, as its window text.
  void TakeTitleFromLayout();
  // Closes the window as OK does after `milliseconds`, for a run that nobody attends; call once
  // the window exists.
  void CloseAfter(UINT milliseconds);

 private:
  LRESULT OnNcHitTest(LPARAM lParam);
  void OnWindowInit();

  int m_nBgIndex = 0;
  int m_nMsgType = 0;  // 1: yes/no question; otherwise a message with an OK button
  DuiLib::CPaintManagerUI m_pm;
};
