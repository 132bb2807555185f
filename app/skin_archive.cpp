#include "app/skin_archive.h"

#include "kit/win32/paint_manager_ui.h"

namespace {

constexpr int kSkinResourceId = 105;

}  // namespace

bool LoadSkinArchive(HMODULE module) {
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(kSkinResourceId), L"ZIPRES");
  if (!info) return false;
  HGLOBAL loaded = LoadResource(module, info);
  const DWORD size = SizeofResource(module, info);
  const auto* bytes = static_cast<const unsigned char*>(loaded ? LockResource(loaded) : nullptr);
  if (!bytes || size == 0) return false;
  // Read where the program's image holds it, which stays mapped as long as the process: only the
  // pages of the entries a window shows are ever brought in, where a copy would read them all.
  return DuiLib::CPaintManagerUI::SetResourceZip(bytes, size) ||
         !DuiLib::CPaintManagerUI::GetResourceZip().empty();
}
