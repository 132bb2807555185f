// Reads a running installer's windows the way a screen reader does (MSAA, from another process),
// for the end-to-end tests:
//   a11y_probe tree <class>                      the accessible tree of the window's client area,
//                                                one element a line
//   a11y_probe tree-when <class> <other class>   the same, as soon as a window of the other class
//                                                is shown (looked for every few milliseconds, at
//                                                most a minute): what a window showed while one
//                                                open only for moments was there
//   a11y_probe focus <class>                     the element that has the focus
//   a11y_probe do <class> <name>                 accDoDefaultAction on the first element so named
//   a11y_probe watch <class> <seconds> <ready> [<n>]
//                                                the focus, state, name and value events of the
//                                                window's process for that long, until the
//                                                window is gone, or until <n> controls got the
//                                                focus; <ready> is written once the hook is in
//                                                place
// An element line: depth, role number, state (hex), name, value, left top width height, default
// action, separated by tabs, in UTF-8. The exit code is 2 when the window does not exist or
// answers nothing, 3 for other failures.
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

// Tabs and line breaks would break the line format.
std::string Field(std::wstring text) {
  for (wchar_t& c : text) {
    if (c == L'\t' || c == L'\r' || c == L'\n') c = L' ';
  }
  return Utf8(text);
}

VARIANT Self(long id = CHILDID_SELF) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

std::wstring TakeBstr(HRESULT hr, BSTR b) {
  std::wstring out = SUCCEEDED(hr) && b ? std::wstring(b, SysStringLen(b)) : std::wstring();
  if (b) SysFreeString(b);
  return out;
}

struct Element {
  IAccessible* acc;  // not owned here
  long child;

  std::wstring Name() const {
    BSTR b = nullptr;
    const HRESULT hr = acc->get_accName(Self(child), &b);
    return TakeBstr(hr, b);
  }
  std::wstring Value() const {
    BSTR b = nullptr;
    const HRESULT hr = acc->get_accValue(Self(child), &b);
    return TakeBstr(hr, b);
  }
  std::wstring DefaultAction() const {
    BSTR b = nullptr;
    const HRESULT hr = acc->get_accDefaultAction(Self(child), &b);
    return TakeBstr(hr, b);
  }
  long Role() const {
    VARIANT v;
    VariantInit(&v);
    long role = 0;
    if (SUCCEEDED(acc->get_accRole(Self(child), &v)) && v.vt == VT_I4) role = v.lVal;
    VariantClear(&v);
    return role;
  }
  long State() const {
    VARIANT v;
    VariantInit(&v);
    long state = 0;
    if (SUCCEEDED(acc->get_accState(Self(child), &v)) && v.vt == VT_I4) state = v.lVal;
    VariantClear(&v);
    return state;
  }
  std::string Line(int depth) const {
    long x = 0, y = 0, w = 0, h = 0;
    acc->accLocation(&x, &y, &w, &h, Self(child));
    char place[64];
    std::snprintf(place, sizeof(place), "%ld %ld %ld %ld", x, y, w, h);
    char head[64];
    std::snprintf(head, sizeof(head), "%d\t%ld\t%lx\t", depth, Role(), static_cast<unsigned long>(State()));
    return std::string(head) + Field(Name()) + "\t" + Field(Value()) + "\t" + place + "\t" + Field(DefaultAction());
  }
};

IAccessible* ClientOf(const wchar_t* windowClass) {
  HWND window = FindWindowW(windowClass, nullptr);
  if (!window) return nullptr;
  IAccessible* acc = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                        reinterpret_cast<void**>(&acc)))) {
    return nullptr;
  }
  return acc;
}

// Calls `visit` for the element and every element below it, depth first; stops when it says so.
template <typename Visit>
bool Walk(IAccessible* acc, long child, int depth, Visit& visit) {
  if (!visit(Element{acc, child}, depth)) return false;
  if (child != CHILDID_SELF) return true;
  long count = 0;
  if (FAILED(acc->get_accChildCount(&count)) || count <= 0 || count > 500) return true;
  std::vector<VARIANT> children(static_cast<size_t>(count));
  long got = 0;
  if (FAILED(AccessibleChildren(acc, 0, count, children.data(), &got))) return true;
  bool go = true;
  for (long i = 0; i < got; ++i) {
    VARIANT& v = children[i];
    if (go && v.vt == VT_DISPATCH && v.pdispVal) {
      IAccessible* sub = nullptr;
      if (SUCCEEDED(v.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&sub)))) {
        go = Walk(sub, CHILDID_SELF, depth + 1, visit);
        sub->Release();
      }
    } else if (go && v.vt == VT_I4) {
      go = Walk(acc, v.lVal, depth + 1, visit);
    }
    VariantClear(&v);
  }
  return go;
}

int Tree(const wchar_t* windowClass) {
  IAccessible* root = ClientOf(windowClass);
  if (!root) return 2;
  auto print = [](const Element& e, int depth) {
    std::printf("%s\n", e.Line(depth).c_str());
    return true;
  };
  Walk(root, CHILDID_SELF, 0, print);
  root->Release();
  return 0;
}

int TreeWhen(const wchar_t* windowClass, const wchar_t* awaited) {
  const DWORD start = GetTickCount();
  // Shown: its content is in place by then.
  for (HWND window = nullptr; !window || !IsWindowVisible(window); window = FindWindowW(awaited, nullptr)) {
    if (GetTickCount() - start > 60000) return 2;
    Sleep(5);
  }
  return Tree(windowClass);
}

int Focus(const wchar_t* windowClass) {
  IAccessible* root = ClientOf(windowClass);
  if (!root) return 2;
  VARIANT v;
  VariantInit(&v);
  int rc = 3;
  if (SUCCEEDED(root->get_accFocus(&v))) {
    if (v.vt == VT_DISPATCH && v.pdispVal) {
      IAccessible* focused = nullptr;
      if (SUCCEEDED(v.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&focused)))) {
        std::printf("%s\n", Element{focused, CHILDID_SELF}.Line(0).c_str());
        focused->Release();
        rc = 0;
      }
    } else if (v.vt == VT_I4) {
      std::printf("%s\n", Element{root, v.lVal}.Line(0).c_str());
      rc = 0;
    } else {
      std::printf("none\n");
      rc = 0;
    }
  }
  VariantClear(&v);
  root->Release();
  return rc;
}

int DoDefault(const wchar_t* windowClass, const wchar_t* name) {
  IAccessible* root = ClientOf(windowClass);
  if (!root) return 2;
  HRESULT result = E_FAIL;
  bool found = false;
  auto act = [&](const Element& e, int) {
    if (e.Name() != name) return true;
    found = true;
    result = e.acc->accDoDefaultAction(Self(e.child));
    return false;
  };
  Walk(root, CHILDID_SELF, 0, act);
  root->Release();
  std::printf("%s 0x%08lx\n", found ? "found" : "missing", static_cast<unsigned long>(result));
  return found && SUCCEEDED(result) ? 0 : 3;
}

struct WinEvent {
  DWORD event;
  HWND hwnd;
  LONG object, child;
};
std::vector<WinEvent> g_pending;
int g_controlFocusEvents = 0;

// Only noted here: reading the element is a call into the installer, during which COM delivers
// the next events, which would then be printed before this one.
void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
  if (object != OBJID_CLIENT) return;
  g_pending.push_back({event, hwnd, object, child});
  if (event == EVENT_OBJECT_FOCUS && child != CHILDID_SELF) ++g_controlFocusEvents;
}

void PrintEvent(const WinEvent& e) {
  const char* kind = e.event == EVENT_OBJECT_FOCUS         ? "focus"
                     : e.event == EVENT_OBJECT_STATECHANGE ? "state"
                     : e.event == EVENT_OBJECT_NAMECHANGE  ? "name"
                     : e.event == EVENT_OBJECT_VALUECHANGE ? "value"
                                                           : nullptr;
  if (!kind) return;
  IAccessible* acc = nullptr;
  VARIANT v;
  VariantInit(&v);
  if (FAILED(AccessibleObjectFromEvent(e.hwnd, e.object, e.child, &acc, &v)) || !acc) {
    std::printf("%s\t?\n", kind);
  } else {
    std::printf("%s\t%s\n", kind, Element{acc, v.vt == VT_I4 ? v.lVal : CHILDID_SELF}.Line(0).c_str());
    acc->Release();
  }
  VariantClear(&v);
  std::fflush(stdout);
}

// In the order they came; printing one may bring more.
void PrintPending() {
  while (!g_pending.empty()) {
    const WinEvent e = g_pending.front();
    g_pending.erase(g_pending.begin());
    PrintEvent(e);
  }
}

int Watch(const wchar_t* windowClass, double seconds, const wchar_t* readyFile, int focusEvents) {
  HWND window = FindWindowW(windowClass, nullptr);
  if (!window) return 2;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr, OnEvent, process, 0,
                                       WINEVENT_OUTOFCONTEXT);
  if (!hook) return 3;
  HANDLE ready = CreateFileW(readyFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  MSG msg;
  auto watching = [&] {
    return GetTickCount64() < end && IsWindow(window) && (focusEvents <= 0 || g_controlFocusEvents < focusEvents);
  };
  while (watching()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    PrintPending();
  }
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);  // the last ones
  PrintPending();
  UnhookWinEvent(hook);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 3;
  if (FAILED(CoInitialize(nullptr))) return 3;
  const std::wstring what = argv[1];
  int rc = 3;
  if (what == L"tree") {
    rc = Tree(argv[2]);
  } else if (what == L"tree-when" && argc >= 4) {
    rc = TreeWhen(argv[2], argv[3]);
  } else if (what == L"focus") {
    rc = Focus(argv[2]);
  } else if (what == L"do" && argc >= 4) {
    rc = DoDefault(argv[2], argv[3]);
  } else if (what == L"watch" && argc >= 5) {
    rc = Watch(argv[2], _wtof(argv[3]), argv[4], argc >= 6 ? _wtoi(argv[5]) : 0);
  }
  std::fflush(stdout);
  CoUninitialize();
  return rc;
}
