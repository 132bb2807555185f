/*
 * Builds the popup's messages as lists of pieces, each a text id with its Chinese wording, and
 * joins them into one string. Fixed wording carries an id that a translator can look up, while
 * values such as a size, a file or a version go in without one. The builders need no language; it
 * comes in only with the translator given to JoinPopupText.
 */
#include "app/popup_texts.h"

#include "quor_version.h"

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
    case FolderProblem::kDevicePath: return {L"reason.folder.device", L"不支持以 \\\\?\\ 或 \\\\.\\ 开头的路径。"};
  }
  return {L"reason.folder.empty", L"没有填写安装目录。"};
}

// The empty id keeps JoinPopupText from looking the value up, so it appears unchanged in every
// language.
PopupText AsIs(const std::wstring& text) { return {L"", text}; }

}  // namespace

std::vector<PopupText> FailureMessage(const InstallFailure& failure) {
  switch (failure.kind) {
    // Shares the general copy error after the switch, which also serves a kind that no case names.
    case FailureKind::kFilesNotPlaced: break;
    case FailureKind::kInstallerDamaged: return {{L"msg.damaged", L"安装程序已损坏，请重新下载。"}};
    case FailureKind::kNoSpace:
      // The spaces around the value belong to the fixed pieces, because joining adds no separator.
      return {{L"msg.no.space", L"安装失败，磁盘空间不足，需要 "}, AsIs(SizeText(failure.bytesNeeded)),
              {L"msg.no.space.end", L" 可用空间。"}};
    case FailureKind::kFileInUse:
      return {{L"msg.in.use", L"安装失败，文件 "}, AsIs(failure.file),
              {L"msg.in.use.end", L" 正被其他程序使用，请关闭后重试。"}};
    case FailureKind::kFolderUnusable: return FolderRefusedMessage(failure.folderProblem);
    case FailureKind::kNotRegistered: return {{L"msg.not.registered", L"安装失败，无法写入系统登记信息。"}};
    case FailureKind::kNoShortcuts:
      return {{L"msg.no.shortcut", L"安装失败，无法在 "}, AsIs(failure.file), {L"msg.no.shortcut.end", L" 中创建快捷方式。"}};
  }
  return {{L"msg.copy.failed", L"安装失败，拷贝文件错误!"}};
}

std::vector<PopupText> FolderRefusedMessage(FolderProblem problem) {
  return {{L"msg.folder.refused", L"无法使用该安装目录："}, FolderProblemReason(problem)};
}

std::vector<PopupText> NewerInstalledMessage(const std::wstring& installedVersion) {
  return {{L"msg.newer", L"已安装较新的版本 "}, AsIs(installedVersion), {L"msg.newer.ours", L"，本安装程序（"},
          AsIs(QUOR_VERSION_TEXT), {L"msg.newer.end", L"）不会更改它。"}};
}

std::wstring JoinPopupText(const std::vector<PopupText>& pieces, const PopupTranslator& translate) {
  std::wstring text;
  for (const PopupText& piece : pieces) {
    // Falls back to the Chinese wording piece by piece: without an id, without a translator, or
    // when the lookup returns null. If only msg.no.space is translated, the kNoSpace message has a
    // translated start, the size as it is, and a Chinese end.
    const std::wstring* translated = piece.id.empty() || !translate ? nullptr : translate(piece.id);
    text += translated ? *translated : piece.chinese;
  }
  return text;
}
