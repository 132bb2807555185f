#pragma once
// The failure popup's messages. Each piece has its id in the popup's string table, which the
// language file fills, and the Chinese text of the layout's own language for when it has none.
#include <vector>

#include "app/folder_rules.h"

struct PopupText {
  const wchar_t* id;
  const wchar_t* chinese;
};

// The product's files could not be put in place.
std::vector<PopupText> CopyFailedMessage();
// The folder the user chose cannot be installed into, with the reason.
std::vector<PopupText> FolderRefusedMessage(FolderProblem problem);
