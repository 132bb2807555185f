#include "test_support.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>
#include <zlib.h>

#include <algorithm>

namespace sysops_test {

namespace {

// Empties the folder from the bottom up, since RemoveDirectoryW takes only empty folders. Errors
// are ignored, and a missing folder is no problem.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  HANDLE listing = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (listing != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      // Following ".." would lead the deletion out of the folder.
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      // DeleteFileW refuses read-only files, so the attribute is cleared first.
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      // A link to a folder is not entered, which spares the files behind it. DeleteFileW fails on
      // it, and RemoveDirectoryW then removes just the link.
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        RemoveTree(path);
      } else if (!DeleteFileW(path.c_str())) {
        RemoveDirectoryW(path.c_str());
      }
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
  }
  RemoveDirectoryW(folder.c_str());
}

void PutLe16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

// Low half first: 0x04034b50 becomes the bytes 50 4B 03 04.
void PutLe32(std::string& out, uint32_t v) {
  PutLe16(out, v & 0xFFFF);
  PutLe16(out, v >> 16);
}

// The negative window size makes zlib leave out its header and checksum, as ZIP entries require.
// deflateBound makes the output large enough for a single Z_FINISH call.
std::string RawDeflate(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

// Clears at the start, not the end, so a test's files stay until its next run. The name must be a
// single level.
std::wstring FreshFolder(const std::wstring& name) {
  CreateDirectoryW(L"C:\\sysops-test", nullptr);
  const std::wstring folder = L"C:\\sysops-test\\" + name;
  RemoveTree(folder);
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// Works only while a test is running, as there is no current test info otherwise. A second call in
// the same test empties the same folder again. Slashes, which occur in parameterized test names,
// would split the path.
std::wstring FreshFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  std::replace(name.begin(), name.end(), '/', '_');
  return FreshFolder(Utf8ToWide(name));
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  // The invalid value has every bit set, so without the first check a missing path would pass for
  // a folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A failed assertion leaves only this function; the caller carries on.
  ASSERT_NE(f, INVALID_HANDLE_VALUE) << WideToUtf8(path);
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
}

std::string ReadFileBytes(const std::wstring& path) {
  // Sharing writes allows reading a log that its program still holds open.
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char block[65536];
  DWORD n = 0;
  while (ReadFile(f, block, sizeof block, &n, nullptr) && n > 0) bytes.append(block, n);
  CloseHandle(f);
  return bytes;
}

std::vector<std::wstring> ListFolder(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  HANDLE listing = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (listing == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(listing, &entry));
  FindClose(listing);
  // Sorted so that tests can compare against a fixed list, whatever order the file system gives.
  std::sort(names.begin(), names.end());
  return names;
}

// Wine shows the Unix root as drive Z:, so /a/b.exe becomes Z:\a\b.exe.
std::wstring FromUnixPath(const std::string& unixPath) {
  std::wstring path = L"Z:" + Utf8ToWide(unixPath);
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

// Opens for writing without changing the file. Any failure counts as enforced, so the path must
// exist.
bool ReadOnlyIsEnforced(const std::wstring& path) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return true;
  CloseHandle(f);
  return false;
}

bool RunningOnWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  for (;;) {
    // Checked before the clock, so the condition is tried at least once, even with a timeout of 0,
    // and again after the last sleep.
    if (condition()) return true;
    if (GetTickCount64() >= end) return false;
    Sleep(20);
  }
}

StartedProgram::StartedProgram(const std::wstring& exe, const std::wstring& arguments) {
  std::wstring text = L"\"" + exe + L"\"";
  if (!arguments.empty()) text += L" " + arguments;
  // CreateProcessW may write into the command line, so it needs a buffer of its own.
  std::vector<wchar_t> commandLine(text.begin(), text.end());
  commandLine.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    id_ = info.dwProcessId;
  }
}

StartedProgram::~StartedProgram() {
  if (!process_) return;
  if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    // Ends a program that still runs, so none outlives its test, and waits because termination
    // finishes later.
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, 5000);
  }
  CloseHandle(process_);
}

bool StartedProgram::WaitEnded(DWORD timeoutMs) const {
  return process_ && WaitForSingleObject(process_, timeoutMs) == WAIT_OBJECT_0;
}

std::vector<DWORD> ProcessIdsNamed(const std::wstring& imageName) {
  std::vector<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry)) {
    // An exact comparison: letter case counts here.
    if (imageName == entry.szExeFile) ids.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return ids;
}

// Local headers and data go straight into the archive while the central records gather separately,
// to be appended behind the last entry with the end record.
std::string BuildZip(const std::vector<ZipSpec>& entries) {
  std::string archive, central;
  for (const ZipSpec& e : entries) {
    uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                               static_cast<uInt>(e.data.size())));
    // XOR with a nonzero mask always gives a wrong checksum.
    if (e.corruptCrc) crc ^= 0x5A5A5A5A;
    std::string stored = e.deflate ? RawDeflate(e.data) : e.data;
    const uint32_t storedSize = static_cast<uint32_t>(stored.size());
    // storedSize was taken before the cut: of 10 bytes 5 remain, while both headers still say 10.
    if (e.truncateData) stored.resize(stored.size() / 2);
    const uint16_t method = e.deflate ? 8 : 0;
    // Where this entry's local header begins. After a first entry with a 5-byte name and 3 stored
    // bytes, the next offset is 30 + 5 + 3 = 38.
    const uint32_t offset = static_cast<uint32_t>(archive.size());

    PutLe32(archive, 0x04034b50);
    PutLe16(archive, 20);
    PutLe16(archive, e.flags);
    PutLe16(archive, method);
    PutLe16(archive, e.dosTime);
    PutLe16(archive, e.dosDate);
    PutLe32(archive, crc);
    PutLe32(archive, storedSize);
    PutLe32(archive, static_cast<uint32_t>(e.data.size() + e.sizeLie));
    PutLe16(archive, static_cast<uint32_t>(e.name.size()));
    PutLe16(archive, static_cast<uint32_t>(e.localExtra.size()));
    archive += e.name;
    archive += e.localExtra;
    archive += stored;

    PutLe32(central, 0x02014b50);
    PutLe16(central, (static_cast<uint32_t>(e.host) << 8) | 20);
    PutLe16(central, 20);
    PutLe16(central, e.flags);
    PutLe16(central, method);
    PutLe16(central, e.dosTime);
    PutLe16(central, e.dosDate);
    PutLe32(central, crc);
    PutLe32(central, storedSize);
    PutLe32(central, static_cast<uint32_t>(e.data.size() + e.sizeLie));
    PutLe16(central, static_cast<uint32_t>(e.name.size()));
    PutLe16(central, 0);  // no central extra field
    PutLe16(central, 0);  // no comment
    PutLe16(central, 0);  // disk
    PutLe16(central, 0);  // internal attributes
    PutLe32(central, e.externalAttributes);
    PutLe32(central, offset);
    central += e.name;
  }
  const uint32_t centralOffset = static_cast<uint32_t>(archive.size());
  archive += central;
  PutLe32(archive, 0x06054b50);
  PutLe16(archive, 0);
  PutLe16(archive, 0);
  PutLe16(archive, static_cast<uint32_t>(entries.size()));
  PutLe16(archive, static_cast<uint32_t>(entries.size()));
  PutLe32(archive, static_cast<uint32_t>(central.size()));
  PutLe32(archive, centralOffset);
  PutLe16(archive, 0);
  return archive;
}

std::string ExtendedTimestamp(uint8_t flags, const std::vector<int32_t>& unixTimes) {
  std::string block;
  PutLe16(block, 0x5455);
  // The flags byte plus 4 bytes a time: three times give 13. The flags are not checked against the
  // number of times.
  PutLe16(block, static_cast<uint32_t>(1 + 4 * unixTimes.size()));
  block += static_cast<char>(flags);
  for (int32_t t : unixTimes) PutLe32(block, static_cast<uint32_t>(t));
  return block;
}

FILETIME FileTimeFromUnix(int64_t seconds) {
  // FILETIME counts 100 ns steps from 1601; the constant is the distance to 1970, so second 0
  // gives exactly that number.
  const uint64_t ticks = static_cast<uint64_t>(seconds * 10000000LL + 116444736000000000LL);
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(ticks);
  ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return ft;
}

uint64_t Ticks(const FILETIME& ft) {
  // The cast must come before the shift, as a 32-bit value cannot be shifted by 32.
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

}  // namespace sysops_test
