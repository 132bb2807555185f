#include "start_log.h"

#include <windows.h>

#include "base/utf8.h"
#include "base/win32/unique_handle.h"

namespace quor_stub {
namespace {

// Long enough for any path Windows hands out, including the "\\?\" forms: a stand-in records
// where it was started from, however long, and is not held to the installer's path limit.
constexpr DWORD kPathBufferUnits = 32768;

std::wstring OwnModulePath() {
  std::wstring path(kPathBufferUnits, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, path.data(), kPathBufferUnits);
  if (length == 0 || length >= kPathBufferUnits) return {};
  path.resize(length);
  return path;
}

std::wstring CurrentFolder() {
  std::wstring folder(kPathBufferUnits, L'\0');
  DWORD length = GetCurrentDirectoryW(kPathBufferUnits, folder.data());
  if (length == 0 || length >= kPathBufferUnits) return {};
  folder.resize(length);
  return folder;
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
  std::string bytes = WideToUtf8(line);

  // Append-only access makes each write land at the end even when two copies start at once.
  UniqueHandle log(CreateFileW((module + L".log").c_str(), FILE_APPEND_DATA,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!log.valid()) return;
  DWORD written = 0;
  WriteFile(log.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace quor_stub
