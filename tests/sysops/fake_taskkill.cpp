// A planted "taskkill.exe" beside the test programs. Windows looks in the program's own folder
// first when a child is started without an application name; if this ever runs, it leaves a
// mark and pretends success without ending anything.
#include <windows.h>

int main() {
  wchar_t marker[MAX_PATH];
  if (GetEnvironmentVariableW(L"QUOR_FAKE_TASKKILL_MARKER", marker, MAX_PATH)) {
    HANDLE f = CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  }
  return 0;
}
