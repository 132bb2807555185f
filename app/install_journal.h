#pragma once
// The run's journal: one small file at a fixed place on the system drive. Before the installation
// changes anything on the machine, it records there what it is about to change and what is
// needed to undo it: a folder it makes, an update's plan and phases, the registry values and
// shortcut files it replaces (or their absence). Once the last step that can fail has
// succeeded, it records that the run is committed. A run that ends, done or undone, removes the
// journal; one that is killed or loses power leaves it, and the next start (silent or wizard)
// undoes that run, or finishes it when it was committed (RecoverUnfinishedRun).
// ARCHITECTURE.md gives the format and the rules.
#include <windows.h>

#include <string>
#include <vector>

#include "app/staged_update.h"
#include "base/win32/unique_handle.h"
#include "sysops/undo_records.h"

// "<ProgramData>\QUOR-RDS.install-journal".
std::wstring JournalPath();

class RunJournal {
 public:
  // Appends to the run's journal (the preparation may have started it), starting it when there is
  // none. False when it cannot be written.
  bool Open();
  void Close() { m_file.reset(); }

  // Each returns false when the record could not be written; the change it announces must not
  // be made then. Every record is on the disk before it returns, except a swap's: the swap's
  // undo reads the file system, not the journal.
  bool RecordMadeFolder(const std::wstring& folder);
  bool RecordUpdate(const std::wstring& folder);
  bool RecordPlan(const UpdatePlan& plan);
  bool RecordPhase(const wchar_t* phase);
  bool RecordSwapped(const std::wstring& name);
  bool RecordValues(const std::vector<SavedHklmValue>& values);
  bool RecordFiles(const std::vector<SavedFile>& files);
  bool RecordCommitted();

 private:
  bool Write(const std::string& text, bool durable = true);

  UniqueHandle m_file;
};

// The run is over, done or undone: its journal goes.
void RemoveJournal();

// Undoes the run a journal was left by, last change first, or finishes it when it was committed,
// and logs what it did. Nothing when there is no journal.
void RecoverUnfinishedRun();
