// Opens the failure popup the way the installation worker does — on a worker thread, owned by a
// real (hidden) main installer window — and prints what came back:
//   result=<close code> second=<result of a second call while open> owner_enabled=<0|1>
#include <windows.h>
#include <objbase.h>
#include <process.h>

#include <cstdio>
#include <cstring>

#include "app/install_frame.h"
#include "app/installation.h"

using namespace DuiLib;

namespace {

struct Outcome {
  CInstallFrameWnd* frame = nullptr;
  UINT result = 99;
  UINT second = 99;
  bool ownerEnabled = false;
};

// The popup counts as open once the window has recorded it; given up after `timeoutMs`.
bool WaitUntilPopupOpen(const CInstallFrameWnd* frame, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!frame->IsPopupOpen()) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(20);
  }
  return true;
}

unsigned __stdcall SecondCall(void* param) {
  auto* outcome = static_cast<Outcome*>(param);
  // Without an open popup there is no second call to make: "second" stays unset (99).
  if (WaitUntilPopupOpen(outcome->frame, 30000)) outcome->second = outcome->frame->ShowFailurePopup();
  return 0;
}

void __cdecl ShowPopup(void* param) {
  auto* outcome = static_cast<Outcome*>(param);
  HANDLE second = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, SecondCall, outcome, 0, nullptr));
  outcome->result = outcome->frame->ShowFailurePopup();
  WaitForSingleObject(second, 5000);
  CloseHandle(second);
  outcome->ownerEnabled = IsWindowEnabled(outcome->frame->GetHWND()) != FALSE;
  PostMessageW(outcome->frame->GetHWND(), WM_QUIT, 0, 0);
}

}  // namespace

// The argument "en" shows it in English; otherwise in the layout's own Chinese.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  CPaintManagerUI::SetInstance(instance);
  CoInitialize(nullptr);
  Outcome outcome;
  Installation installation(RunValues{}, instance);
  const bool english = commandLine && std::strcmp(commandLine, "en") == 0;
  outcome.frame = new CInstallFrameWnd(installation, english ? L"en" : L"zh_cn");
  if (!outcome.frame->Create(nullptr, L"popup host", WS_MINIMIZEBOX, 0, 0, 0, 616, 397, nullptr)) return 1;
  _beginthread(ShowPopup, 0, &outcome);
  CPaintManagerUI::MessageLoop();
  std::printf("result=%u second=%u owner_enabled=%d\n", outcome.result, outcome.second,
              outcome.ownerEnabled ? 1 : 0);
  std::fflush(stdout);
  CoUninitialize();
  return 0;
}
