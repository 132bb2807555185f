#pragma once
// The folders an installation's links go in. Looking them up loads the shell's library, and the
// window system's with it, which under Wine takes about 30 ms: the lookup runs on a thread of its
// own while the files are extracted, and the steps that need the folders wait for it.
#include <windows.h>

#include <exception>
#include <string>

#include "base/win32/unique_handle.h"

struct ShellFolders {
  std::wstring startMenu;  // the product's folder in the all-users Start menu; empty: unknown or too long
  std::wstring desktop;    // where desktop links go; empty: unknown
};

class ShellFolderLookup {
 public:
  ShellFolderLookup() = default;
  ShellFolderLookup(const ShellFolderLookup&) = delete;
  ShellFolderLookup& operator=(const ShellFolderLookup&) = delete;
  ~ShellFolderLookup();  // waits for a lookup still running: it writes into this object

  // Starts the lookup on a thread; a second call, or one after the folders were had, does
  // nothing. Without a thread, Folders looks them up itself.
  void Start() noexcept;
  // The folders, once the lookup is over (looked up here when none was started); what the lookup
  // threw is thrown here, on the thread that needs the folders.
  const ShellFolders& Folders();

 private:
  static unsigned __stdcall LookUpThread(void* self);
  void LookUp();
  void Join();

  UniqueHandle m_thread;
  // Written by the lookup, read once its thread has ended.
  bool m_bLookedUp = false;
  ShellFolders m_folders;
  std::exception_ptr m_error;
};
