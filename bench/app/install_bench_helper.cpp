// The silent-installation benchmark's helper inside the Wine prefix:
//   install_bench_helper hold    keeps a hidden window, so that Wine's desktop process stays up
//                                between the measured runs (until the prefix is ended)
//   install_bench_helper reset   ends the installed programs and deletes the registry entries an
//                                installation leaves, so that the next run installs afresh
//   install_bench_helper stop    only ends the installed programs: the next run updates
#include <windows.h>
#include <tlhelp32.h>

#include <cstring>
#include <cwchar>
#include <string>

namespace {

int Hold(HINSTANCE instance) {
  WNDCLASSW cls = {};
  cls.lpfnWndProc = DefWindowProcW;
  cls.hInstance = instance;
  cls.lpszClassName = L"InstallBenchHold";
  RegisterClassW(&cls);
  CreateWindowExW(0, cls.lpszClassName, L"hold", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

void EndProcessesNamed(const wchar_t* name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry)) {
    if (_wcsicmp(entry.szExeFile, name) != 0) continue;
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
    if (!process) continue;
    TerminateProcess(process, 0);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
  }
  CloseHandle(snapshot);
}

constexpr const wchar_t* kPrograms[] = {L"quor_server.exe", L"quor_client.exe"};

int Stop() {
  for (const wchar_t* program : kPrograms) EndProcessesNamed(program);
  return 0;
}

int Reset() {
  for (const wchar_t* program : kPrograms) {
    EndProcessesNamed(program);
    const std::wstring key = std::wstring(L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + program;
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
  }
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\澜岫穿透");
  return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  if (std::strcmp(commandLine, "hold") == 0) return Hold(instance);
  if (std::strcmp(commandLine, "reset") == 0) return Reset();
  if (std::strcmp(commandLine, "stop") == 0) return Stop();
  return 2;
}
