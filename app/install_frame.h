#pragma once
// The installer's only top-level window: a frameless, rounded wizard drawn entirely by the UI kit
// from "install.xml", and the holder of the wizard's state.
#include <windows.h>

#include <atomic>
#include <string>

#include "kit/core/builder.h"
#include "kit/core/controls.h"
#include "kit/win32/paint_manager_ui.h"
#include "kit/win32/window_wnd.h"

class PopUpMsgWnd;

// The preparation worker's report: wParam 1 when an existing installation was found, else 0;
// lParam the folder as NUL-terminated UTF-16 text, valid only while the message is handled.
constexpr UINT WM_PREPARE_DONE = WM_APP + 1000;

class CInstallFrameWnd : public DuiLib::CWindowWnd, public DuiLib::INotifyUI {
 public:
  CInstallFrameWnd();
  ~CInstallFrameWnd() override;

  LPCTSTR GetWindowClassName() const override { return L"UIMainFrame"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

  // The wizard logic: every notification of the window's controls.
  void Notify(DuiLib::TNotifyUI& msg) override;

  // The installation procedure, run on the installation worker's thread.
  void RunInstall();
  // Shows the failure popup modally on the calling thread; its close code, or 2 when one is open.
  UINT ShowFailurePopup();
  // Read on the window's thread only.
  bool IsInstallStarted() const { return m_bInstallStarted; }

  DuiLib::CPaintManagerUI m_pm;
  DuiLib::CControlUI* m_pCloseBtn = nullptr;
  PopUpMsgWnd* m_pPopup = nullptr;
  bool m_bExistingInstall = false;
  std::wstring m_sPreparedDir;
  std::wstring m_sInstallDir;

 private:
  LRESULT OnCreate();
  LRESULT OnNcHitTest(LPARAM lParam);
  void OnSize();
  void OnGetMinMaxInfo(MINMAXINFO* info);
  LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnPrepareDone(WPARAM wParam, LPARAM lParam);
  bool LoadSkinArchive();

  // Wizard steps (notification handling).
  void OnClick(DuiLib::CControlUI* sender);
  void ApplyEditionOptionRule(DuiLib::COptionUI* clicked, const wchar_t* otherName);
  void InstallChosenEdition();
  void StartInstallWorker();
  void Quit();
  void BrowseForInstallFolder();

  // Installation helpers.
  bool WaitForPreparation();
  bool PutProductFilesInPlace();
  void ReportInstallFailure();

  friend void __cdecl InstallWorker(void* window);

  // Set once the preparation has reported; an installation started earlier waits for it.
  HANDLE m_hPrepared = nullptr;
  // Written on the window's thread only: at most one installation ever runs.
  bool m_bInstallStarted = false;
};

void __cdecl PrepareWorker(void* window);
void __cdecl InstallWorker(void* window);
