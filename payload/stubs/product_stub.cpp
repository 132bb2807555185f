// Stand-in for the product's programs (quor_client.exe, quor_server.exe): records its start and
// then stays running, with one hidden window, until it is ended. A forced end (taskkill /f,
// TerminateProcess) needs nothing from it; a polite one (WM_CLOSE to its window, as plain taskkill
// sends, or WM_QUIT to its thread) ends it with exit code 0.
#include <windows.h>

#include "start_log.h"

namespace {

constexpr wchar_t kWindowClass[] = L"QuorStubProgram";

LRESULT CALLBACK StubWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// A top-level window that is never shown: unlike a message-only window it is found by the
// system's window enumeration, so a polite taskkill reaches it.
HWND CreateHiddenWindow(HINSTANCE instance) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = StubWindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kWindowClass;
  if (!RegisterClassW(&windowClass)) return nullptr;
  return CreateWindowExW(0, kWindowClass, L"QUOR-RDS stub", WS_OVERLAPPED, 0, 0, 0, 0, nullptr,
                         nullptr, instance, nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  quor_stub::AppendStartRecord();
  // Without a window (no display, say) the program still stays running: a message sent to its
  // thread (WM_QUIT) or a forced end still stops it.
  CreateHiddenWindow(instance);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
