// Test double of the system's wdc.dll: records the call it gets in the file named by
// QUOR_WDC_LOG and returns 0 (started) when QUOR_WDC_RESULT is "0", a failure otherwise.
#include <windows.h>

#include <string>

namespace {

// An unset variable and an empty one both come back as an empty string, because
// GetEnvironmentVariableW returns 0 for each.
std::wstring Environment(const wchar_t* name) {
  wchar_t value[MAX_PATH] = {};
  return GetEnvironmentVariableW(name, value, MAX_PATH) ? value : L"";
}

void Append(const std::wstring& path, const std::wstring& line) {
  // The first call only measures the UTF-8 length, the second fills the buffer. The explicit
  // length keeps a terminator out of the log.
  const int n = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), bytes.data(), n, nullptr, nullptr);
  // OPEN_ALWAYS with FILE_APPEND_DATA creates the log on the first call and adds later calls
  // behind it.
  HANDLE f = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI WdcRunTaskAsInteractiveUser(LPCWSTR commandLine, LPCWSTR folder,
                                                                            DWORD reserved) {
  const std::wstring log = Environment(L"QUOR_WDC_LOG");
  if (!log.empty()) {
    // Null pointers are logged as <null>, so a test can tell them from empty strings.
    Append(log, L"cmd=" + std::wstring(commandLine ? commandLine : L"<null>") + L"|cwd=" +
                    std::wstring(folder ? folder : L"<null>") + L"|n=" + std::to_wstring(reserved) + L"\n");
  }
  // Unset counts as failure, so a test must ask for success.
  return Environment(L"QUOR_WDC_RESULT") == L"0" ? S_OK : E_FAIL;
}
