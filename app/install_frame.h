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
#include "sysops/install_mode.h"

class PopUpMsgWnd;

// What the preparation found or did.
enum class PrepareOutcome {
  kExisting,    // an installation was found; nothing was extracted
  kExtracted,   // every payload entry is in a folder the preparation created
  kIncomplete,  // the preparation created the folder, but not every entry is in it
  kNothing,     // nothing was extracted beforehand (the folder exists, or silent mode)
  kFailed,      // the preparation did not finish
};

struct PrepareReport {
  PrepareOutcome outcome = PrepareOutcome::kFailed;
  InstallMode edition = Unset;  // of the installation found
  std::wstring folder;          // the installation found, the prepared folder, or the one proposed
};

// The preparation worker's report, sent on every path: lParam points to a PrepareReport, valid
// only while the message is handled.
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

  // Starts the preparation worker; a worker that cannot start reports a failed preparation.
  void StartPrepareWorker();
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
  LRESULT OnPrepareDone(const PrepareReport& report);
  void RequestClose();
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
  bool PutProductFilesInPlace(const std::wstring& folder, std::wstring& created);
  void FailInstallation(const std::wstring& created);
  void ReportInstallFailure();

  friend void __cdecl InstallWorker(void* window);

  // Set once the preparation has reported; an installation started earlier waits for it.
  HANDLE m_hPrepared = nullptr;
  // Written on the window's thread only: at most one installation ever runs.
  bool m_bInstallStarted = false;
  // From the report: whether m_sPreparedDir holds every payload entry.
  PrepareOutcome m_prepared = PrepareOutcome::kFailed;
  // The user typed or browsed a folder; the report must not replace it.
  bool m_bFolderChosen = false;
};

void __cdecl PrepareWorker(void* window);
void __cdecl InstallWorker(void* window);
