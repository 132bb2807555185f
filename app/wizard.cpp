// The wizard logic: CInstallFrameWnd's notification handling and the folder browser.
#include <windows.h>
#include <process.h>
#include <shlobj.h>

#include "app/globals.h"
#include "app/install_frame.h"
#include "app/install_log.h"
#include "app/path_rules.h"
#include "app/settings.h"
#include "sysops/dir_tree.h"

using namespace DuiLib;

namespace {

void SelectPage(CPaintManagerUI& pm, const wchar_t* tabName, int page) {
  if (auto* tab = dynamic_cast<CTabLayoutUI*>(pm.FindControl(tabName))) tab->SelectItem(page);
}

}  // namespace

void CInstallFrameWnd::Notify(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  const std::wstring name = sender ? sender->GetName() : std::wstring();
  if (msg.sType == L"windowinit") {
    if (CControlUI* link = m_pm.FindControl(L"link.quit")) link->SetText(L"{a}退出安装{/a}");
    StartPrepareWorker();
  } else if (msg.sType == L"click") {
    OnClick(sender);
  } else if (msg.sType == L"link") {
    if (name == L"link.quit") Quit();
  } else if (msg.sType == L"killfocus") {
    if (name == L"edit.copyright") sender->NeedUpdate();
  } else if (msg.sType == L"selectchanged") {
    if (name != L"checkbox.accept") return;
    auto* accept = dynamic_cast<COptionUI*>(sender);
    CControlUI* installButton = m_pm.FindControl(L"installbtn");
    CControlUI* modeTab = m_pm.FindControl(L"tab.install.mode");
    if (!accept || !installButton || !modeTab) return;
    installButton->SetEnabled(accept->IsSelected());
    modeTab->SetVisible(accept->IsSelected());
  } else if (msg.sType == L"textchanged") {
    if (name != L"edit.install.path") return;
    m_sInstallDir = sender->GetText();
    m_bFolderChosen = true;
  }
}

void CInstallFrameWnd::OnClick(CControlUI* sender) {
  if (!sender) return;
  const std::wstring name = sender->GetName();
  if (sender == m_pCloseBtn || name == L"quitinstallbtn") {
    Quit();
  } else if (name == L"btn.install.detail") {
    SelectPage(m_pm, L"tab.install.mode", 1);
    SelectPage(m_pm, L"tab.install", 1);
  } else if (name == L"btn.install.quick") {
    SelectPage(m_pm, L"tab.install.mode", 0);
    SelectPage(m_pm, L"tab.install", 0);
  } else if (name == L"backbtn") {
    SelectPage(m_pm, L"tab.main", 1);
  } else if (name == L"btn.install.path") {
    BrowseForInstallFolder();
  } else if (name == L"installbtn" || name == L"btn.install.small") {
    InstallChosenEdition();
  } else if (name == L"btn.close.install") {
    Quit();
  } else if (name == L"btn.continue.install" || name == L"btn.gotoins") {
    StartInstallWorker();
  } else if (name == L"button.user.agreement") {
    SelectPage(m_pm, L"tab.main", 4);
  } else if (name == L"button.privacy.policy") {
    // Switched off in the layout; nothing to open.
  } else if (name == L"checkbox.install.server") {
    ApplyEditionOptionRule(dynamic_cast<COptionUI*>(sender), L"checkbox.install.client");
  } else if (name == L"checkbox.install.client") {
    ApplyEditionOptionRule(dynamic_cast<COptionUI*>(sender), L"checkbox.install.server");
  } else if (name == L"minbtn") {
    SendMessageW(GetHWND(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  }
}

// Runs during the option's "click", before the kit flips the clicked option: the two edition
// options act as a radio pair that may also be both clear, and the install buttons are enabled
// exactly when one edition is selected.
void CInstallFrameWnd::ApplyEditionOptionRule(COptionUI* clicked, const wchar_t* otherName) {
  auto* other = dynamic_cast<COptionUI*>(m_pm.FindControl(otherName));
  CControlUI* installButton = m_pm.FindControl(L"installbtn");
  CControlUI* smallButton = m_pm.FindControl(L"btn.install.small");
  if (!clicked || !other || !installButton || !smallButton) return;
  bool clickedWasSelected = clicked->IsSelected();
  bool otherWasSelected = other->IsSelected();
  installButton->SetEnabled(true);
  smallButton->SetEnabled(true);
  if (clickedWasSelected) {
    if (otherWasSelected) return;
    installButton->SetEnabled(false);
    smallButton->SetEnabled(false);
  } else {
    other->Selected(false, true, true);
  }
}

void CInstallFrameWnd::InstallChosenEdition() {
  auto* server = dynamic_cast<COptionUI*>(m_pm.FindControl(L"checkbox.install.server"));
  auto* client = dynamic_cast<COptionUI*>(m_pm.FindControl(L"checkbox.install.client"));
  if (!server || !client || !m_pm.FindControl(L"installbtn") || !m_pm.FindControl(L"btn.install.small"))
    return;
  if (m_bInstallStarted) return;
  if (server->IsSelected() && !client->IsSelected()) {
    g_installMode = Server;
    WriteSetting(L"QUOR-RDS", L"Server");
  } else if (client->IsSelected() && !server->IsSelected()) {
    g_installMode = Client;
    WriteSetting(L"QUOR-RDS", L"Client");
  }
  StartInstallWorker();
}

void CInstallFrameWnd::StartInstallWorker() {
  if (m_bInstallStarted) return;  // a second click must not start a second installation
  m_bInstallStarted = true;
  if (_beginthread(InstallWorker, 0, this) != static_cast<uintptr_t>(-1)) return;
  // No worker, no installation: a failure like any other, told here on the window's thread.
  LogLine(L"the installation worker could not be started");
  FailInstallation({});
  PostQuitMessage(0);
}

void CInstallFrameWnd::RequestClose() {
  // While the close button is off (extraction, installation) closing is refused, however asked.
  if (m_bInstallStarted || (m_pCloseBtn && !m_pCloseBtn->IsEnabled())) {
    LogLine(L"close request ignored while the installer is writing");
    return;
  }
  Quit();
}

void CInstallFrameWnd::Quit() {
  // Only a folder the preparation made goes; an existing installation or a folder that was
  // already there stays.
  if (!m_bExistingInstall && !m_sPreparedDir.empty()) {
    LogLine(L"quit: removing the prepared folder " + m_sPreparedDir);
    DeleteDirectoryTree(m_sPreparedDir);
  } else {
    LogLine(L"quit");
  }
  PostQuitMessage(0);
}

void CInstallFrameWnd::BrowseForInstallFolder() {
  BROWSEINFOW info = {};
  info.hwndOwner = GetHWND();
  info.lpszTitle = L"请选择安装路径: ";
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (!chosen) return;
  wchar_t path[MAX_PATH] = {};
  bool gotPath = SHGetPathFromIDListW(chosen, path) != FALSE;
  CoTaskMemFree(chosen);
  if (!gotPath) return;

  static constexpr wchar_t kProductFolder[] = L"\\QUOR-RDS";
  std::wstring folder = path;
  // The folder and the appended name must fit the 260-unit path buffer; a longer pick is
  // refused and the edit keeps its text.
  if (folder.size() + wcslen(kProductFolder) >= MAX_PATH) return;
  folder += kProductFolder;
  CControlUI* edit = m_pm.FindControl(L"edit.install.path");
  if (!edit) return;
  CollapseDoubledBackslashes(folder);
  edit->SetText(folder);
  m_sInstallDir = folder;
  m_bFolderChosen = true;
}
