// The wizard logic: CInstallFrameWnd's notification handling and the folder browser.
#include <windows.h>
#include <shlobj.h>

#include "app/folder_check.h"
#include "app/install_frame.h"
#include "app/install_log.h"
#include "app/path_rules.h"
#include "base/path.h"
#include "base/win32/com.h"

using namespace DuiLib;

namespace {

// The enumerator's value is the tab's item index, so the page enums must keep the order of the
// pages in the layout.
template <typename Page>
void SelectPage(CTabLayoutUI* tab, Page page) {
  if (tab) tab->SelectItem(static_cast<int>(page));
}

}  // namespace

void CInstallFrameWnd::SelectMainPage(MainPage page) { SelectPage(m_pMainTab, page); }

void CInstallFrameWnd::Notify(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  const std::wstring name = sender ? sender->GetName() : std::wstring();
  if (msg.sType == L"windowinit") {
    if (m_pQuitLink) m_pQuitLink->SetText(L"{a}" + m_pQuitLink->GetText() + L"{/a}");
    m_installation.StartPreparation();
    if (m_installation.IsPassive()) m_installation.StartInstallation();  // it goes on after the report
  } else if (msg.sType == L"click") {
    OnClick(sender);
  } else if (msg.sType == L"link") {
    if (name == L"link.quit") Quit();
  } else if (msg.sType == L"killfocus") {
    if (name == L"edit.copyright") sender->NeedUpdate();
  } else if (msg.sType == L"selectchanged") {
    if (name != L"checkbox.accept") return;
    auto* accept = dynamic_cast<COptionUI*>(sender);
    if (!accept || !m_pInstallBtn || !m_pModeTab) return;
    m_pInstallBtn->SetEnabled(accept->IsSelected());
    m_pModeTab->SetVisible(accept->IsSelected());
  } else if (msg.sType == L"textchanged") {
    if (name != L"edit.install.path") return;
    m_installation.ChooseFolder(sender->GetText());
  } else if (msg.sType == L"return") {
    OnDialogKey(VK_RETURN);  // Enter in the folder's edit
  }
}

bool CInstallFrameWnd::OnDialogKey(WPARAM key) {
  if (key == VK_ESCAPE) {
    RequestClose();
    return true;
  }
  if (key != VK_RETURN) return false;
  CButtonUI* button = DefaultButton();
  if (button && button->IsEnabled() && AccIsShown(button)) button->Activate();
  return true;
}

CButtonUI* CInstallFrameWnd::DefaultButton() const {
  if (!m_pMainTab) return nullptr;
  switch (static_cast<MainPage>(m_pMainTab->GetCurSel())) {
    case MainPage::kStart:
      if (!m_pInstallTab) return nullptr;
      return m_pInstallTab->GetCurSel() == static_cast<int>(InstallPanel::kQuick) ? m_pInstallBtn : m_pSmallInstallBtn;
    case MainPage::kExisting: return m_pContinueBtn;
    case MainPage::kAgreement: return m_pBackBtn;
    case MainPage::kPreparing:
    case MainPage::kInstalling: break;
  }
  return nullptr;
}

void CInstallFrameWnd::OnClick(CControlUI* sender) {
  if (!sender) return;
  const std::wstring name = sender->GetName();
  if (sender == m_pCloseBtn || name == L"quitinstallbtn") {
    Quit();
  } else if (name == L"btn.install.detail") {
    // The two tabs move together: the mode tab offers the way to the panel that is not showing, so
    // changing one alone would leave a button leading to the current panel.
    SelectPage(m_pModeTab, ModeButton::kShowQuick);
    SelectPage(m_pInstallTab, InstallPanel::kDetail);
  } else if (name == L"btn.install.quick") {
    SelectPage(m_pModeTab, ModeButton::kShowDetail);
    SelectPage(m_pInstallTab, InstallPanel::kQuick);
  } else if (name == L"backbtn") {
    SelectMainPage(MainPage::kStart);
  } else if (name == L"btn.install.path") {
    BrowseForInstallFolder();
  } else if (name == L"installbtn" || name == L"btn.install.small") {
    InstallChosenEdition();
  } else if (name == L"btn.close.install") {
    Quit();
  } else if (name == L"btn.continue.install" || name == L"btn.gotoins") {
    // Starts with the edition already held; unlike the two install buttons, this path does not
    // read the options.
    m_installation.StartInstallation();
  } else if (name == L"button.user.agreement") {
    SelectMainPage(MainPage::kAgreement);
  } else if (name == L"button.privacy.policy") {
    // Switched off in the layout; nothing to open.
  } else if (name == L"checkbox.install.server") {
    // A sender that is not an option casts to null, and the rule then changes nothing.
    ApplyEditionOptionRule(dynamic_cast<COptionUI*>(sender), m_pClientOption);
  } else if (name == L"checkbox.install.client") {
    ApplyEditionOptionRule(dynamic_cast<COptionUI*>(sender), m_pServerOption);
  } else if (name == L"minbtn") {
    SendMessageW(GetHWND(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  }
}

// Runs during the option's "click", before the kit flips the clicked option: the two edition
// options act as a radio pair that may also be both clear, and the install buttons are enabled
// exactly when one edition is selected.
void CInstallFrameWnd::ApplyEditionOptionRule(COptionUI* clicked, COptionUI* other) {
  if (!clicked || !other || !m_pInstallBtn || !m_pSmallInstallBtn) return;
  bool clickedWasSelected = clicked->IsSelected();
  bool otherWasSelected = other->IsSelected();
  // Both buttons go on first; only the case that leaves no edition selected turns them off again.
  m_pInstallBtn->SetEnabled(true);
  m_pSmallInstallBtn->SetEnabled(true);
  // The states are those before the flip. Server clicked while it alone is selected: it is about
  // to clear, so nothing remains and the buttons go off. Server clicked while Client is selected:
  // Client is cleared here and the flip then selects Server. If both were selected, the flip
  // leaves just the other one.
  if (clickedWasSelected) {
    if (otherWasSelected) return;
    m_pInstallBtn->SetEnabled(false);
    m_pSmallInstallBtn->SetEnabled(false);
  } else {
    other->Selected(false, true, true);
  }
}

void CInstallFrameWnd::InstallChosenEdition() {
  if (!m_pServerOption || !m_pClientOption || !m_pInstallBtn || !m_pSmallInstallBtn) return;
  if (m_installation.IsStarted()) return;
  if (m_pServerOption->IsSelected() && !m_pClientOption->IsSelected()) {
    m_installation.ChooseEdition(Server);
  } else if (m_pClientOption->IsSelected() && !m_pServerOption->IsSelected()) {
    m_installation.ChooseEdition(Client);
  }
  if (!AcceptChosenFolder()) return;
  m_installation.StartInstallation();
}

bool CInstallFrameWnd::AcceptChosenFolder() {
  // Before the preparation has reported there is no folder yet; the installation, which waits
  // for the report, checks it then.
  if (!m_installation.IsPrepared()) return true;
  std::wstring resolved;
  const FolderProblem problem =
      ResolveInstallFolder(m_installation.Folder(), CPaintManagerUI::GetResourceDll(), 0, resolved);
  if (problem == FolderProblem::kNone) return true;
  LogLine(L"the folder " + m_installation.Folder() + L" is refused: " + FolderProblemText(problem));
  ShowMessagePopup(FolderRefusedMessage(problem));
  // Back on the folder's panel, its text selected for the correction: focusing an edit selects
  // all of it, so an edit that had the focus (Enter in it) takes it anew.
  SelectPage(m_pModeTab, ModeButton::kShowQuick);
  SelectPage(m_pInstallTab, InstallPanel::kDetail);
  if (!m_pFolderEdit) return false;
  if (m_pm.GetFocus() == m_pFolderEdit) m_pm.SetFocus(nullptr);
  m_pm.SetFocus(m_pFolderEdit);
  return false;
}

void CInstallFrameWnd::RequestClose() {
  // While the close button is off (extraction, installation) closing is refused, however asked.
  if (m_installation.IsStarted() || (m_pCloseBtn && !m_pCloseBtn->IsEnabled())) {
    LogLine(L"close request ignored while the installer is writing");
    return;
  }
  Quit();
}

void CInstallFrameWnd::Quit() {
  // Gone for the user at once; the loop ends when the installation is done (OnDone).
  if (m_installation.Quit()) ShowWindow(GetHWND(), SW_HIDE);
}

void CInstallFrameWnd::BrowseForInstallFolder() {
  // The shell's folder dialog needs this thread's apartment; nothing else on it does.
  ComInit com;
  if (!com.ok()) return;
  BROWSEINFOW info = {};
  info.hwndOwner = GetHWND();
  const std::wstring* translated = m_pm.GetString(L"browse.title");
  const std::wstring title = translated ? *translated : L"请选择安装路径: ";
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (!chosen) return;
  wchar_t path[MAX_PATH] = {};
  bool gotPath = SHGetPathFromIDListW(chosen, path) != FALSE;
  FreeComMemory(chosen);
  if (!gotPath) return;

  std::wstring folder = JoinPath(path, L"QUOR-RDS");
  // The folder with the product's name below it must fit the 260-unit path buffer; a longer pick
  // is refused and the edit keeps its text.
  if (!FitsPathLimit(folder)) return;
  if (!m_pFolderEdit) return;
  CollapseDoubledBackslashes(folder);
  m_pFolderEdit->SetText(folder);
  m_installation.ChooseFolder(folder);
}
