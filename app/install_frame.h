#pragma once
// The installer's only top-level window: a frameless, rounded wizard drawn entirely by the UI kit
// from "install.xml". It shows an Installation and passes the user's choices to it; what the
// installation's workers tell it is moved to the window's thread.
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

#include "app/install_observer.h"
#include "app/installation.h"
#include "app/popup_texts.h"
#include "kit/core/builder.h"
#include "kit/core/controls.h"
#include "kit/win32/paint_manager_ui.h"
#include "kit/win32/window_wnd.h"

class PopUpMsgWnd;

// The preparation's report, sent on every path: lParam points to a PrepareReport, valid only
// while the message is handled.
constexpr UINT WM_PREPARE_DONE = WM_APP + 1000;

// The pages of "tab.main", in the layout's order.
enum class MainPage : int { kPreparing = 0, kStart = 1, kExisting = 2, kInstalling = 3, kAgreement = 4 };
// The pages of "tab.install": the quick view, or the one with the folder.
enum class InstallPanel : int { kQuick = 0, kDetail = 1 };
// The pages of "tab.install.mode": the button that leads to the other panel.
enum class ModeButton : int { kShowDetail = 0, kShowQuick = 1 };

class CInstallFrameWnd : public DuiLib::CWindowWnd, public DuiLib::INotifyUI, public InstallObserver {
 public:
  // `language`: the UI language in effect, "zh_cn" or "en" as stored (see StoreWizardSettings),
  // handed to the kit as the window is made.
  CInstallFrameWnd(Installation& installation, const std::wstring& language);

  // Before the window is created: a worker starts reading the images its first page shows,
  // which takes longer at high display scales than the window takes to appear.
  void ReadFirstPageAhead();

  LPCTSTR GetWindowClassName() const override { return L"UIMainFrame"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

  // The wizard logic: every notification of the window's controls.
  void Notify(DuiLib::TNotifyUI& msg) override;

  // InstallObserver.
  void OnPrepared(const PrepareReport& report) override;
  void OnExtracting(bool extracting) override;
  void OnPage(InstallPage page, const std::wstring& folder) override;
  void OnProgress(int percent) override;
  void OnFailed(const InstallFailure& failure) override;
  void OnNewerInstalled(const std::wstring& installedVersion) override;
  void OnDone() override;

  // Shows the failure popup modally on the calling thread, saying why; its close code, or 2 when
  // one is open.
  UINT ShowFailurePopup(const InstallFailure& failure = InstallFailure{});
  // The same popup with another message. In a passive run it closes itself after a few seconds.
  UINT ShowMessagePopup(const std::vector<PopupText>& message);
  bool IsPopupOpen() const { return m_pPopup != nullptr; }
  // The window's controls, for tests that drive it as the user does.
  DuiLib::CPaintManagerUI& PaintManager() { return m_pm; }

 private:
  // Creates, fills and shows the popup modally.
  UINT ShowPopup(const std::function<void(PopUpMsgWnd&)>& fill);
  // Hands the kit the skin archive and the language in effect (again, when read ahead); false
  // without a skin.
  bool UseSkin();
  LRESULT OnCreate();
  LRESULT OnNcHitTest(LPARAM lParam);
  void OnSize();
  void OnGetMinMaxInfo(MINMAXINFO* info);
  LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnPrepareDone(const PrepareReport& report);
  void RequestClose();
  // Enter and Escape that no control took: the page's default button, and the close button's way.
  bool OnDialogKey(WPARAM key);
  DuiLib::CButtonUI* DefaultButton() const;

  // The controls the logic uses, looked up once after the tree is built (wizard_controls.cpp).
  void FindControls();
  // What the command line decided before the first paint: the edition option it names, or, for
  // a passive run, the installing page.
  void ApplyCommandLine();
  void SelectMainPage(MainPage page);

  // Wizard steps (notification handling).
  void OnClick(DuiLib::CControlUI* sender);
  void ApplyEditionOptionRule(DuiLib::COptionUI* clicked, DuiLib::COptionUI* other);
  void InstallChosenEdition();
  // A folder the installation would refuse is told here, and the user is back at its text.
  bool AcceptChosenFolder();
  void Quit();
  void BrowseForInstallFolder();

  Installation& m_installation;
  const std::wstring m_sLanguage;
  DuiLib::CPaintManagerUI m_pm;
  // The window size the region was made for.
  SIZE m_regionSize{};
  // Set by the thread that shows the failure popup, read by others.
  std::atomic<PopUpMsgWnd*> m_pPopup{nullptr};

  DuiLib::CControlUI* m_pCloseBtn = nullptr;
  DuiLib::CControlUI* m_pMaxBtn = nullptr;
  DuiLib::CControlUI* m_pRestoreBtn = nullptr;
  DuiLib::CTabLayoutUI* m_pMainTab = nullptr;
  DuiLib::CTabLayoutUI* m_pInstallTab = nullptr;
  DuiLib::CTabLayoutUI* m_pModeTab = nullptr;
  DuiLib::COptionUI* m_pServerOption = nullptr;
  DuiLib::COptionUI* m_pClientOption = nullptr;
  DuiLib::CButtonUI* m_pInstallBtn = nullptr;
  DuiLib::CButtonUI* m_pSmallInstallBtn = nullptr;
  DuiLib::CControlUI* m_pFolderEdit = nullptr;
  DuiLib::CProgressUI* m_pProgress = nullptr;
  DuiLib::CControlUI* m_pQuitLink = nullptr;
  DuiLib::CButtonUI* m_pContinueBtn = nullptr;
  DuiLib::CButtonUI* m_pBackBtn = nullptr;
};
