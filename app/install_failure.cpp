#include "app/install_failure.h"

#include <cstdio>

std::wstring SizeText(unsigned long long bytes) {
  wchar_t text[32] = {};
  const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
  if (mb >= 1024.0) swprintf(text, 32, L"%.2f GB", mb / 1024.0);
  else swprintf(text, 32, L"%.1f MB", mb < 0.1 ? 0.1 : mb);
  return text;
}

std::wstring FailureLogText(const InstallFailure& failure) {
  switch (failure.kind) {
    case FailureKind::kFilesNotPlaced: return L"the product's files could not be put in place";
    case FailureKind::kInstallerDamaged: return L"the installer is damaged";
    case FailureKind::kNoSpace:
      return L"not enough free space: " + std::to_wstring(failure.bytesNeeded) + L" bytes needed";
    case FailureKind::kFileInUse: return L"a file is in use by another program: " + failure.file;
    case FailureKind::kFolderUnusable:
      return std::wstring(L"the folder cannot be used: ") + FolderProblemText(failure.folderProblem);
    case FailureKind::kNotRegistered: return L"the product could not be registered";
  }
  return L"?";
}
