#pragma once
// Helpers shared by the system-operation tests: scratch folders in the Wine prefix, small file
// helpers, a ZIP writer for crafted archives, and programs started and awaited with time-outs.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/utf8.h"

namespace sysops_test {

// A fresh, empty folder C:\sysops-test\<test name> (no trailing backslash), made for the running
// test.
std::wstring FreshFolder();
std::wstring FreshFolder(const std::wstring& name);

bool Exists(const std::wstring& path);
bool IsFolder(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, const std::string& bytes);
std::string ReadFileBytes(const std::wstring& path);
// Names in a folder, "." and ".." left out, sorted.
std::vector<std::wstring> ListFolder(const std::wstring& folder);

// A Windows path for a Linux path, through Wine's Z: drive.
std::wstring FromUnixPath(const std::string& unixPath);

// Whether the file system refuses to open this read-only file for writing. Wine running as root
// does not: root passes every Unix permission check, and Wine maps read-only to those.
bool ReadOnlyIsEnforced(const std::wstring& path);
// Wine keeps no creation time of its own: it reports the last-write time.
bool RunningOnWine();

// Polls `condition` until it holds or `timeoutMs` has passed.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs = 10000);

// A file held open for reading, as a running program holds its own: others may read it, but
// neither write nor delete it until this ends.
class HeldFile {
 public:
  explicit HeldFile(const std::wstring& path)
      : handle_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~HeldFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
  HANDLE handle_;
};

// A program started with CreateProcessW; ended and closed on destruction if still running.
class StartedProgram {
 public:
  StartedProgram(const std::wstring& exe, const std::wstring& arguments = L"");
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;
  bool started() const { return process_ != nullptr; }
  DWORD id() const { return id_; }
  HANDLE process() const { return process_; }
  bool WaitEnded(DWORD timeoutMs = 10000) const;

 private:
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
};

// The ids of the running processes with that image name (exact letters).
std::vector<DWORD> ProcessIdsNamed(const std::wstring& imageName);

// ---- Crafted ZIP archives ----

struct ZipSpec {
  std::string name;  // raw name bytes as stored
  std::string data;
  bool deflate = true;
  uint8_t host = 0;  // high byte of version made by: 0 MS-DOS, 3 Unix, ...
  uint32_t externalAttributes = 0x20;
  uint16_t dosDate = 0x52CF;  // 2021-06-15
  uint16_t dosTime = 0x528F;  // 10:20:30
  std::string localExtra;
  uint16_t flags = 0;
  bool corruptCrc = false;
  bool truncateData = false;  // stored data cut short in the archive
  int32_t sizeLie = 0;        // added to the uncompressed size both headers declare
};

std::string BuildZip(const std::vector<ZipSpec>& entries);

// An "UT" extended-timestamp extra block with the times its flags announce (write, access,
// creation, in that order).
std::string ExtendedTimestamp(uint8_t flags, const std::vector<int32_t>& unixTimes);

FILETIME FileTimeFromUnix(int64_t seconds);
uint64_t Ticks(const FILETIME& ft);

}  // namespace sysops_test
