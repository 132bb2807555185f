#include "app/single_instance.h"

SingleInstance::SingleInstance() {
  SetLastError(ERROR_SUCCESS);
  m_hMutex.reset(CreateMutexW(nullptr, FALSE, L"Global\\QUOR-RDS-Setup"));
  // A mutex made by another account may refuse us access: that, too, means one is running. Any
  // other failure to make it must not keep the product from being installed.
  const DWORD error = GetLastError();
  m_bFirst = error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED;
}

void BringRunningWizardToFront() {
  HWND wizard = FindWindowW(L"UIMainFrame", nullptr);
  if (!wizard || !IsWindowVisible(wizard)) return;  // a silent installer has no window to show
  if (IsIconic(wizard)) ShowWindow(wizard, SW_RESTORE);
  SetForegroundWindow(wizard);
}
