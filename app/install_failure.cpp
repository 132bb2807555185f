#include "app/install_failure.h"

#include <cstdio>

namespace {

const wchar_t* FolderProblemMessage(FolderProblem problem) {
  switch (problem) {
    case FolderProblem::kNone: return L"";
    case FolderProblem::kEmpty: return L"没有填写目录";
    case FolderProblem::kRelative: return L"不是完整的路径";
    case FolderProblem::kDriveRoot: return L"不能直接安装到驱动器或共享的根目录";
    case FolderProblem::kTooLong: return L"路径太长";
    case FolderProblem::kNoDrive: return L"驱动器不存在";
    case FolderProblem::kDevicePath: return L"不支持以 \\\\?\\ 或 \\\\.\\ 开头的路径";
  }
  return L"";
}

}  // namespace

std::wstring SizeText(unsigned long long bytes) {
  wchar_t text[32] = {};
  const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
  if (mb >= 1024.0) swprintf(text, 32, L"%.2f GB", mb / 1024.0);
  else swprintf(text, 32, L"%.1f MB", mb < 0.1 ? 0.1 : mb);
  return text;
}

std::wstring FailureMessage(const InstallFailure& failure) {
  switch (failure.kind) {
    case FailureKind::kFilesNotPlaced: return L"安装失败，拷贝文件错误!";
    case FailureKind::kInstallerDamaged: return L"安装程序已损坏，请重新下载。";
    case FailureKind::kNoSpace: return L"安装失败，磁盘空间不足，需要 " + SizeText(failure.bytesNeeded) + L" 可用空间。";
    case FailureKind::kFileInUse: return L"安装失败，文件 " + failure.file + L" 正被其他程序使用，请关闭后重试。";
    case FailureKind::kFolderUnusable:
      return std::wstring(L"安装失败，无法使用安装目录：") + FolderProblemMessage(failure.folderProblem) + L"。";
    case FailureKind::kNotRegistered: return L"安装失败，无法写入系统登记信息。";
  }
  return L"安装失败，拷贝文件错误!";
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
