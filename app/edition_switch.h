#pragma once
// After an edition switch, the other edition's registration goes: its App Paths key, and its
// Start-menu and desktop links, which would point at a program the installation deletes. The
// removal is one step of the installation with an undo: what it took away is kept until the
// installation is over, so that an installation that fails after it can put it all back.
#include <windows.h>

#include <string>
#include <vector>

#include "app/edition.h"

// True when the edition's App Paths key exists: that edition is installed, and installing the
// other one is an edition switch.
bool IsEditionRegistered(const Edition& edition);

class OtherEditionCleanup {
 public:
  // `startMenuFolder`: the product's folder in the Start menu; `desktopFolder`: where desktop
  // links go. Either may be empty (unknown): its links are then left alone.
  OtherEditionCleanup(const Edition& other, std::wstring startMenuFolder, std::wstring desktopFolder);

  // Removes what of the other edition's registration there is (nothing, when it was never
  // installed). False when something of it could not be removed; what was removed stays removed
  // until Restore.
  bool Remove();
  // Puts back everything Remove took away, as it was.
  void Restore();

 private:
  struct SavedValue {
    std::wstring name;
    DWORD type;
    std::vector<BYTE> data;
  };
  struct SavedFile {
    std::wstring path;
    std::vector<char> bytes;
  };

  bool RemoveAppPathsKey();
  bool RemoveLink(const std::wstring& path);

  const std::wstring m_sAppPathsKey;
  std::vector<std::wstring> m_links;
  bool m_bKeyRemoved = false;
  std::vector<SavedValue> m_keyValues;
  std::vector<SavedFile> m_removedLinks;
};
