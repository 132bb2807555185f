#include "app/product_files.h"

#include "app/install_log.h"
#include "base/decimal.h"
#include "sysops/dir_tree.h"
#include "sysops/payload.h"

bool ExtractProductFiles(const std::wstring& folder, HMODULE payloadModule) {
  LogLine(L"extracting the payload into " + folder);
  // The extraction makes only the folder's last level.
  CreateDirectoryPath(folder);
  ExtractReport report;
  const bool listed = ExtractPayload(folder, payloadModule, &report);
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
