// CInstallFrameWnd: window messages, creation and the preparation report.
#include "app/install_frame.h"

#include "app/caption_hit_test.h"
#include "app/install_log.h"
#include "app/settings.h"
#include "app/skin_archive.h"
#include "app/startup_rules.h"
#include "kit/win32/dpi.h"
#include "quor_version.h"
#include "skin/accessible_names.h"
#include "skin/custom_controls.h"

using namespace DuiLib;

CInstallFrameWnd::CInstallFrameWnd(Installation& installation, const std::wstring& language)
    : m_installation(installation), m_sLanguage(language) {
  m_installation.SetObserver(this);
}

// The window frees itself after its last message: it must be created with new, and nobody may use
// the pointer afterwards.
void CInstallFrameWnd::OnFinalMessage(HWND) { delete this; }

void CInstallFrameWnd::ReadFirstPageAhead() {
  // The window takes its monitor's DPI; the system's is its DPI wherever the two agree. At 96 DPI
  // the images are small enough for the window's own prefetch to read in time.
  const int dpi = SystemDpi();
  if (dpi <= DpiScale::kBaseDpi) return;
  // Images with words in them come from the language's folder.
  if (!UseSkin()) return;
  m_pm.DecodeImagesAhead(
      [] {
        CDialogBuilderCallbackEx factory;
        return ImagesOfLayout(L"install.xml", &factory);
      },
      dpi);
}

LRESULT CInstallFrameWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE: return OnCreate();
    case WM_NCCALCSIZE: return 0;  // the client area covers the whole window: no frame
    case WM_NCPAINT: return 0;
    case WM_NCHITTEST: return OnNcHitTest(lParam);
    case WM_NCACTIVATE:
      if (!IsIconic(GetHWND())) return wParam == 0 ? TRUE : FALSE;
      break;
    case WM_SIZE: OnSize(); break;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); break;
    case WM_SYSCOMMAND: return OnSysCommand(wParam, lParam);
    case WM_DESTROY: PostQuitMessage(0); break;
    case WM_CLOSE: RequestClose(); return 0;  // from outside: the close button's way, or none
    case WM_PREPARE_DONE: return OnPrepareDone(*reinterpret_cast<const PrepareReport*>(lParam));
    default: break;
  }
  LRESULT result = 0;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
  if (uMsg == WM_KEYDOWN && OnDialogKey(wParam)) return 0;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

bool CInstallFrameWnd::UseSkin() {
  if (!LoadSkinArchive(CPaintManagerUI::GetResourceDll())) return false;
  CPaintManagerUI::SetLang(m_sLanguage);
  return true;
}

LRESULT CInstallFrameWnd::OnCreate() {
  m_pm.Init(GetHWND());
  if (!UseSkin()) return 0;

  CDialogBuilderCallbackEx factory;
  CDialogBuilder builder;
  CControlUI* root = builder.Create(L"install.xml", nullptr, &factory, &m_pm, nullptr);
  m_pm.AttachDialog(root);
  DescribeInstallWindow(m_pm);
  m_pm.AddNotifier(this);
  FindControls();
  ApplyCommandLine();
  // Showing the window takes a while longer: its first page's images are decoded meanwhile, and
  // its text is made ready.
  m_pm.PrepareFirstPaint();
  // The rounded shape is set while the window is hidden, not while showing it.
  OnSize();
  return 0;
}

void CInstallFrameWnd::ApplyCommandLine() {
  if (m_installation.IsPassive()) {
    if (m_pCloseBtn) m_pCloseBtn->SetEnabled(false);
    SelectMainPage(MainPage::kInstalling);
    return;
  }
  const InstallMode edition = m_installation.RequestedEdition();
  COptionUI* option = edition == Client ? m_pClientOption : edition == Server ? m_pServerOption : nullptr;
  if (!option || !m_pInstallBtn || !m_pSmallInstallBtn) return;
  option->Selected(true, true, false);
  m_pInstallBtn->SetEnabled(true);
  m_pSmallInstallBtn->SetEnabled(true);
}

LRESULT CInstallFrameWnd::OnNcHitTest(LPARAM lParam) { return CaptionHitTest(GetHWND(), m_pm, lParam); }

void CInstallFrameWnd::OnSize() {
  const UiSize logical = m_pm.GetRoundCorner();
  const DpiScale& scale = m_pm.GetDpiScale();
  const UiSize corner{scale.Length(logical.cx), scale.Length(logical.cy)};
  if (IsIconic(GetHWND()) || (corner.cx == 0 && corner.cy == 0)) return;
  RECT window;
  GetWindowRect(GetHWND(), &window);
  OffsetRect(&window, -window.left, -window.top);
  // Showing the window sends a size it has already: setting the same region again would cost the
  // first frame a round trip to the window system and a repaint.
  if (window.right == m_regionSize.cx && window.bottom == m_regionSize.cy) return;
  HRGN region = CreateRoundRectRgn(0, 0, window.right + 1, window.bottom + 1, corner.cx, corner.cy);
  SetWindowRgn(GetHWND(), region, TRUE);  // the window owns the region from now on
  m_regionSize = {window.right, window.bottom};
}

void CInstallFrameWnd::OnGetMinMaxInfo(MINMAXINFO* info) {
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(GetHWND(), MONITOR_DEFAULTTOPRIMARY), &monitor);
  info->ptMaxPosition = {0, 0};
  // The work area leaves out the taskbar, which a maximised window without a frame would otherwise
  // cover: 1920 by 1080 with a taskbar 40 high gives 1920 by 1040.
  info->ptMaxSize = {monitor.rcWork.right - monitor.rcWork.left,
                     monitor.rcWork.bottom - monitor.rcWork.top};
}

LRESULT CInstallFrameWnd::OnSysCommand(WPARAM wParam, LPARAM lParam) {
  // The system uses the low four bits of the command itself, so they are masked off before
  // comparing.
  if ((wParam & 0xFFF0) == SC_CLOSE) {  // Alt+F4, the taskbar's close
    RequestClose();
    return 0;
  }
  bool wasZoomed = IsZoomed(GetHWND()) != FALSE;
  LRESULT result = CWindowWnd::HandleMessage(WM_SYSCOMMAND, wParam, lParam);
  // The state is compared before and after the default handling, so other commands leave the
  // buttons alone. After maximising, `wasZoomed` is false: the maximise button hides and the
  // restore button shows.
  if (wasZoomed != (IsZoomed(GetHWND()) != FALSE)) {
    if (m_pMaxBtn) m_pMaxBtn->SetVisible(wasZoomed);
    if (m_pRestoreBtn) m_pRestoreBtn->SetVisible(!wasZoomed);
  }
  return result;
}

LRESULT CInstallFrameWnd::OnPrepareDone(const PrepareReport& report) {
  m_installation.ApplyPreparation(report);
  return 0;
}

// --- what the installation tells; the workers' calls move to this window's thread, in order.
// Once the window is gone there is nothing to show: an action that did not run is dropped. ---

void CInstallFrameWnd::OnPrepared(const PrepareReport& report) {
  // Sent, not posted: the worker waits until the report has been applied, so the pointer stays
  // valid throughout.
  SendMessageW(GetHWND(), WM_PREPARE_DONE, 0, reinterpret_cast<LPARAM>(&report));
}

void CInstallFrameWnd::OnExtracting(bool extracting) {
  (void)m_pm.RunOnUiThread([this, extracting] {
    // An installation started meanwhile has switched the button off for good.
    if (!extracting && m_installation.IsStarted()) return;
    if (m_pCloseBtn) m_pCloseBtn->SetEnabled(!extracting);
  });
}

void CInstallFrameWnd::OnPage(InstallPage page, const std::wstring& folder) {
  (void)m_pm.RunOnUiThread([this, page, folder] {
    if (page == InstallPage::kInstalling) {
      if (m_pCloseBtn) m_pCloseBtn->SetEnabled(false);
      SelectMainPage(MainPage::kInstalling);
      // What a reader should follow now, however the installation was started.
      if (m_pProgress) m_pm.SetFocus(m_pProgress);
      return;
    }
    SelectMainPage(page == InstallPage::kExisting ? MainPage::kExisting : MainPage::kStart);
    if (m_pServerOption && m_pClientOption && m_pInstallBtn && !m_pServerOption->IsSelected() &&
        !m_pClientOption->IsSelected())
      m_pInstallBtn->SetEnabled(false);
    if (m_pFolderEdit && !folder.empty() && m_pFolderEdit->GetText() != folder) m_pFolderEdit->SetText(folder);
  });
}

void CInstallFrameWnd::OnProgress(int percent) {
  (void)m_pm.RunOnUiThread([this, percent] {
    if (m_pProgress) m_pProgress->SetValue(percent);
  });
}

void CInstallFrameWnd::OnFailed(const InstallFailure& failure) { ShowFailurePopup(failure); }

void CInstallFrameWnd::OnNewerInstalled(const std::wstring& installedVersion) {
  ShowMessagePopup(NewerInstalledMessage(installedVersion));
}

// PostQuitMessage would reach only the calling thread, which may be a worker; posting to the
// window ends the loop of the thread that owns it.
void CInstallFrameWnd::OnDone() { PostMessageW(GetHWND(), WM_QUIT, 0, 0); }
