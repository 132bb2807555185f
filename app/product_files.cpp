#include "app/product_files.h"

#include <algorithm>

#include "app/install_log.h"
#include "base/decimal.h"
#include "sysops/dir_tree.h"
#include "sysops/payload.h"

bool ExtractProductFiles(const std::wstring& folder, HMODULE payloadModule, ZipResult* firstFailure,
                         const std::function<void()>& whenRunning) {
  LogLine(L"extracting the payload into " + folder);
  // The extraction makes only the folder's last level.
  CreateDirectoryPath(folder);
  ExtractReport report;
  const bool listed = ExtractPayload(folder, payloadModule, &report, whenRunning);
  if (firstFailure) *firstFailure = listed ? report.firstFailure : kZipBadArchive;
  if (!listed) {
    LogLine(L"the payload could not be read, or the folder was refused");
    return false;
  }
  LogLine(L"entries: " + DecimalText(report.entriesTried) + L" tried, " +
          DecimalText(report.entriesFailed) + L" failed");
  if (!report.complete())
    LogLine(L"failed entry: " + report.firstFailedName + L" (" + ZipResultText(report.firstFailure) +
            L")" + (report.entriesFailed > 1 ? L", the first of " + DecimalText(report.entriesFailed) : L""));
  return report.complete();
}

bool ListPayloadFiles(HMODULE payloadModule, std::vector<PayloadFile>& files) {
  files.clear();
  const PayloadArchive payload(payloadModule);
  if (!payload.get()) return false;
  ArchiveEntry count;
  if (GetArchiveEntry(payload.get(), -1, &count) != kZipOk) return false;
  for (int32_t i = 0; i < count.index; ++i) {
    ArchiveEntry entry;
    if (GetArchiveEntry(payload.get(), i, &entry) != kZipOk) return false;
    if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) || entry.name.empty()) continue;
    // Below the folder as Windows paths are written, whichever separator the archive used.
    std::replace(entry.name.begin(), entry.name.end(), L'/', L'\\');
    files.push_back({entry.name, entry.uncompressedSize});
  }
  return true;
}

unsigned long long SpaceTaken(const std::vector<PayloadFile>& files) {
  constexpr unsigned long long kCluster = 4096;
  unsigned long long total = 0;
  for (const PayloadFile& file : files) total += (file.size + kCluster - 1) / kCluster * kCluster;
  return total;
}

unsigned long long FreeSpaceFor(const std::wstring& folder) {
  for (std::wstring at = folder;;) {
    ULARGE_INTEGER available{};
    if (GetDiskFreeSpaceExW(at.c_str(), &available, nullptr, nullptr)) return available.QuadPart;
    const size_t separator = at.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return ~0ull;
    const std::wstring parent = at.substr(0, separator == 2 ? 3 : separator);  // a drive root keeps its separator
    if (parent.empty() || parent == at) return ~0ull;
    at = parent;
  }
}
