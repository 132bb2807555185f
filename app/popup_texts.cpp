#include "app/popup_texts.h"

namespace {

PopupText FolderProblemReason(FolderProblem problem) {
  switch (problem) {
    case FolderProblem::kNone:
    case FolderProblem::kEmpty: return {L"reason.folder.empty", L"没有填写安装目录。"};
    case FolderProblem::kRelative: return {L"reason.folder.relative", L"这不是完整的路径。"};
    case FolderProblem::kDriveRoot: return {L"reason.folder.root", L"不能直接安装到磁盘或共享的根目录。"};
    case FolderProblem::kTooLong: return {L"reason.folder.long", L"路径太长。"};
    case FolderProblem::kNoDrive: return {L"reason.folder.nodrive", L"该磁盘不存在。"};
    case FolderProblem::kBelowFile: return {L"reason.folder.file", L"路径中有一部分是文件。"};
    case FolderProblem::kNotWritable: return {L"reason.folder.readonly", L"没有写入该位置的权限。"};
  }
  return {L"reason.folder.empty", L"没有填写安装目录。"};
}

}  // namespace

std::vector<PopupText> CopyFailedMessage() { return {{L"msg.copy.failed", L"安装失败，拷贝文件错误!"}}; }

std::vector<PopupText> FolderRefusedMessage(FolderProblem problem) {
  return {{L"msg.folder.refused", L"无法使用该安装目录："}, FolderProblemReason(problem)};
}
