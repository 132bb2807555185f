#pragma once
// One installer at a time on the machine: a named mutex in the Global\ namespace, held for the
// whole run, so that neither a second copy in this session nor one of another logged-on user can
// install beside the first.
#include "base/win32/unique_handle.h"

class SingleInstance {
 public:
  SingleInstance();
  // False when another installer holds the mutex (or keeps us from it).
  bool IsFirst() const { return m_bFirst; }

 private:
  UniqueHandle m_hMutex;
  bool m_bFirst = false;
};

// Shows the running installer's wizard in front, if it has a visible one.
void BringRunningWizardToFront();
