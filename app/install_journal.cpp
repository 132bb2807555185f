#include "app/install_journal.h"

#include "app/folder_removal.h"
#include "app/install_log.h"
#include "base/decimal.h"
#include "base/path.h"
#include "base/utf8.h"

namespace {

constexpr char kHeader[] = "QUOR-RDS installation journal 1";
constexpr wchar_t kJournalName[] = L"QUOR-RDS.install-journal";

// Fields are separated by tabs; the paths and registry names the installer writes hold none
// (Windows refuses control characters in file names).
std::string Field(const std::wstring& text) { return "\t" + WideToUtf8(text); }

std::string Hex(const void* data, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text = "\t";
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

std::string Number(unsigned long value) { return "\t" + std::to_string(value); }

template <typename Bytes>
bool FromHex(const std::string& text, Bytes& bytes) {
  auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  if (text.size() % 2) return false;
  bytes.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = digit(text[i]), low = digit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<typename Bytes::value_type>(high * 16 + low));
  }
  return true;
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  size_t at = 0;
  for (size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) fields.push_back(line.substr(at, tab - at));
  fields.push_back(line.substr(at));
  return fields;
}

unsigned long ToNumber(const std::string& text) { return std::strtoul(text.c_str(), nullptr, 10); }

// The whole lines of the journal after its header; false when there is none or it is not one.
// A line cut short by a kill was never acted on.
bool ReadJournal(std::vector<std::string>& lines) {
  UniqueHandle file(CreateFileW(JournalPath().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  std::string text;
  char buffer[65536];
  DWORD read = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
  const size_t lastEnd = text.find_last_of('\n');
  text.erase(lastEnd == std::string::npos ? 0 : lastEnd + 1);
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (lines.empty() || lines.front() != kHeader) return false;
  lines.erase(lines.begin());
  return true;
}

// One change the journal announced, to be undone.
struct Change {
  enum Kind { kFolder, kUpdate, kValue, kFile } kind;
  std::wstring folder;  // kFolder, kUpdate
  UpdatePlan plan;      // kUpdate
  SavedHklmValue value;
  SavedFile file;
};

bool ParseValue(const std::vector<std::string>& f, SavedHklmValue& value) {
  if (f.size() != 6 || f[3].size() != 2) return false;
  value.keyPath = Utf8ToWide(f[1]);
  value.valueName = Utf8ToWide(f[2]);
  value.keyExisted = f[3][0] == 'k';
  value.valueExisted = f[3][1] == 'v';
  value.type = ToNumber(f[4]);
  return FromHex(f[5], value.data);
}

bool ParseFile(const std::vector<std::string>& f, SavedFile& file) {
  if (f.size() != 7) return false;
  file.path = Utf8ToWide(f[1]);
  file.existed = f[2] == "1";
  file.attributes = ToNumber(f[3]);
  file.writeTime.dwLowDateTime = ToNumber(f[4]);
  file.writeTime.dwHighDateTime = ToNumber(f[5]);
  return FromHex(f[6], file.bytes);
}

// The journal's records as changes, in the order they were made; `committed` when the run got
// past its last step that can fail. A record that cannot be read stops the reading there.
std::vector<Change> ParseChanges(const std::vector<std::string>& lines, bool& committed, std::wstring& phase) {
  std::vector<Change> changes;
  committed = false;
  for (const std::string& line : lines) {
    const std::vector<std::string> f = Split(line);
    const std::string& tag = f[0];
    const std::wstring value = f.size() > 1 ? Utf8ToWide(f[1]) : std::wstring();
    Change* update = !changes.empty() && changes.back().kind == Change::kUpdate ? &changes.back() : nullptr;
    if (tag == "committed") {
      committed = true;
    } else if (tag == "made") {
      changes.push_back({Change::kFolder, value, {}, {}, {}});
    } else if (tag == "update") {
      changes.push_back({Change::kUpdate, value, {}, {}, {}});
      changes.back().plan.folder = value;
    } else if (tag == "value") {
      Change change{Change::kValue, {}, {}, {}, {}};
      if (!ParseValue(f, change.value)) break;
      changes.push_back(std::move(change));
    } else if (tag == "file") {
      Change change{Change::kFile, {}, {}, {}, {}};
      if (!ParseFile(f, change.file)) break;
      changes.push_back(std::move(change));
    } else if (update && (tag == "replace" || tag == "add" || tag == "aside")) {
      update->plan.files.push_back({value, tag != "add", tag == "aside"});
    } else if (update && tag == "newdir") {
      update->plan.newFolders.push_back(value);
    } else if (update && tag == "phase") {
      phase = value;
    }
  }
  return changes;
}

void Undo(const Change& change) {
  switch (change.kind) {
    case Change::kFolder:
      if (GetFileAttributesW(change.folder.c_str()) == INVALID_FILE_ATTRIBUTES) return;
      LogLine(L"recovery: removing the folder " + change.folder + L" that run made");
      RemoveCreatedFolder(change.folder);
      return;
    case Change::kUpdate:
      LogLine(L"recovery: rolling the update of " + change.folder + L" back");
      RollBackUpdate(change.plan);
      return;
    case Change::kValue:
      LogLine(L"recovery: putting back HKLM\\" + change.value.keyPath + L" [" + change.value.valueName + L"]");
      if (!RestoreHklmValue(change.value)) LogLine(L"recovery: that value could not be put back");
      return;
    case Change::kFile:
      LogLine(L"recovery: putting back " + change.file.path);
      if (!RestoreSmallFile(change.file)) LogLine(L"recovery: that file could not be put back");
      return;
  }
}

}  // namespace

std::wstring JournalPath() {
  wchar_t folder[MAX_PATH] = {};
  const DWORD units = GetEnvironmentVariableW(L"ProgramData", folder, MAX_PATH);
  if (units > 0 && units < MAX_PATH) return JoinPath(folder, kJournalName);
  // Without the variable: the system drive's.
  wchar_t windows[MAX_PATH] = {};
  const std::wstring drive = GetWindowsDirectoryW(windows, MAX_PATH) >= 2 ? std::wstring(windows, 2) : L"C:";
  return JoinPath(drive + L"\\ProgramData", kJournalName);
}

bool RunJournal::Open() {
  m_file.reset(CreateFileW(JournalPath().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!m_file) return false;
  LARGE_INTEGER size{};
  return GetFileSizeEx(m_file.get(), &size) && (size.QuadPart > 0 || Write(kHeader));
}

bool RunJournal::Write(const std::string& text, bool durable) {
  const std::string lines = text + "\n";
  DWORD written = 0;
  return m_file && WriteFile(m_file.get(), lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr) &&
         written == lines.size() && (!durable || FlushFileBuffers(m_file.get()));
}

bool RunJournal::RecordMadeFolder(const std::wstring& folder) { return Write("made" + Field(folder)); }
bool RunJournal::RecordUpdate(const std::wstring& folder) { return Write("update" + Field(folder)); }
bool RunJournal::RecordPhase(const wchar_t* phase) { return Write("phase" + Field(phase)); }
bool RunJournal::RecordSwapped(const std::wstring& name) { return Write("swapped" + Field(name), false); }
bool RunJournal::RecordCommitted() { return Write("committed"); }

bool RunJournal::RecordPlan(const UpdatePlan& plan) {
  std::string text;
  for (const UpdatePlan::File& file : plan.files)
    text += (text.empty() ? "" : "\n") + std::string(file.aside ? "aside" : file.installed ? "replace" : "add") +
            Field(file.name);
  for (const std::wstring& folder : plan.newFolders) text += (text.empty() ? "" : "\n") + ("newdir" + Field(folder));
  return text.empty() || Write(text);
}

bool RunJournal::RecordValues(const std::vector<SavedHklmValue>& values) {
  std::string text;
  for (const SavedHklmValue& v : values)
    text += (text.empty() ? "value" : "\nvalue") + Field(v.keyPath) + Field(v.valueName) + "\t" +
            (v.keyExisted ? "k" : "-") + (v.valueExisted ? "v" : "-") + Number(v.type) + Hex(v.data.data(), v.data.size());
  return text.empty() || Write(text);
}

bool RunJournal::RecordFiles(const std::vector<SavedFile>& files) {
  std::string text;
  for (const SavedFile& f : files)
    text += (text.empty() ? "file" : "\nfile") + Field(f.path) + (f.existed ? "\t1" : "\t0") + Number(f.attributes) +
            Number(f.writeTime.dwLowDateTime) + Number(f.writeTime.dwHighDateTime) + Hex(f.bytes.data(), f.bytes.size());
  return text.empty() || Write(text);
}

void RemoveJournal() { DeleteFileW(JournalPath().c_str()); }

void RecoverUnfinishedRun() {
  std::vector<std::string> lines;
  if (!ReadJournal(lines)) {
    RemoveJournal();  // none, or one cut before its header: nothing was changed under it
    return;
  }
  bool committed = false;
  std::wstring phase;
  const std::vector<Change> changes = ParseChanges(lines, committed, phase);
  if (committed) {
    LogLine(L"an unfinished installation had committed: rolling it forward");
    for (const Change& change : changes)
      if (change.kind == Change::kUpdate && !FinishUpdate(change.folder))
        LogLine(L"recovery: the backup or staging of " + change.folder + L" stays");
  } else {
    LogLine(L"an unfinished installation (" + DecimalText(changes.size()) + L" changes recorded" +
            (phase.empty() ? L"" : L", its update in phase " + phase) + L"): rolling it back");
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) Undo(*it);
  }
  RemoveJournal();
  LogLine(L"the recovery is complete");
}
