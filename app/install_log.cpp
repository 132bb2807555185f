/*
 * Keeps one log file for the whole process. OpenInstallLog settles the path and opens the file;
 * LogLine adds the time, converts the text to UTF-8 and appends it. An invalid handle means that
 * logging is off: before the opening, after a failed one, and after a failed write.
 */
#include "app/install_log.h"

#include <windows.h>

#include <cstdio>
#include <mutex>

namespace {

// Guards the handle and the path below; ReportUnwritable relies on its callers holding it.
std::mutex g_logLock;
HANDLE g_logFile = INVALID_HANDLE_VALUE;
std::wstring g_logPath;

// Once per run: after it the log stays closed.
void ReportUnwritable() {
  OutputDebugStringW((L"QUOR-RDS setup: the log \"" + g_logPath + L"\" cannot be written; going on without it\n").c_str());
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  // The first call only measures, as one UTF-16 unit can take up to three bytes. The length is
  // passed explicitly, so no closing null is counted.
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string bytes(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
  return bytes;
}

std::wstring ProgramBaseName() {
  wchar_t path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A length of MAX_PATH means the path was cut; the name is then left empty and becomes "setup".
  std::wstring name(path, length < MAX_PATH ? length : 0);
  // Without a separator npos + 1 is 0, and the whole name stays.
  name = name.substr(name.find_last_of(L"\\/") + 1);
  size_t dot = name.rfind(L'.');
  // Only the last extension goes: "setup.v2.exe" gives "setup.v2". A dot in front is kept.
  if (dot != std::wstring::npos && dot > 0) name.erase(dot);
  return name.empty() ? L"setup" : name;
}

// "<program>-YYYYMMDD-HHMMSS.log"
std::wstring LogFileName(const std::wstring& programName, int year, int month, int day, int hour,
                         int minute, int second) {
  wchar_t stamp[32] = {};
  swprintf(stamp, 32, L"-%04d%02d%02d-%02d%02d%02d.log", year, month, day, hour, minute, second);
  return programName + stamp;
}

std::wstring DefaultLogFile() {
  wchar_t temp[MAX_PATH + 1] = {};
  DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  // 0 is a failure, and more than MAX_PATH is the size that would have been needed. The empty
  // result makes OpenInstallLog report the log as unwritable.
  if (length == 0 || length > MAX_PATH) return {};
  SYSTEMTIME now;
  GetLocalTime(&now);
  return temp + LogFileName(ProgramBaseName(), now.wYear, now.wMonth, now.wDay, now.wHour,
                            now.wMinute, now.wSecond);
}

}  // namespace

void OpenInstallLog(const std::wstring& file) {
  std::lock_guard<std::mutex> lock(g_logLock);
  // While a log is open, a second call changes nothing.
  if (g_logFile != INVALID_HANDLE_VALUE) return;
  g_logPath = file.empty() ? DefaultLogFile() : file;
  if (!g_logPath.empty())
    g_logFile = CreateFileW(g_logPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (g_logFile == INVALID_HANDLE_VALUE) ReportUnwritable();
}

void LogLine(const std::wstring& text) {
  // Taken before the clock is read, so lines are written in the order of their readings.
  std::lock_guard<std::mutex> lock(g_logLock);
  if (g_logFile == INVALID_HANDLE_VALUE) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  char stamp[32] = {};
  std::snprintf(stamp, sizeof(stamp), "%04d-%02d-%02d %02d:%02d:%02d.%03d ", now.wYear, now.wMonth,
                now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
  const std::string line = stamp + Utf8(text) + "\r\n";
  DWORD written = 0;
  // Unbuffered: every line is on disk even if the process is ended from outside.
  if (!WriteFile(g_logFile, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ||
      written != line.size()) {
    // A partly written line counts as a failure too; the invalid handle then turns every later
    // call into a no-op.
    CloseHandle(g_logFile);
    g_logFile = INVALID_HANDLE_VALUE;
    ReportUnwritable();
  }
}
