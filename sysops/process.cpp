#include "sysops/process.h"

#include <windows.h>
#include <tlhelp32.h>

#include <vector>

#include "sysops/raii.h"

namespace {

constexpr DWORD kTaskkillTimeoutMs = 2000;

wchar_t LowerAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool EqualIgnoringAsciiCase(const wchar_t* a, const std::wstring& b) {
  size_t i = 0;
  for (; a[i] != L'\0' && i < b.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return a[i] == L'\0' && i == b.size();
}

// The taskkill of the system folder. Named in full so that Windows does not look in the
// installer's own folder first, where a planted taskkill.exe would run with its rights.
std::wstring SystemTaskkillPath() {
  wchar_t folder[MAX_PATH];
  const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return std::wstring(folder, n) + L"\\taskkill.exe";
}

// The first process with that image name, in snapshot order; 0 when there is none.
DWORD FindFirstProcess(const std::wstring& imageName) {
  UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  if (!Process32FirstW(snapshot.get(), &entry)) return 0;
  do {
    if (EqualIgnoringAsciiCase(entry.szExeFile, imageName)) return entry.th32ProcessID;
  } while (Process32NextW(snapshot.get(), &entry));
  return 0;
}

}  // namespace

bool KillProcessByName(const std::wstring& imageName) {
  const DWORD pid = FindFirstProcess(imageName);
  if (pid == 0) return false;
  UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
  if (!process) return false;
  if (RunHiddenAndWait(imageName, kTaskkillTimeoutMs)) return true;
  return TerminateProcess(process.get(), 0) != FALSE;
}

bool RunHiddenAndWait(const std::wstring& imageName, uint32_t timeoutMs) {
  const std::wstring application = SystemTaskkillPath();
  if (application.empty()) return false;
  const std::wstring text = L"taskkill /f /im \"" + imageName + L"\"";
  std::vector<wchar_t> commandLine(text.begin(), text.end());  // CreateProcessW may write to it
  commandLine.push_back(L'\0');

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &startup, &child)) {
    return false;
  }
  UniqueHandle childProcess(child.hProcess);
  UniqueHandle childThread(child.hThread);
  WaitForSingleObject(childProcess.get(), timeoutMs);
  DWORD exitCode = 0;
  if (!GetExitCodeProcess(childProcess.get(), &exitCode)) return false;
  return exitCode == 0;  // a child still running reports STILL_ACTIVE (259)
}
