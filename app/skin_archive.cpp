/*
 * Finds the skin resource in a module, copies its bytes into a process-wide buffer and registers
 * that buffer with the kit.
 */
#include "app/skin_archive.h"

#include <vector>

#include "kit/win32/paint_manager_ui.h"

namespace {

constexpr int kSkinResourceId = 105;

// Process-wide: the kit keeps pointing into it, also across windows.
std::vector<unsigned char>& SkinCopy() {
  static std::vector<unsigned char> copy;
  return copy;
}

}  // namespace

bool LoadSkinArchive(HMODULE module) {
  // A filled copy doubles as the "loaded" mark; assigning again could move the bytes the kit still
  // points to.
  if (!SkinCopy().empty()) return true;
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(kSkinResourceId), L"ZIPRES");
  if (!info) return false;
  HGLOBAL loaded = LoadResource(module, info);
  const DWORD size = SizeofResource(module, info);
  const auto* bytes = static_cast<const unsigned char*>(loaded ? LockResource(loaded) : nullptr);
  if (!bytes || size == 0) return false;
  SkinCopy().assign(bytes, bytes + size);
  DuiLib::CPaintManagerUI::SetResourceZip(SkinCopy().data(), SkinCopy().size());
  return true;
}
