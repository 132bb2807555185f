#include "app/install_failure.h"

#include <algorithm>

#include "base/decimal.h"

std::wstring SizeText(unsigned long long bytes) {
  // In whole hundredths of a GB or tenths of a MB, rounded, so that no floating-point formatting
  // is linked for one number.
  constexpr unsigned long long kMB = 1024ull * 1024, kGB = kMB * 1024;
  if (bytes >= kGB) {
    const unsigned long long hundredths = (bytes * 100 + kGB / 2) / kGB;
    return DecimalText(hundredths / 100) + L"." + DecimalText(hundredths % 100, 2) + L" GB";
  }
  const unsigned long long tenths = std::max(1ull, (bytes * 10 + kMB / 2) / kMB);
  return DecimalText(tenths / 10) + L"." + DecimalText(tenths % 10) + L" MB";
}

std::wstring FailureLogText(const InstallFailure& failure) {
  switch (failure.kind) {
    case FailureKind::kFilesNotPlaced: return L"the product's files could not be put in place";
    case FailureKind::kInstallerDamaged: return L"the installer is damaged";
    case FailureKind::kNoSpace:
      return L"not enough free space: " + DecimalText(failure.bytesNeeded) + L" bytes needed";
    case FailureKind::kFileInUse: return L"a file is in use by another program: " + failure.file;
    case FailureKind::kFolderUnusable:
      return std::wstring(L"the folder cannot be used: ") + FolderProblemText(failure.folderProblem);
    case FailureKind::kNotRegistered: return L"the product could not be registered";
    case FailureKind::kNoShortcuts: return L"the shortcuts could not be made in " + failure.file;
  }
  return L"?";
}
