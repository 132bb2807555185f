// Asks Windows about a running installer's windows, for the end-to-end tests:
//   probe region <class>    the window region's kind and box
//   probe enabled <class>   1 when the window is enabled
//   probe rect <class>      the window rectangle in screen coordinates
//   probe visible <class>   1 when the window is visible
//   probe close <class>     posts WM_CLOSE to the window, as another program would
//   probe close-when <class> <path>
//                           the same as soon as the path exists (waits at most a minute)
//   probe alt-f4-when <path>
//                           types Alt+F4 (to the foreground window) as soon as the path exists
//   probe link <file.lnk>   the shortcut's target path and description
//   probe texts <class>     the texts of the window's child controls, one line each (UTF-8;
//                           a line break inside a text becomes "\n")
//   probe hold <file> <release>
//                           holds the file open with no sharing at all (as a program that
//                           locks it) until the release path exists (at most two minutes);
//                           prints "held" once it holds it
//   probe deny-writes <key> makes the key below HKEY_LOCAL_MACHINE (32-bit view) when missing and
//                           gives it a security descriptor that lets everyone read it, nobody
//                           write it: a registry write that fails
//   probe hold-desktop      keeps a hidden window until it is ended: while a program of the prefix
//                           has a window, Wine's desktop process of the prefix stays (it ends a
//                           second after the last one), so no program starts into a desktop that
//                           is going away
//   probe run               runs the command line in $QUOR_COMMAND_LINE exactly as written (no
//                           quoting added), prints "exit=<code>" with its whole exit code (a Unix
//                           exit status keeps only the low 8 bits) and exits with it. The program
//                           runs in a job that ends it when the probe is ended.
// The answer goes to standard output; the exit code is 2 when no such window or link exists.
#include <windows.h>
#include <objbase.h>
#include <sddl.h>
#include <shlobj.h>

#include <cstdio>
#include <cwchar>

namespace {

int DescribeLink(const wchar_t* path) {
  if (FAILED(CoInitialize(nullptr))) return 3;
  IShellLinkW* link = nullptr;
  int rc = 2;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      if (SUCCEEDED(file->Load(path, STGM_READ))) {
        wchar_t target[MAX_PATH] = {}, description[MAX_PATH] = {};
        link->GetPath(target, MAX_PATH, nullptr, 0);
        link->GetDescription(description, MAX_PATH);
        char out[4 * MAX_PATH] = {};
        int n = WideCharToMultiByte(CP_UTF8, 0, target, -1, out, sizeof(out), nullptr, nullptr);
        std::printf("target=%s\n", n > 0 ? out : "");
        n = WideCharToMultiByte(CP_UTF8, 0, description, -1, out, sizeof(out), nullptr, nullptr);
        std::printf("description=%s\n", n > 0 ? out : "");
        rc = 0;
      }
      file->Release();
    }
    link->Release();
  }
  CoUninitialize();
  return rc;
}

int RunExactly() {
  wchar_t line[32768] = {};
  if (!GetEnvironmentVariableW(L"QUOR_COMMAND_LINE", line, 32768)) return 3;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  // Held until the probe ends, however it ends: then the program goes with it.
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  // Only the program itself: what it starts (the installed product) lives on.
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK;
  if (job) SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  if (!CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup, &process))
    return 3;
  if (job) AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 3;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::printf("exit=%lu\n", code);
  std::fflush(stdout);
  return static_cast<int>(code);
}

BOOL CALLBACK PrintChildText(HWND child, LPARAM) {
  wchar_t text[4096] = {};
  GetWindowTextW(child, text, 4096);
  char out[4 * 4096] = {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof(out), nullptr, nullptr);
  for (int i = 0; i < n && out[i]; ++i) {
    if (out[i] == '\n') std::fputs("\\n", stdout);
    else if (out[i] != '\r') std::fputc(out[i], stdout);
  }
  std::fputc('\n', stdout);
  return TRUE;
}

}  // namespace

// Returns within a few milliseconds of `path` appearing, for a request that must arrive while the
// installer is still writing there; false after a minute without it.
bool WaitUntilExists(const wchar_t* path) {
  const DWORD start = GetTickCount();
  while (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
    if (GetTickCount() - start > 60000) return false;
    Sleep(1);
  }
  return true;
}

int AltF4WhenExists(const wchar_t* path) {
  if (!WaitUntilExists(path)) return 2;
  INPUT keys[4] = {};
  const WORD codes[4] = {VK_MENU, VK_F4, VK_F4, VK_MENU};
  for (int i = 0; i < 4; ++i) {
    keys[i].type = INPUT_KEYBOARD;
    keys[i].ki.wVk = codes[i];
    keys[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
  }
  return SendInput(4, keys, sizeof(INPUT)) == 4 ? 0 : 3;
}

int HoldFile(const wchar_t* path, const wchar_t* release) {
  HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  std::printf("held\n");
  std::fflush(stdout);
  for (int i = 0; i < 1200 && GetFileAttributesW(release) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
  CloseHandle(file);
  return 0;
}

int HoldDesktop() {
  WNDCLASSW cls = {};
  cls.lpfnWndProc = DefWindowProcW;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.lpszClassName = L"QuorProbeDesktopHold";
  if (!RegisterClassW(&cls)) return 3;
  if (!CreateWindowExW(0, cls.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, cls.hInstance, nullptr))
    return 3;
  std::printf("held\n");
  std::fflush(stdout);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

int DenyWrites(const wchar_t* keyPath) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return 2;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  int rc = 3;
  if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KR;;;WD)", SDDL_REVISION_1, &descriptor,
                                                           nullptr)) {
    if (RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS) rc = 0;
    LocalFree(descriptor);
  }
  RegCloseKey(key);
  return rc;
}

int CloseWhenExists(const wchar_t* windowClass, const wchar_t* path) {
  if (!WaitUntilExists(path)) return 2;
  HWND window = FindWindowW(windowClass, nullptr);
  if (!window) return 2;
  PostMessageW(window, WM_CLOSE, 0, 0);
  return 0;
}

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && wcscmp(argv[1], L"run") == 0) return RunExactly();
  if (argc == 4 && wcscmp(argv[1], L"close-when") == 0) return CloseWhenExists(argv[2], argv[3]);
  if (argc == 3 && wcscmp(argv[1], L"alt-f4-when") == 0) return AltF4WhenExists(argv[2]);
  if (argc == 4 && wcscmp(argv[1], L"hold") == 0) return HoldFile(argv[2], argv[3]);
  if (argc == 2 && wcscmp(argv[1], L"hold-desktop") == 0) return HoldDesktop();
  if (argc == 3 && wcscmp(argv[1], L"deny-writes") == 0) return DenyWrites(argv[2]);
  if (argc < 3) return 3;
  if (wcscmp(argv[1], L"link") == 0) return DescribeLink(argv[2]);
  HWND window = FindWindowW(argv[2], nullptr);
  if (!window) return 2;
  const wchar_t* what = argv[1];
  if (wcscmp(what, L"region") == 0) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    int kind = GetWindowRgn(window, region);
    RECT box = {};
    GetRgnBox(region, &box);
    const char* names[] = {"ERROR", "NULLREGION", "SIMPLEREGION", "COMPLEXREGION"};
    std::printf("%s %ld %ld %ld %ld\n", kind >= 0 && kind <= 3 ? names[kind] : "?", box.left, box.top,
                box.right, box.bottom);
    DeleteObject(region);
  } else if (wcscmp(what, L"enabled") == 0) {
    std::printf("%d\n", IsWindowEnabled(window) ? 1 : 0);
  } else if (wcscmp(what, L"close") == 0) {
    PostMessageW(window, WM_CLOSE, 0, 0);
  } else if (wcscmp(what, L"visible") == 0) {
    std::printf("%d\n", IsWindowVisible(window) ? 1 : 0);
  } else if (wcscmp(what, L"texts") == 0) {
    EnumChildWindows(window, PrintChildText, 0);
  } else if (wcscmp(what, L"rect") == 0) {
    RECT r;
    GetWindowRect(window, &r);
    std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
  } else {
    return 3;
  }
  return 0;
}
