// Asks Windows about a running installer's windows, for the end-to-end tests:
//   probe region <class>    the window region's kind and box
//   probe enabled <class>   1 when the window is enabled
//   probe rect <class>      the window rectangle in screen coordinates
//   probe visible <class>   1 when the window is visible
//   probe link <file.lnk>   the shortcut's target path and description
//   probe texts <class>     the texts of the window's child controls, one line each (UTF-8;
//                           a line break inside a text becomes "\n")
// The answer goes to standard output; the exit code is 2 when no such window or link exists.
#include <windows.h>
#include <objbase.h>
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

int wmain(int argc, wchar_t** argv) {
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
