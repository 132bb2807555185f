// CInstallFrameWnd: window messages, creation and the preparation report.
#include "app/install_frame.h"

#include <cstring>

#include "app/caption_hit_test.h"
#include "app/globals.h"
#include "app/settings.h"
#include "app/startup_rules.h"
#include "skin/accessible_names.h"
#include "skin/custom_controls.h"

using namespace DuiLib;

namespace {

constexpr int kSkinResourceId = 105;

}  // namespace

CInstallFrameWnd::CInstallFrameWnd() : m_hPrepared(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CInstallFrameWnd::~CInstallFrameWnd() {
  if (m_hPrepared) CloseHandle(m_hPrepared);
}

void CInstallFrameWnd::OnFinalMessage(HWND) { delete this; }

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
    case WM_PREPARE_DONE: return OnPrepareDone(wParam, lParam);
    default: break;
  }
  LRESULT result = 0;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

bool CInstallFrameWnd::LoadSkinArchive() {
  HMODULE module = CPaintManagerUI::GetResourceDll();
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(kSkinResourceId), L"ZIPRES");
  if (!info) return false;
  HGLOBAL loaded = LoadResource(module, info);
  DWORD size = SizeofResource(module, info);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes || size == 0) {
    if (loaded) FreeResource(loaded);
    return false;
  }
  g_pSkinArchiveData = new unsigned char[size];
  std::memcpy(g_pSkinArchiveData, bytes, size);
  FreeResource(loaded);
  CPaintManagerUI::SetResourceZip(g_pSkinArchiveData, size);
  return true;
}

LRESULT CInstallFrameWnd::OnCreate() {
  m_pm.Init(GetHWND());
  if (CPaintManagerUI::GetResourceZip().empty() && !LoadSkinArchive()) return 0;

  const std::wstring language = IsChineseSystemLocale(GetSystemDefaultLCID()) ? L"zh_cn" : L"en";
  WriteSetting(L"Language", language);
  CPaintManagerUI::SetLang(ReadSetting(L"Language", language));

  if (ReadSetting(L"PeerForward", L"Default") != L"off") WriteSetting(L"PeerForward", L"on");

  CDialogBuilderCallbackEx factory;
  CDialogBuilder builder;
  CControlUI* root = builder.Create(L"install.xml", nullptr, &factory, &m_pm, nullptr);
  m_pm.AttachDialog(root);
  DescribeInstallWindow(m_pm);
  m_pm.AddNotifier(this);
  m_pCloseBtn = m_pm.FindControl(L"closebtn");
  return 0;
}

LRESULT CInstallFrameWnd::OnNcHitTest(LPARAM lParam) { return CaptionHitTest(GetHWND(), m_pm, lParam); }

void CInstallFrameWnd::OnSize() {
  UiSize corner = m_pm.GetRoundCorner();
  if (IsIconic(GetHWND()) || (corner.cx == 0 && corner.cy == 0)) return;
  RECT window;
  GetWindowRect(GetHWND(), &window);
  OffsetRect(&window, -window.left, -window.top);
  HRGN region = CreateRoundRectRgn(0, 0, window.right + 1, window.bottom + 1, corner.cx, corner.cy);
  SetWindowRgn(GetHWND(), region, TRUE);  // the window owns the region from now on
}

void CInstallFrameWnd::OnGetMinMaxInfo(MINMAXINFO* info) {
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(GetHWND(), MONITOR_DEFAULTTOPRIMARY), &monitor);
  info->ptMaxPosition = {0, 0};
  info->ptMaxSize = {monitor.rcWork.right - monitor.rcWork.left,
                     monitor.rcWork.bottom - monitor.rcWork.top};
}

LRESULT CInstallFrameWnd::OnSysCommand(WPARAM wParam, LPARAM lParam) {
  if (wParam == SC_CLOSE) {
    PostQuitMessage(0);
    return 0;
  }
  bool wasZoomed = IsZoomed(GetHWND()) != FALSE;
  LRESULT result = CWindowWnd::HandleMessage(WM_SYSCOMMAND, wParam, lParam);
  if (wasZoomed != (IsZoomed(GetHWND()) != FALSE)) {
    CControlUI* maxButton = m_pm.FindControl(L"maxbtn");
    CControlUI* restoreButton = m_pm.FindControl(L"restorebtn");
    if (maxButton) maxButton->SetVisible(wasZoomed);
    if (restoreButton) restoreButton->SetVisible(!wasZoomed);
  }
  return result;
}

LRESULT CInstallFrameWnd::OnPrepareDone(WPARAM wParam, LPARAM lParam) {
  // An installation that started before this report keeps its installing page; it has been
  // waiting for the folders below.
  if (auto* tab = dynamic_cast<CTabLayoutUI*>(m_pm.FindControl(L"tab.main"))) {
    m_bExistingInstall = wParam == 1;
    if (!m_bInstallStarted) tab->SelectItem(m_bExistingInstall ? 2 : 1);
  }
  auto* server = dynamic_cast<COptionUI*>(m_pm.FindControl(L"checkbox.install.server"));
  auto* client = dynamic_cast<COptionUI*>(m_pm.FindControl(L"checkbox.install.client"));
  CControlUI* installButton = m_pm.FindControl(L"installbtn");
  if (server && client && installButton && !server->IsSelected() && !client->IsSelected())
    installButton->SetEnabled(false);

  if (lParam) {
    const auto* folder = reinterpret_cast<const wchar_t*>(lParam);
    if (CControlUI* edit = m_pm.FindControl(L"edit.install.path")) edit->SetText(folder);
    m_sInstallDir = folder;
    m_sPreparedDir = m_sInstallDir;
  }
  SetEvent(m_hPrepared);

  // Silent mode goes on to install the remembered edition and then ends.
  if (g_bSilent) StartInstallWorker();
  return 0;
}
