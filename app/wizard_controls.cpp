// CInstallFrameWnd: the controls the wizard logic uses, looked up once after the tree is built.
// The layouts may change: a missing control only switches off the steps that use it, and a debug
// build names it at start.
#include <string>

#include "app/install_frame.h"
#include "app/install_log.h"

using namespace DuiLib;

namespace {

// The named control as `T`, or null (recording the name) when there is none of that type.
template <typename T>
void Bind(CPaintManagerUI& pm, const wchar_t* name, T*& member, std::wstring& missing) {
  member = dynamic_cast<T*>(pm.FindControl(name));
  if (!member) missing += std::wstring(missing.empty() ? L"" : L", ") + name;
}

}  // namespace

void CInstallFrameWnd::FindControls() {
  std::wstring missing;
  Bind(m_pm, L"closebtn", m_pCloseBtn, missing);
  Bind(m_pm, L"tab.main", m_pMainTab, missing);
  Bind(m_pm, L"tab.install", m_pInstallTab, missing);
  Bind(m_pm, L"tab.install.mode", m_pModeTab, missing);
  Bind(m_pm, L"checkbox.install.server", m_pServerOption, missing);
  Bind(m_pm, L"checkbox.install.client", m_pClientOption, missing);
  Bind(m_pm, L"installbtn", m_pInstallBtn, missing);
  Bind(m_pm, L"btn.install.small", m_pSmallInstallBtn, missing);
  Bind(m_pm, L"edit.install.path", m_pFolderEdit, missing);
  Bind(m_pm, L"progress.install", m_pProgress, missing);
  Bind(m_pm, L"link.quit", m_pQuitLink, missing);
  Bind(m_pm, L"btn.gotoins", m_pContinueBtn, missing);
  Bind(m_pm, L"backbtn", m_pBackBtn, missing);
  // Only a layout with a maximize button has these two.
  m_pMaxBtn = m_pm.FindControl(L"maxbtn");
  m_pRestoreBtn = m_pm.FindControl(L"restorebtn");
#ifndef NDEBUG
  if (!missing.empty()) {
    const std::wstring text = L"install.xml lacks the controls: " + missing;
    OutputDebugStringW((text + L"\n").c_str());
    LogLine(text);
  }
#endif
}
