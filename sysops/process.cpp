#include "sysops/process.h"

#include <windows.h>
#include <tlhelp32.h>

#include <vector>

#include "base/ascii.h"
#include "base/path.h"
#include "base/win32/system_library.h"
#include "base/win32/unique_handle.h"

namespace {

constexpr DWORD kTaskkillTimeoutMs = 2000;
// How long a stopped process may take to end and let go of its files.
constexpr DWORD kEndTimeoutMs = 3000;

// The taskkill of the system folder. Named in full so that Windows does not look in the
// installer's own folder first, where a planted taskkill.exe would run with its rights.
std::wstring SystemTaskkillPath() {
  const std::wstring folder = SystemFolder();
  return folder.empty() ? std::wstring() : JoinPath(folder, L"taskkill.exe");
}

// The processes with that image name, in snapshot order.
std::vector<DWORD> FindProcesses(const std::wstring& imageName) {
  std::vector<DWORD> ids;
  UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return ids;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    if (EqualIgnoringAsciiCase<wchar_t>(entry.szExeFile, imageName)) ids.push_back(entry.th32ProcessID);
  }
  return ids;
}

// Whether every process has ended within `timeoutMs` in all. One that could not be opened for
// waiting (ended already, or not ours to wait for) is passed over.
bool WaitAllEnded(const std::vector<UniqueHandle>& processes, DWORD timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (const UniqueHandle& process : processes) {
    if (!process) continue;
    const ULONGLONG now = GetTickCount64();
    const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
    if (WaitForSingleObject(process.get(), left) != WAIT_OBJECT_0) return false;
  }
  return true;
}

}  // namespace

bool KillProcessByName(const std::wstring& imageName) {
  const std::vector<DWORD> ids = FindProcesses(imageName);
  if (ids.empty()) return false;
  // Opened before taskkill runs, so that no id freed meanwhile can name another process. The
  // caller replaces the program's files next: every copy must have ended, not only been told to.
  std::vector<UniqueHandle> processes;
  processes.emplace_back(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, ids.front()));
  if (!processes.front()) return false;
  for (size_t i = 1; i < ids.size(); ++i) processes.emplace_back(OpenProcess(SYNCHRONIZE, FALSE, ids[i]));
  if (RunHiddenAndWait(imageName, kTaskkillTimeoutMs) && WaitAllEnded(processes, kEndTimeoutMs)) return true;
  // taskkill failed, or reported success while the first copy still runs: end that one directly.
  const HANDLE first = processes.front().get();
  if (WaitForSingleObject(first, 0) != WAIT_OBJECT_0 && !TerminateProcess(first, 0)) return false;
  return WaitForSingleObject(first, kEndTimeoutMs) == WAIT_OBJECT_0;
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
