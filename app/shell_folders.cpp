#include "app/shell_folders.h"

#include <process.h>

#include "app/edition.h"
#include "base/path.h"
#include "sysops/registration.h"

namespace {

// The product's folder in the all-users Start menu, or empty when it is unknown or too long.
std::wstring StartMenuFolder() {
  const std::wstring programs = CommonProgramsFolder();
  if (programs.empty()) return {};
  std::wstring menuFolder = JoinPath(programs, product::kStartMenuFolder);
  return FitsPathLimit(menuFolder) ? menuFolder : std::wstring();
}

}  // namespace

ShellFolderLookup::~ShellFolderLookup() { Join(); }

void ShellFolderLookup::Start() noexcept {
  if (m_thread || m_bLookedUp) return;
  m_thread.reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, LookUpThread, this, 0, nullptr)));
}

const ShellFolders& ShellFolderLookup::Folders() {
  Join();
  if (!m_bLookedUp) LookUp();
  if (m_error) std::rethrow_exception(m_error);
  return m_folders;
}

unsigned __stdcall ShellFolderLookup::LookUpThread(void* self) {
  static_cast<ShellFolderLookup*>(self)->LookUp();
  return 0;
}

void ShellFolderLookup::LookUp() {
  m_bLookedUp = true;
  try {
    m_folders.startMenu = StartMenuFolder();
    m_folders.desktop = DesktopFolder(RunsAsLocalSystem());
  } catch (...) {
    m_error = std::current_exception();  // nothing may leave a thread's entry
  }
}

void ShellFolderLookup::Join() {
  if (m_thread) WaitForSingleObject(m_thread.get(), INFINITE);
  m_thread.reset();
}
