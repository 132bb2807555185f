#include "start_log.h"

#include <windows.h>

namespace quor_stub {
namespace {

// Long enough for any path Windows hands out, including the "\\?\" forms.
constexpr DWORD kMaxPathUnits = 32768;

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (valid()) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

std::wstring OwnModulePath() {
  std::wstring path(kMaxPathUnits, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, path.data(), kMaxPathUnits);
  if (length == 0 || length >= kMaxPathUnits) return {};
  path.resize(length);
  return path;
}

std::wstring CurrentFolder() {
  std::wstring folder(kMaxPathUnits, L'\0');
  DWORD length = GetCurrentDirectoryW(kMaxPathUnits, folder.data());
  if (length == 0 || length >= kMaxPathUnits) return {};
  folder.resize(length);
  return folder;
}

std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                 0, nullptr, nullptr);
  std::string utf8(size > 0 ? size : 0, '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                        nullptr, nullptr);
  }
  return utf8;
}

}  // namespace

std::wstring ArgumentsOfCommandLine(const wchar_t* commandLine) {
  if (!commandLine) return {};
  // The program name ends at its closing quotation mark when it starts with one, else at the
  // first blank or tab: the rule the C runtime uses for argv[0].
  const wchar_t* p = commandLine;
  if (*p == L'"') {
    ++p;
    while (*p && *p != L'"') ++p;
    if (*p == L'"') ++p;
  } else {
    while (*p && *p != L' ' && *p != L'\t') ++p;
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}

void AppendStartRecord() {
  std::wstring module = OwnModulePath();
  if (module.empty()) return;
  std::wstring line = L"args=" + ArgumentsOfCommandLine(GetCommandLineW()) +
                      L" cwd=" + CurrentFolder() + L"\r\n";
  std::string bytes = ToUtf8(line);

  // Append-only access makes each write land at the end even when two copies start at once.
  FileHandle log(CreateFileW((module + L".log").c_str(), FILE_APPEND_DATA,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!log.valid()) return;
  DWORD written = 0;
  WriteFile(log.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace quor_stub
