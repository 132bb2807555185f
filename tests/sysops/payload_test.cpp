// ExtractPayload on the sample payload this program carries as its resource "ZIP" 104, and on a
// resource library whose archive is cut short. Archive times are checked with
// TZ=Asia/Shanghai (UTC+8), which the test registration sets.
#include "sysops/payload.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

using namespace sysops_test;

namespace {

// What the central directory says about one entry, read here without the code under test.
struct CentralRecord {
  std::wstring name;
  // Date and time stay in their packed MS-DOS form; ExpectedTicks unpacks them.
  uint16_t dosDate;
  uint16_t dosTime;
  uint32_t size;
};

// Reads a little-endian number of up to four bytes, starting with the highest byte. The bytes 47
// 00 (hex) give 0x00 first, then 0x47, so 71.
uint32_t Le(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Meant for a well-formed archive of at least 22 bytes: neither the search nor the offsets read
// from the archive are checked against its size.
std::vector<CentralRecord> ReadCentralDirectory(const unsigned char* data, size_t size) {
  // The end record takes 22 bytes without its comment, so this is the last place it can start. A
  // comment moves it forward, hence the search backwards.
  size_t end = size - 22;
  while (end > 0 && Le(data + end, 4) != 0x06054b50) --end;
  const uint32_t count = Le(data + end + 10, 2);
  // The offset counts from the start of the archive, so data must point at its first byte.
  size_t pos = Le(data + end + 16, 4);
  std::vector<CentralRecord> records;
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned char* r = data + pos;
    const uint32_t nameLength = Le(r + 28, 2);
    CentralRecord record;
    // The name has no terminating null in the archive; the next field follows directly, so the
    // length has to be passed.
    record.name = Utf8ToWide(std::string(reinterpret_cast<const char*>(r + 46), nameLength));
    record.dosTime = static_cast<uint16_t>(Le(r + 12, 2));
    record.dosDate = static_cast<uint16_t>(Le(r + 14, 2));
    record.size = Le(r + 24, 4);
    records.push_back(record);
    // Records vary in length: 46 fixed bytes, then name, extra field and comment. With a name of
    // 12 bytes and neither of the others, the next record starts 58 bytes on.
    pos += 46 + nameLength + Le(r + 30, 2) + Le(r + 32, 2);
  }
  return records;
}

std::vector<CentralRecord> SamplePayloadRecords() {
  HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(104), L"ZIP");
  // The pointer leads into the loaded program itself, so there is nothing to free and it stays
  // valid while the program runs.
  const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, info)));
  return ReadCentralDirectory(data, SizeofResource(nullptr, info));
}

// The entry's MS-DOS time read as local time in UTC+8, as UTC.
uint64_t ExpectedTicks(const CentralRecord& r) {
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(1980 + (r.dosDate >> 9));
  local.wMonth = static_cast<WORD>((r.dosDate >> 5) & 0x0F);
  local.wDay = static_cast<WORD>(r.dosDate & 0x1F);
  // The time packs 5 bits of hour, 6 of minute and 5 of half seconds. 0x4BC5 gives hour 9, minute
  // 30 and 5 * 2 = 10 seconds, which is 01:30:10 in UTC after the subtraction below.
  local.wHour = static_cast<WORD>(r.dosTime >> 11);
  local.wMinute = static_cast<WORD>((r.dosTime >> 5) & 0x3F);
  local.wSecond = static_cast<WORD>((r.dosTime & 0x1F) * 2);
  FILETIME ft;
  SystemTimeToFileTime(&local, &ft);
  // A FILETIME counts steps of 100 nanoseconds, ten million to the second. The eight hours are
  // taken off by plain arithmetic, so the expected value does not rest on the system's own zone
  // conversion.
  return Ticks(ft) - 8ULL * 3600 * 10000000;
}

// Counts the lines the process writes to the debugger output, as a debugger would see them.
class DebugOutputCounter {
 public:
  // The 1 puts the handler at the front of the list, ahead of handlers already registered.
  // Construction also clears the counts, so each test that holds a counter starts from zero.
  DebugOutputCounter() : handler_(AddVectoredExceptionHandler(1, &DebugOutputCounter::Handler)) { Reset(); }
  ~DebugOutputCounter() { RemoveVectoredExceptionHandler(handler_); }
  // The state is static because the system calls a plain function with no object to hand it. All
  // counters in the process therefore share one set of counts.
  static void Reset() { ansi_ = wide_ = 0; }
  // Wine raises the ANSI form, Windows 10 the wide one; one call raises at least one.
  static int Count(const std::string&) { return ansi_ > wide_ ? ansi_ : wide_; }
  // Holds the last ANSI line of whatever text, which helps to explain a wrong count in a failure
  // message.
  static std::string Last() { return last_; }

 private:
  static LONG CALLBACK Handler(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* r = info->ExceptionRecord;
    // Parameter 1 of this exception is the address of the text, so the parameter count is checked
    // before it is read.
    if (r->ExceptionCode == DBG_PRINTEXCEPTION_C && r->NumberParameters >= 2) {
      last_ = reinterpret_cast<const char*>(r->ExceptionInformation[1]);
      if (last_ == "=== unzip err === \n") ++ansi_;
    } else if (r->ExceptionCode == 0x4001000A /* DBG_PRINTEXCEPTION_WIDE_C */ && r->NumberParameters >= 2) {
      if (std::wstring(reinterpret_cast<const wchar_t*>(r->ExceptionInformation[1])) == L"=== unzip err === \n") {
        ++wide_;
      }
    }
    // The exception must travel on: OutputDebugString raises it and catches it itself. The handler
    // only watches and leaves the program's flow unchanged.
    return EXCEPTION_CONTINUE_SEARCH;
  }
  PVOID handler_;
  static inline int ansi_ = 0;
  static inline int wide_ = 0;
  static inline std::string last_;
};

// The larger of the two counts is taken, not their sum, because a single call may raise both forms
// and would otherwise count twice.
int UnzipErrorLines() { return DebugOutputCounter::Count("=== unzip err === \n"); }

class PayloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TIME_ZONE_INFORMATION zone;
    GetTimeZoneInformation(&zone);
    // Bias is UTC minus local time in minutes, so UTC+8 gives -480. ExpectedTicks relies on this
    // zone; in another one the time checks would fail for no fault of the extraction.
    ASSERT_EQ(zone.Bias, -480) << "run with TZ=Asia/Shanghai";
    records_ = SamplePayloadRecords();
    // Guards the loop over the records: with an empty list it would check nothing and pass.
    ASSERT_EQ(records_.size(), 71u);
    DebugOutputCounter::Reset();
  }
  std::vector<CentralRecord> records_;
  DebugOutputCounter debugOutput_;
};

WIN32_FILE_ATTRIBUTE_DATA Info(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA info{};
  // Preset so that a missing file shows the invalid value and cannot be taken for a file without
  // attributes.
  info.dwFileAttributes = INVALID_FILE_ATTRIBUTES;
  GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info);
  return info;
}

std::wstring OwnFolder() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path = self;
  return path.substr(0, path.find_last_of(L'\\'));
}

// A resource library whose payload archive is `archive`: a copy of the corrupt-payload library
// with its resources replaced, loaded as data (the entries are read from memory) or as an image
// (they are read from the library's file).
class PayloadLibrary {
 public:
  // Assertions that end a test cannot be used in a constructor, so a step that fails leaves
  // module_ null, and the tests check get() before they go on.
  explicit PayloadLibrary(const std::string& archive, bool asImage = false) {
    const std::wstring path = FreshFolder(L"library") + L"\\payload.dll";
    if (!CopyFileW((OwnFolder() + L"\\sysops_corrupt_payload.dll").c_str(), path.c_str(), FALSE)) return;
    // TRUE drops the resources the copied library already has, so the corrupt archive does not
    // remain beside the new one.
    HANDLE update = BeginUpdateResourceW(path.c_str(), TRUE);
    if (!update) return;
    const bool written = UpdateResourceW(update, L"ZIP", MAKEINTRESOURCEW(104), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                         const_cast<char*>(archive.data()), static_cast<DWORD>(archive.size()));
    // The update is written to the file only here, so loading must wait for it. The call is made
    // after a failed UpdateResourceW too, with the discard flag set, because it also releases the
    // update handle.
    if (EndUpdateResourceW(update, !written) && written) {
      module_ = LoadLibraryExW(path.c_str(), nullptr, asImage ? 0 : LOAD_LIBRARY_AS_DATAFILE);
    }
  }
  ~PayloadLibrary() {
    if (module_) FreeLibrary(module_);
  }
  // A copy would hold the same module handle and free it a second time.
  PayloadLibrary(const PayloadLibrary&) = delete;
  PayloadLibrary& operator=(const PayloadLibrary&) = delete;
  HMODULE get() const { return module_; }

 private:
  HMODULE module_ = nullptr;
};

ZipSpec Entry(const std::string& name, const std::string& data = "content") {
  ZipSpec entry;
  entry.name = name;
  entry.data = data;
  return entry;
}

}  // namespace

// How single entries fail, as the report tells it: each failure counted, the first one named
// with its reason, and the result still true.
TEST_F(PayloadTest, ReportCountsEntryFailuresAndKeepsTheFirst) {
  ZipSpec badCrc = Entry("crc.txt", "the checksum of this text is wrong");
  badCrc.corruptCrc = true;
  ZipSpec cut = Entry("cut.txt", std::string(5000, 'x'));
  cut.truncateData = true;
  ZipSpec baseFolder = Entry("./", "");
  // Host 3 marks the entry as made on Unix, where the upper 16 bits of the attributes hold the
  // file mode.
  baseFolder.host = 3;
  baseFolder.externalAttributes = 0x41ED0000;  // drwxr-xr-x
  baseFolder.deflate = false;
  const std::vector<ZipSpec> plain = {Entry("a.txt"), Entry("b.dll"), Entry("c.txt")};

  struct Case {
    const char* what;
    std::vector<ZipSpec> entries;
    // Prepares the scratch folder; returns the target folder.
    std::function<std::wstring(const std::wstring& scratch)> prepare;
    // The expected count of failures. With 0, the first name is empty and the reason is kZipOk.
    int failed;
    const wchar_t* firstName;
    ZipResult firstFailure;
  };
  // Lives outside the cases because the file must stay open from the preparation until the
  // extraction is over. The lambda sets it by reference and the loop closes it.
  HANDLE held = INVALID_HANDLE_VALUE;
  // The returned folder does not exist yet but its parent does, which is enough: the extraction
  // makes the last level itself.
  const auto fresh = [](const std::wstring& scratch) { return scratch + L"\\QUOR-RDS"; };
  const Case cases[] = {
      {"every entry lands", plain, fresh, 0, L"", kZipOk},
      {"target below a file", plain,
       [](const std::wstring& scratch) {
         WriteFileBytes(scratch + L"\\file", "x");
         return scratch + L"\\file\\QUOR-RDS";
       },
       3, L"a.txt", kZipCreateFailed},
      {"a file held open", plain,
       [&held](const std::wstring& scratch) {
         WriteFileBytes(scratch + L"\\b.dll", "installed");
         held = CreateFileW((scratch + L"\\b.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         return scratch;
       },
       1, L"b.dll", kZipCreateFailed},
      {"damaged entries", {Entry("good.txt"), badCrc, cut, Entry("last.txt")}, fresh, 2, L"crc.txt", kZipChecksum},
      {"a name that leaves the folder", {Entry("a.txt"), Entry("../evil.dll")}, fresh, 1, L"../evil.dll",
       kZipUnsafeName},
      {"archived from \".\"", {baseFolder, Entry("./a.txt"), Entry("./docs/b.txt")}, fresh, 0, L"", kZipOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PayloadLibrary library(BuildZip(c.entries));
    ASSERT_NE(library.get(), nullptr) << "the payload library was not made";
    const std::wstring scratch = FreshFolder(L"report");
    const std::wstring target = c.prepare(scratch);
    // Comes directly before the call, so that debugger lines from building and loading the library
    // are not counted.
    DebugOutputCounter::Reset();
    ExtractReport report;
    report.entriesFailed = 99;  // a report is filled afresh
    // An EXPECT and not an ASSERT, so that a failure still reaches the CloseHandle below.
    EXPECT_TRUE(ExtractPayload(target, library.get(), &report));
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    // Cleared so that the next case, which may hold no file, does not close the same handle again.
    held = INVALID_HANDLE_VALUE;
    // Failed entries count as tried, and so does a folder entry: the case archived from "."
    // expects 3.
    EXPECT_EQ(report.entriesTried, static_cast<int>(c.entries.size()));
    EXPECT_EQ(report.entriesFailed, c.failed);
    EXPECT_EQ(report.complete(), c.failed == 0);
    EXPECT_EQ(report.firstFailedName, c.firstName);
    EXPECT_EQ(report.firstFailure, c.firstFailure) << WideToUtf8(ZipResultText(report.firstFailure));
    EXPECT_EQ(UnzipErrorLines(), c.failed);
  }
}

TEST_F(PayloadTest, AnUpdateReplacesAnInstalledReadOnlyFile) {
  const std::wstring target = FreshFolder();
  const std::wstring path = target + L"\\b.dll";
  WriteFileBytes(path, "installed");
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  if (!ReadOnlyIsEnforced(path)) GTEST_SKIP() << "read-only files are writable here (Wine as root)";
  PayloadLibrary library(BuildZip({Entry("a.txt"), Entry("b.dll", "new")}));
  ExtractReport report;
  EXPECT_TRUE(ExtractPayload(target, library.get(), &report));
  EXPECT_EQ(report.entriesFailed, 0);
  EXPECT_TRUE(report.complete());
  EXPECT_EQ(ReadFileBytes(path), "new");
}

TEST_F(PayloadTest, AllEntriesLandWithTheArchiveAttributeAndTheirDosTime) {
  const std::wstring target = FreshFolder() + L"\\QUOR-RDS";  // missing, its parent exists
  // A null module stands for the running program, the same place SamplePayloadRecords reads from.
  ASSERT_TRUE(ExtractPayload(target, nullptr));
  EXPECT_EQ(UnzipErrorLines(), 0);
  // Equal to the number of records, so no two entries fell on the same path and nothing extra was
  // left.
  EXPECT_EQ(ListFolder(target).size(), 71u);
  for (const CentralRecord& r : records_) {
    const WIN32_FILE_ATTRIBUTE_DATA info = Info(target + L"\\" + r.name);
    SCOPED_TRACE(WideToUtf8(r.name));
    EXPECT_EQ(info.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(info.nFileSizeLow, r.size);
    EXPECT_EQ(Ticks(info.ftCreationTime), ExpectedTicks(r));
    // Info asks for the attributes without opening the file for reading, so the checks themselves
    // do not move the access time.
    EXPECT_EQ(Ticks(info.ftLastAccessTime), ExpectedTicks(r));
    EXPECT_EQ(Ticks(info.ftLastWriteTime), ExpectedTicks(r));
  }
}

// Only the target folder itself is made, not its parents. True here means that the archive could
// be opened; whether files landed is told only by the report or by the 71 debugger lines, one for
// each entry.
TEST_F(PayloadTest, MissingParentFailsEachEntryButReportsTrue) {
  const std::wstring target = FreshFolder() + L"\\missing\\QUOR-RDS";
  EXPECT_TRUE(ExtractPayload(target, nullptr));
  EXPECT_EQ(UnzipErrorLines(), 71) << "last debugger line: " << DebugOutputCounter::Last();
  EXPECT_FALSE(Exists(target));
}

TEST_F(PayloadTest, ReplacesAnInstallationButNotTheFileOfARunningProgram) {
  const std::wstring target = FreshFolder();
  ASSERT_TRUE(ExtractPayload(target, nullptr));
  const std::wstring config = target + L"\\quorClientTunnel.cfg";
  // Taken from the first extraction, before the edit, so it is the content that the second run has
  // to bring back.
  const std::string shipped = ReadFileBytes(config);
  WriteFileBytes(config, "edited by the user");

  // The running program's file carries a time of its own, which a replaced file would lose.
  const std::wstring program = target + L"\\quor_client.exe";
  HANDLE file = CreateFileW(program.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const FILETIME mark = FileTimeFromUnix(1000000000);
  SetFileTime(file, nullptr, nullptr, &mark);
  CloseHandle(file);
  // Wine's own system libraries import zlib1.dll and ucrtbase.dll, and the loader looks in the
  // program's folder first, where the sample payload's stand-ins of those names would be taken.
  DeleteFileW((target + L"\\zlib1.dll").c_str());
  DeleteFileW((target + L"\\ucrtbase.dll").c_str());
  StartedProgram running(program);
  ASSERT_TRUE(running.started());
  // The log file shows that the program has really started. From then on Windows keeps its file
  // from being overwritten.
  ASSERT_TRUE(WaitFor([&] { return Exists(program + L".log"); }));

  DebugOutputCounter::Reset();
  EXPECT_TRUE(ExtractPayload(target, nullptr));
  // One line for the running program alone. The two deleted libraries are free to be written
  // again, and the edited configuration is replaced.
  EXPECT_EQ(UnzipErrorLines(), 1);
  EXPECT_EQ(Ticks(Info(program).ftLastWriteTime), Ticks(mark));
  // Compared inside EXPECT_TRUE so that a mismatch does not print both files.
  EXPECT_TRUE(ReadFileBytes(config) == shipped);
}

TEST_F(PayloadTest, TrailingBackslashGivesTheSamePaths) {
  const std::wstring root = FreshFolder();
  ASSERT_TRUE(ExtractPayload(root + L"\\plain", nullptr));
  ASSERT_TRUE(ExtractPayload(root + L"\\slashed\\", nullptr));
  // Shows that the trailing backslash led to no extra folder or oddly named entry beside the two
  // targets.
  EXPECT_EQ(ListFolder(root), (std::vector<std::wstring>{L"plain", L"slashed"}));
  EXPECT_EQ(ListFolder(root + L"\\plain"), ListFolder(root + L"\\slashed"));
  EXPECT_EQ(UnzipErrorLines(), 0);
}

TEST_F(PayloadTest, MissingResourceGivesFalseAndWritesNothing) {
  const std::wstring target = FreshFolder() + L"\\QUOR-RDS";
  ExtractReport report;
  // kernel32.dll is loaded in every Windows process and carries no such resource. GetModuleHandleW
  // adds no reference, so there is nothing to free.
  EXPECT_FALSE(ExtractPayload(target, GetModuleHandleW(L"kernel32.dll"), &report));
  EXPECT_FALSE(Exists(target));
  EXPECT_EQ(report.entriesTried, 0);
}

TEST_F(PayloadTest, CorruptArchiveGivesFalseAndWritesNothing) {
  HMODULE library = LoadLibraryExW(L"sysops_corrupt_payload.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(library, nullptr);
  const std::wstring target = FreshFolder() + L"\\QUOR-RDS";
  ExtractReport report;
  // An archive that cannot be opened as a whole gives false, no debugger line and no entry tried.
  // Damage to a single entry, by contrast, leaves the result true and is counted.
  EXPECT_FALSE(ExtractPayload(target, library, &report));
  EXPECT_FALSE(Exists(target));
  EXPECT_EQ(UnzipErrorLines(), 0);
  EXPECT_EQ(report.entriesTried, 0);
  FreeLibrary(library);
}

TEST_F(PayloadTest, OverlongFolderIsRefused) {
  // Three characters of drive and 257 of name make 260, one more than the longest path that fits.
  // The refusal comes before any entry is tried.
  const std::wstring target = L"C:\\" + std::wstring(257, L'x');
  ExtractReport report;
  EXPECT_FALSE(ExtractPayload(target, nullptr, &report));
  EXPECT_FALSE(Exists(target));
  EXPECT_EQ(report.entriesTried, 0);
}

// ---- Archives crafted here, carried as the payload resource of a library made for the test ----

namespace {

std::string Numbered(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "f%03d.txt", i);
  return name;
}

// The number makes each content unique, so swapped entries are noticed, and the tail varies the
// length. Entry 120 gets 120 % 37 = 9, so 450 z's; entry 37 gets none.
std::string ContentOf(int i) { return "entry " + std::to_string(i) + std::string(static_cast<size_t>(i % 37) * 50, 'z'); }

// The parameter goes to PayloadLibrary as asImage, so each test runs once with the archive read
// from memory and once from the library's file.
class CraftedPayloadTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { DebugOutputCounter::Reset(); }
  DebugOutputCounter debugOutput_;
};

}  // namespace

// Entries run on several threads; the report still counts each entry once and names the first
// failure in archive order.
TEST_P(CraftedPayloadTest, ManyEntriesWithFailuresAmongThem) {
  std::vector<ZipSpec> entries;
  for (int i = 0; i < 300; ++i) entries.push_back(Entry(Numbered(i), ContentOf(i)));
  // Two failures side by side: whichever thread finishes first, the report must name 120 and give
  // its reason, not that of 121.
  entries[120].corruptCrc = true;
  entries[121].truncateData = true;
  entries[250].sizeLie = 3;
  PayloadLibrary payload(BuildZip(entries), GetParam());
  ASSERT_NE(payload.get(), nullptr);
  const std::wstring target = FreshFolder() + L"\\QUOR-RDS";
  ExtractReport report;
  ASSERT_TRUE(ExtractPayload(target, payload.get(), &report));
  EXPECT_EQ(report.entriesTried, 300);
  EXPECT_EQ(report.entriesFailed, 3);
  EXPECT_EQ(report.firstFailedName, L"f120.txt");
  EXPECT_EQ(report.firstFailure, kZipChecksum);
  EXPECT_EQ(UnzipErrorLines(), 3);
  // 300 less the three failures: a failed entry must leave no partial file behind.
  EXPECT_EQ(ListFolder(target).size(), 297u);
  for (int i = 0; i < 300; ++i) {
    const std::wstring path = target + L"\\" + Utf8ToWide(Numbered(i));
    if (i == 120 || i == 121 || i == 250) {
      EXPECT_FALSE(Exists(path)) << i;
    } else {
      EXPECT_TRUE(ReadFileBytes(path) == ContentOf(i)) << i;
    }
  }
}

// Entries whose paths meet keep the outcome of archive order, whatever runs beside them.
TEST_P(CraftedPayloadTest, EntriesOnTheSamePathKeepArchiveOrder) {
  // Each entry here meets a later one: the same name twice, names that differ only in case, a file
  // against a folder in both directions, and a folder entry with a file below it.
  std::vector<ZipSpec> entries = {Entry("dup.txt", "first"), Entry("Case.TXT", "upper"), Entry("node", "a file"),
                                  Entry("tree/leaf.txt", "leaf"), Entry("dir/", "")};
  // Still refers to "dir/", so these two lines must stay ahead of the loop that adds more entries.
  // The attribute 0x10 is the Windows directory bit.
  entries.back().deflate = false;
  entries.back().externalAttributes = 0x10;
  // Sixty unrelated entries lie between the two halves of each pair, which gives the threads room
  // to run them out of order.
  for (int i = 0; i < 60; ++i) entries.push_back(Entry("sub/" + Numbered(i), ContentOf(i)));
  for (const ZipSpec& later : {Entry("node/inner.txt", "below a file"), Entry("tree", "over a folder"),
                               Entry("dir/x.txt", "in a folder entry"), Entry("case.txt", "lower"),
                               Entry("dup.txt", "second")}) {
    entries.push_back(later);
  }
  PayloadLibrary payload(BuildZip(entries), GetParam());
  ASSERT_NE(payload.get(), nullptr);
  const std::wstring target = FreshFolder() + L"\\QUOR-RDS";
  ExtractReport report;
  ASSERT_TRUE(ExtractPayload(target, payload.get(), &report));
  // node/inner.txt fails because node is a file by then, and tree because it is a folder. The
  // former comes first in the archive and is the one named; the other pairs simply let the later
  // entry win.
  EXPECT_EQ(report.entriesFailed, 2);
  EXPECT_EQ(report.firstFailedName, L"node/inner.txt");
  EXPECT_EQ(report.firstFailure, kZipCreateFailed);
  EXPECT_EQ(ReadFileBytes(target + L"\\dup.txt"), "second");
  EXPECT_EQ(ReadFileBytes(target + L"\\case.txt"), "lower");
  EXPECT_EQ(ReadFileBytes(target + L"\\node"), "a file");
  EXPECT_EQ(ReadFileBytes(target + L"\\tree\\leaf.txt"), "leaf");
  EXPECT_EQ(ReadFileBytes(target + L"\\dir\\x.txt"), "in a folder entry");
  EXPECT_EQ(ListFolder(target + L"\\sub").size(), 60u);
}

// An entry too large to be held whole is streamed beside the small ones; one whose sizes lie
// fails on its own.
TEST_P(CraftedPayloadTest, LargeEntriesAreStreamedBesideSmallOnes) {
  std::string big;
  for (int i = 0; big.size() < 10 * 1024 * 1024; ++i) big += "line " + std::to_string(i * 7919 % 100003) + "\n";
  std::vector<ZipSpec> entries;
  for (int i = 0; i < 20; ++i) entries.push_back(Entry(Numbered(i), ContentOf(i)));
  entries.push_back(Entry("large.bin", big));
  // The same content as the entry before, so the false size is the only difference and must be the
  // cause of the failure.
  entries.push_back(Entry("large-lying.bin", big));
  entries.back().sizeLie = -5;
  PayloadLibrary payload(BuildZip(entries), GetParam());
  ASSERT_NE(payload.get(), nullptr);
  const std::wstring target = FreshFolder() + L"\\QUOR-RDS";
  ExtractReport report;
  ASSERT_TRUE(ExtractPayload(target, payload.get(), &report));
  EXPECT_EQ(report.entriesFailed, 1);
  EXPECT_EQ(report.firstFailedName, L"large-lying.bin");
  // Here the false size ends in a data error and not in a checksum failure, as the damaged entry
  // in the test of many entries does.
  EXPECT_EQ(report.firstFailure, kZipDataError);
  // As a plain condition, a mismatch prints no more than the expression; EXPECT_EQ would print
  // both texts of 10 MiB.
  EXPECT_TRUE(ReadFileBytes(target + L"\\large.bin") == big);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(ReadFileBytes(target + L"\\" + Utf8ToWide(Numbered(i))) == ContentOf(i));
}

// The generator gives the two runs readable names, Data for false and Image for true, in place of
// the indexes 0 and 1.
INSTANTIATE_TEST_SUITE_P(LoadedAs, CraftedPayloadTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Image" : "Data"; });
