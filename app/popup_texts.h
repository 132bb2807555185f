#pragma once
// The popup's messages, the one place that turns a reason into the popup's text. A message is a
// list of pieces: each fixed piece has its id in the popup's string table, which the language
// file fills, and the Chinese text of the layout's own language for when it has none; a piece
// without an id (a file name, a size, a version) is shown as it is.
#include <functional>
#include <string>
#include <vector>

#include "app/folder_rules.h"
#include "app/install_failure.h"

struct PopupText {
  std::wstring id;
  std::wstring chinese;
};

// Why the installation failed.
std::vector<PopupText> FailureMessage(const InstallFailure& failure);
// The folder the user chose cannot be installed into, with the reason.
std::vector<PopupText> FolderRefusedMessage(FolderProblem problem);
// A newer version than this installer's is installed, and stays as it is.
std::vector<PopupText> NewerInstalledMessage(const std::wstring& installedVersion);

// The message's text: each piece through `translate` (null: no translation, the Chinese text).
using PopupTranslator = std::function<const std::wstring*(const std::wstring& id)>;
std::wstring JoinPopupText(const std::vector<PopupText>& pieces, const PopupTranslator& translate);
