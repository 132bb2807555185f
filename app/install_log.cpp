#include "app/install_log.h"

#include <windows.h>

#include <mutex>

#include "base/decimal.h"
#include "base/utf8.h"
#include "base/win32/unique_handle.h"

namespace {

std::mutex g_logLock;
UniqueHandle g_logFile;
std::wstring g_logPath;

// Once per run: after it the log stays closed.
void ReportUnwritable() {
  OutputDebugStringW((L"QUOR-RDS setup: the log \"" + g_logPath + L"\" cannot be written; going on without it\n").c_str());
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
  return programName + L"-" + DecimalText(year, 4) + DecimalText(month, 2) + DecimalText(day, 2) + L"-" +
         DecimalText(hour, 2) + DecimalText(minute, 2) + DecimalText(second, 2) + L".log";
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
  if (g_logFile) return;
  g_logPath = file.empty() ? DefaultLogFile() : file;
  if (!g_logPath.empty())
    g_logFile.reset(CreateFileW(g_logPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!g_logFile) ReportUnwritable();
}

void LogLine(const std::wstring& text) {
  std::lock_guard<std::mutex> lock(g_logLock);
  if (!g_logFile) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  // "YYYY-MM-DD HH:MM:SS.mmm "
  const std::string stamp = DecimalText<char>(now.wYear, 4) + '-' + DecimalText<char>(now.wMonth, 2) + '-' +
                            DecimalText<char>(now.wDay, 2) + ' ' + DecimalText<char>(now.wHour, 2) + ':' +
                            DecimalText<char>(now.wMinute, 2) + ':' + DecimalText<char>(now.wSecond, 2) + '.' +
                            DecimalText<char>(now.wMilliseconds, 3) + ' ';
  const std::string line = stamp + WideToUtf8(text) + "\r\n";
  DWORD written = 0;
  // Unbuffered: every line is on disk even if the process is ended from outside.
  if (!WriteFile(g_logFile.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ||
      written != line.size()) {
    g_logFile.reset();
    ReportUnwritable();
  }
}
