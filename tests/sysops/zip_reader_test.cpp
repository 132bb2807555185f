// The zip reader on archives crafted here: names, attributes, times, folders, bad data, and the
// names that must never be written. The archive times are checked with TZ=Asia/Shanghai (UTC+8,
// no daylight saving), which the test registration sets.
#include "sysops/zip_reader.h"

#include <gtest/gtest.h>

#include "test_support.h"

using namespace sysops_test;

namespace {

// The MS-DOS time every crafted entry carries, 2021-06-15 10:20:30 local, as UTC.
constexpr int64_t kDosTimeAsUnixUtc = 1623723630;  // 2021-06-15 02:20:30 UTC

// Owns the archive's bytes together with the handle opened on them. The reader is given a pointer
// into bytes_, so the destructor closes the handle first and the string is destroyed only after
// that.
class Archive {
 public:
  explicit Archive(std::string bytes) : bytes_(std::move(bytes)) {
    // Opens from the member, not from the parameter, whose contents have been moved away by now.
    // Bytes that are refused leave handle_ null, which is why tests assert on get() before they
    // rely on an entry.
    handle_ = OpenArchiveFromMemory(bytes_.data(), static_cast<uint32_t>(bytes_.size()));
  }
  ~Archive() { Close(); }
  // The last file written gets its times and is closed behind the reader's next step; closing the
  // archive settles everything.
  void Close() {
    // The null check and the reset below let a test close early to look at the written files,
    // while the destructor still calls Close again without closing the handle twice.
    if (handle_) CloseArchive(handle_);
    handle_ = nullptr;
  }
  ZipArchive* get() const { return handle_; }

  // Index -1 is allowed here too and yields the entry count in the index field. A failed lookup is
  // recorded as a test failure, but the entry is still returned and the test goes on.
  ArchiveEntry Entry(int32_t index) const {
    ArchiveEntry entry;
    EXPECT_EQ(GetArchiveEntry(handle_, index, &entry), kZipOk);
    return entry;
  }
  // Extracts entry `index` under its own name, as the payload extraction does.
  ZipResult Extract(int32_t index) const {
    ArchiveEntry entry;
    // The result is not checked. A failed lookup leaves the name empty, as
    // CountsEntriesAndRefusesOtherIndexes requires, and an empty name on a file entry is refused
    // at extraction, so the failure still reaches the caller.
    GetArchiveEntry(handle_, index, &entry);
    return ExtractArchiveEntry(handle_, index, entry.name);
  }

 private:
  std::string bytes_;
  ZipArchive* handle_ = nullptr;
};

// Sets only name and data and leaves the other fields at their ZipSpec defaults. Tests then change
// single fields on the result, such as deflate = false for a stored entry or corruptCrc for a
// damaged one.
ZipSpec File(const std::string& name, const std::string& data = "content") {
  ZipSpec entry;
  entry.name = name;
  entry.data = data;
  return entry;
}

// The caller supplies the trailing slash in the name. Attribute 0x10 is the MS-DOS directory bit;
// a folder has no data, so there is nothing to deflate.
ZipSpec Folder(const std::string& name) {
  ZipSpec entry;
  entry.name = name;
  entry.data = "";
  entry.deflate = false;
  entry.externalAttributes = 0x10;
  return entry;
}

// Queries the attributes by path without reading the contents, so the check itself does not
// disturb the last access time. On failure the test is marked failed and a zeroed structure comes
// back.
WIN32_FILE_ATTRIBUTE_DATA FileInfo(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA info{};
  EXPECT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info)) << WideToUtf8(path);
  return info;
}

}  // namespace

TEST(ZipReaderOpen, RefusesWhatIsNoArchive) {
  const std::string good = BuildZip({File("a.txt")});
  const std::string garbage = "PK\x03\x04 this is not really an archive";
  EXPECT_EQ(OpenArchiveFromMemory(nullptr, 0), nullptr);
  EXPECT_EQ(OpenArchiveFromMemory(garbage.data(), static_cast<uint32_t>(garbage.size())), nullptr);
  // The end record that locates the central directory sits at the very end of an archive, so the
  // first half alone has none.
  EXPECT_EQ(OpenArchiveFromMemory(good.data(), static_cast<uint32_t>(good.size() / 2)), nullptr);
  // The directory end's last byte cut off: its comment length cannot be read.
  EXPECT_EQ(OpenArchiveFromMemory(good.data(), static_cast<uint32_t>(good.size() - 1)), nullptr);
  // A central directory that promises more entries than it holds.
  std::string lying = good;
  // With no comment, the end record is the last 22 bytes. size - 12 is therefore its offset 10,
  // the low byte of the total entry count, and size - 14 is offset 8, the count on this disk. Both
  // are raised from 1 to 5 so that they agree with each other and only the directory contradicts
  // them.
  lying[lying.size() - 12] = 5;
  lying[lying.size() - 14] = 5;
  EXPECT_EQ(OpenArchiveFromMemory(lying.data(), static_cast<uint32_t>(lying.size())), nullptr);
}

// An archive in a file, between other bytes, reads as the same archive in memory does; one that
// the file does not hold whole does not open.
TEST(ZipReaderOpen, ReadsAnArchiveThatLiesInAFile) {
  // The three entries cover different reads through the file: times kept in the local header's
  // extra field, stored data and deflated data.
  ZipSpec timed = File("sub/timed.txt", "with its own times");
  timed.localExtra = ExtendedTimestamp(0x07, {1500000000, 1500000100, 1500000200});
  ZipSpec stored = File("stored.bin", std::string(10000, 's'));
  stored.deflate = false;
  const std::string zip = BuildZip({timed, stored, File("deflated.txt", std::string(20000, 'd'))});
  const std::wstring base = FreshFolder();
  const std::wstring path = base + L"\\holder.bin";
  // The four bytes in front make every offset inside the archive differ from its offset in the
  // file by 4. A reader that forgot to add the window's start would find the wrong bytes.
  WriteFileBytes(path, "head" + zip + "tail");
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);

  // Three refusals: no file, an empty window, and a window that starts half an archive late. The
  // last one ends at 4 + 1.5 times the archive's size, well past the file, which has only four
  // bytes after the archive.
  EXPECT_EQ(OpenArchiveFromFile(INVALID_HANDLE_VALUE, 4, static_cast<uint32_t>(zip.size())), nullptr);
  EXPECT_EQ(OpenArchiveFromFile(file, 4, 0), nullptr);
  EXPECT_EQ(OpenArchiveFromFile(file, 4 + zip.size() / 2, static_cast<uint32_t>(zip.size())), nullptr);

  // The same bytes opened from memory serve as the reference, so the loop compares the two sources
  // and needs no table of expected values.
  Archive inMemory(zip);
  ZipArchive* inFile = OpenArchiveFromFile(file, 4, static_cast<uint32_t>(zip.size()));
  ASSERT_NE(inFile, nullptr);
  ASSERT_EQ(SetExtractBaseFolder(inFile, base + L"\\out"), kZipOk);
  for (int32_t i = 0; i < 3; ++i) {
    ArchiveEntry entry;
    ASSERT_EQ(GetArchiveEntry(inFile, i, &entry), kZipOk);
    const ArchiveEntry expected = inMemory.Entry(i);
    EXPECT_EQ(entry.name, expected.name);
    EXPECT_EQ(entry.uncompressedSize, expected.uncompressedSize);
    EXPECT_EQ(Ticks(entry.accessTime), Ticks(expected.accessTime)) << i;
    EXPECT_EQ(Ticks(entry.creationTime), Ticks(expected.creationTime)) << i;
    EXPECT_EQ(ExtractArchiveEntry(inFile, i, entry.name), kZipOk) << i;
  }
  // The archive reads through the file handle, so it is closed first. Closing it also finishes the
  // last file written, which the checks below depend on.
  CloseArchive(inFile);
  CloseHandle(file);
  EXPECT_EQ(ReadFileBytes(base + L"\\out\\sub\\timed.txt"), "with its own times");
  EXPECT_EQ(Ticks(FileInfo(base + L"\\out\\sub\\timed.txt").ftLastWriteTime), Ticks(FileTimeFromUnix(1500000000)));
  // EXPECT_TRUE on a comparison, here and for other large contents, keeps a failure from printing
  // both strings in full.
  EXPECT_TRUE(ReadFileBytes(base + L"\\out\\stored.bin") == std::string(10000, 's'));
  EXPECT_TRUE(ReadFileBytes(base + L"\\out\\deflated.txt") == std::string(20000, 'd'));
}

TEST(ZipReaderOpen, CountsEntriesAndRefusesOtherIndexes) {
  Archive archive(BuildZip({File("a.txt"), File("b.txt"), File("c.txt")}));
  ASSERT_NE(archive.get(), nullptr);
  // Index -1 asks for the archive as a whole: the count comes back in the index field, and the
  // other fields stay empty or zero.
  const ArchiveEntry count = archive.Entry(-1);
  EXPECT_EQ(count.index, 3);
  EXPECT_TRUE(count.name.empty());
  EXPECT_EQ(count.attributes, 0u);
  EXPECT_EQ(Ticks(count.writeTime), 0u);

  ArchiveEntry entry;
  // The entry is filled in beforehand to show that a failing call clears the name and does not
  // merely leave the caller's old value alone.
  entry.name = L"left over";
  // Valid indexes run from 0 to 2, so 3 is the first one past the end. -2 shows that -1 is the
  // only negative index with a meaning.
  EXPECT_NE(GetArchiveEntry(archive.get(), 3, &entry), kZipOk);
  EXPECT_TRUE(entry.name.empty()) << "a failed request must not leave a name to extract under";
  EXPECT_NE(GetArchiveEntry(archive.get(), -2, &entry), kZipOk);
  // Looked up after the refused requests and out of order, so a failed lookup must not disturb
  // later ones.
  EXPECT_EQ(archive.Entry(1).name, L"b.txt");
  EXPECT_EQ(archive.Entry(1).index, 1);
}

TEST(ZipReaderOpen, BaseFolderStartsAsTheCurrentFolder) {
  const std::wstring folder = FreshFolder();
  // The current folder belongs to the whole process. The inner scope closes the archive before the
  // test moves away again, and moving away keeps later tests from running inside this folder,
  // which Windows would not let anyone delete meanwhile.
  ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
  {
    Archive archive(BuildZip({File("here.txt")}));
    EXPECT_EQ(archive.Extract(0), kZipOk);
  }
  SetCurrentDirectoryW(L"C:\\");
  EXPECT_EQ(ReadFileBytes(folder + L"\\here.txt"), "content");
}

// The stored name is the raw byte string put into the archive; the other is the wide name the
// reader must report for it.
struct NameCase {
  const char* stored;
  const wchar_t* name;
};

class ZipReaderNames : public ::testing::TestWithParam<NameCase> {};

// Only the reported name is checked and nothing is extracted, so the table can also hold names
// that extraction refuses.
TEST_P(ZipReaderNames, AppliesTheRulesUntilNoneApplies) {
  Archive archive(BuildZip({File(GetParam().stored)}));
  ASSERT_NE(archive.get(), nullptr);
  EXPECT_EQ(archive.Entry(0).name, GetParam().name);
}

// Drive prefixes, leading separators and a component followed by ".." are removed repeatedly:
// "a/../b/../c.txt" loses "a/../", then "b/../", and leaves "c.txt". Even ".." counts as a
// component that a following ".." removes, so "..\..\evil.dll" becomes "evil.dll", while
// "..\evil.dll" has nothing in front to remove and stays. The separators that remain keep the form
// they were stored in.
INSTANTIATE_TEST_SUITE_P(Table, ZipReaderNames, ::testing::Values(
    NameCase{"plain.dll", L"plain.dll"},
    NameCase{"C:\\dir\\a.txt", L"dir\\a.txt"},
    NameCase{"\\a.txt", L"a.txt"},
    NameCase{"//a.txt", L"a.txt"},
    NameCase{"x\\..\\y.txt", L"y.txt"},
    NameCase{"a/../b/../c.txt", L"c.txt"},
    NameCase{"a\\../b.txt", L"b.txt"},
    NameCase{"a/..\\b.txt", L"b.txt"},
    NameCase{"C:/x/../\\y.txt", L"y.txt"},
    NameCase{"a:b", L"b"},
    NameCase{"..\\..\\evil.dll", L"evil.dll"},
    NameCase{"\\\\server\\share\\..\\evil.dll", L"evil.dll"},
    NameCase{"..\\evil.dll", L"..\\evil.dll"},   // no rule applies: refused at extraction
    NameCase{"C:\\..\\x.dll", L"..\\x.dll"},
    // "." components, as archivers writing from "." store names, mean the folder itself.
    NameCase{"./quor_client.exe", L"quor_client.exe"},
    NameCase{".\\a.txt", L"a.txt"},
    NameCase{"./", L""},
    NameCase{".", L""},
    NameCase{"./docs/./sub/", L"docs/sub/"},
    NameCase{"a/.", L"a/"},
    NameCase{"././/a.txt", L"a.txt"},
    NameCase{"./C:/a.txt", L"a.txt"},
    NameCase{"./../evil.dll", L"evil.dll"},
    NameCase{"./..\\evil.dll", L"evil.dll"},
    NameCase{"./..", L".."},  // left to the safety rules
    NameCase{"..data/.x", L"..data/.x"},
    NameCase{".../a", L".../a"}));

TEST(ZipReaderNames, DecodesWithTheAnsiCodePage) {
  // Byte 0xE9 is "é" in code page 1252 but may be another character, or half of one, elsewhere, so
  // the expected name holds only there.
  if (GetACP() != 1252) GTEST_SKIP() << "needs the Western code page";
  Archive archive(BuildZip({File("caf\xe9.txt")}));
  EXPECT_EQ(archive.Entry(0).name, L"caf\u00e9.txt");
}

TEST(ZipReaderNames, SafeNameRules) {
  // Near misses that must pass: dots that do not make up a whole ".." component, "CONFIG.SYS",
  // which merely begins with a device name, "com10" with two digits and "LPT" with none.
  for (const wchar_t* name : {L"a.txt", L"dir\\b.txt", L"dir/sub/", L"..data", L"a..b", L"CONFIG.SYS", L"com10",
                              L"LPT", L"dir\\\\x.txt"}) {
    EXPECT_TRUE(IsSafeEntryName(name)) << WideToUtf8(name);
  }
  // Device names count in any component, in any case, and with an extension or a space after them,
  // as in "dir\AUX\x.txt" and "CON .txt". Trailing dots and spaces are refused because Windows
  // drops them, so the file written would have another name than the one checked. The superscript
  // one in the last name counts as a port digit on Windows.
  for (const wchar_t* name : {L"", L"..", L"..\\evil.dll", L"../evil.dll", L"a\\..\\..\\b", L"C:evil.dll",
                              L"readme.txt:stream", L"CON", L"con.txt", L"Nul", L"COM1", L"lpt9.log",
                              L"dir\\AUX\\x.txt", L"CON .txt", L"CONIN$", L"x.", L"x ", L"dir./y.txt",
                              L".\\x.txt", L"com\u00b9"}) {
    EXPECT_FALSE(IsSafeEntryName(name)) << WideToUtf8(name);
  }
}

class ZipReaderUnsafeNames : public ::testing::TestWithParam<const char*> {};

// Whatever the rules leave, an entry that would leave the base folder, write a stream or open a
// device is not written, and the entries around it still are.
TEST_P(ZipReaderUnsafeNames, AreEntryFailuresAndWriteNothing) {
  const std::wstring outer = FreshFolder();
  // The base lies two levels below the outer folder, so an entry that climbs one or two levels
  // lands in a folder that is listed below.
  const std::wstring base = outer + L"\\base\\inner";
  // Extraction creates the base folder itself but not the base's parent, so the parent has to
  // exist.
  CreateDirectoryW((outer + L"\\base").c_str(), nullptr);
  Archive archive(BuildZip({File("before.txt"), File(GetParam(), "evil"), File("after.txt")}));
  ASSERT_NE(archive.get(), nullptr);
  ASSERT_EQ(SetExtractBaseFolder(archive.get(), base), kZipOk);

  // Writing this file first also gives the "before.txt:stream" case an existing file to which a
  // stream could be attached.
  EXPECT_EQ(archive.Extract(0), kZipOk);
  EXPECT_NE(archive.Extract(1), kZipOk);
  EXPECT_EQ(archive.Extract(2), kZipOk);

  // Each level may hold only what belongs there. A stray file in the base, in its parent or in the
  // outer folder shows up in one of these three lists.
  EXPECT_EQ(ListFolder(base), (std::vector<std::wstring>{L"after.txt", L"before.txt"}));
  EXPECT_EQ(ListFolder(outer + L"\\base"), std::vector<std::wstring>{L"inner"});
  EXPECT_EQ(ListFolder(outer), std::vector<std::wstring>{L"base"});
  EXPECT_FALSE(Exists(L"C:\\evil.dll"));
}

// These names are first reduced by the rules and then judged: "sub\..\..\evil.dll" becomes
// "..\evil.dll", and "./CON" becomes "CON". "./" and "." become empty, which is a failure for a
// file entry, though the folder entry "./" succeeds in DotEntriesLandInTheBaseFolder.
INSTANTIATE_TEST_SUITE_P(Table, ZipReaderUnsafeNames, ::testing::Values(
    "..\\evil.dll", "../evil.dll", "..\\..", "sub\\..\\..\\evil.dll", "C:\\..\\evil.dll", "a/../../evil.dll",
    "before.txt:stream", "dir/a:b", "CON", "con.txt", "NUL", "COM1", "lpt1.log", "dir\\AUX\\x.txt",
    "x.", "x ", "dir./y.txt", "..", "./..", "./CON", "./", "."));

// The host says which half of the external attributes counts, and the last field is the Windows
// attribute value the reader must derive from it.
struct AttributeCase {
  uint8_t host;
  uint32_t external;
  uint32_t attributes;
};

class ZipReaderAttributes : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(ZipReaderAttributes, FollowTheHost) {
  ZipSpec entry = File("f.bin");
  entry.host = GetParam().host;
  entry.externalAttributes = GetParam().external;
  Archive archive(BuildZip({entry}));
  EXPECT_EQ(archive.Entry(0).attributes, GetParam().attributes);
}

// For hosts 0, 7, 11 and 14 the low byte is taken without bit 0x80, so 0xFFFF0020 gives 0x20. For
// hosts 3 and 19 the upper 16 bits are a Unix mode: 0x20 is the starting value, a missing write
// permission adds 0x01 and a directory adds 0x10. Thus 0x8124, octal 100444, gives 0x21, and
// 0x41ED, octal 40755, gives 0x30.
INSTANTIATE_TEST_SUITE_P(Table, ZipReaderAttributes, ::testing::Values(
    AttributeCase{0, 0x20, 0x20}, AttributeCase{0, 0x21, 0x21}, AttributeCase{0, 0x27, 0x27},
    AttributeCase{0, 0x10, 0x10}, AttributeCase{0, 0x80, 0x00}, AttributeCase{0, 0xFFFF0020, 0x20},
    AttributeCase{7, 0x22, 0x22}, AttributeCase{11, 0x01, 0x01}, AttributeCase{14, 0x24, 0x24},
    AttributeCase{3, 0x81A40000, 0x20},   // -rw-r--r--
    AttributeCase{3, 0x81240000, 0x21},   // -r--r--r--
    AttributeCase{3, 0x41ED0000, 0x30},   // drwxr-xr-x
    AttributeCase{3, 0x81A40007, 0x20},   // DOS bits are not read for Unix
    AttributeCase{19, 0x00000000, 0x21}));

namespace {

// What this file system keeps of the attributes when they are set on a file. Wine running as an
// ordinary user cannot keep hidden or system on a read-only file (Linux lets no one but root give
// a file without write permission its extended attributes); Windows keeps them all.
DWORD AttributesKeptHere(const std::wstring& folder, DWORD attributes) {
  const std::wstring path = folder + L"\\attributes.probe";
  WriteFileBytes(path, "");
  SetFileAttributesW(path.c_str(), attributes);
  const DWORD kept = GetFileAttributesW(path.c_str());
  // A read-only file cannot be deleted, so the marks are taken off before the probe is removed. A
  // probe left behind would also appear in later listings of the folder.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(path.c_str());
  return kept;
}

}  // namespace

TEST(ZipReaderAttributes, LandOnTheWrittenFile) {
  const std::wstring base = FreshFolder();
  ZipSpec readOnlyHidden = File("rh.txt");
  // 0x23 is read-only (0x01), hidden (0x02) and archive (0x20).
  readOnlyHidden.externalAttributes = 0x23;
  Archive archive(BuildZip({File("plain.txt"), readOnlyHidden}));
  ASSERT_EQ(SetExtractBaseFolder(archive.get(), base), kZipOk);
  ASSERT_EQ(archive.Extract(0), kZipOk);
  ASSERT_EQ(archive.Extract(1), kZipOk);
  // Closed before the attributes are read, because the last file may not be finished until the
  // reader's next step.
  archive.Close();
  EXPECT_EQ(GetFileAttributesW((base + L"\\plain.txt").c_str()), 0x20u);
  // Compared with what a probe file in the same folder retains from the same value, so the test
  // holds where the file system cannot keep all three marks.
  EXPECT_EQ(GetFileAttributesW((base + L"\\rh.txt").c_str()), AttributesKeptHere(base, 0x23));
}

TEST(ZipReaderTimes, DosTimeIsLocalTimeAsUtcOnAllThree) {
  TIME_ZONE_INFORMATION zone;
  GetTimeZoneInformation(&zone);
  // Windows gives the bias in minutes to add to local time to get UTC, so UTC+8 is -480. The
  // entry's 10:20:30 minus eight hours is the expected 02:20:30; in another zone the checks below
  // would fail for no fault of the reader.
  ASSERT_EQ(zone.Bias, -480) << "run with TZ=Asia/Shanghai";
  const std::wstring base = FreshFolder();
  Archive archive(BuildZip({File("t.txt")}));
  // This entry has no extra field, so its single MS-DOS time has to serve as write, access and
  // creation time alike.
  const ArchiveEntry entry = archive.Entry(0);
  const uint64_t expected = Ticks(FileTimeFromUnix(kDosTimeAsUnixUtc));
  EXPECT_EQ(Ticks(entry.writeTime), expected);
  EXPECT_EQ(Ticks(entry.accessTime), expected);
  EXPECT_EQ(Ticks(entry.creationTime), expected);

  ASSERT_EQ(SetExtractBaseFolder(archive.get(), base), kZipOk);
  ASSERT_EQ(archive.Extract(0), kZipOk);
  archive.Close();
  const WIN32_FILE_ATTRIBUTE_DATA info = FileInfo(base + L"\\t.txt");  // before any read
  EXPECT_EQ(Ticks(info.ftLastWriteTime), expected);
  EXPECT_EQ(Ticks(info.ftLastAccessTime), expected);
  EXPECT_EQ(Ticks(info.ftCreationTime), expected);
}

TEST(ZipReaderTimes, ExtendedTimestampOverridesWhatItsFlagsName) {
  // Three different values, each also different from the MS-DOS time, so swapped fields or a
  // missed override cannot go unnoticed.
  const int32_t tw = 1500000000, ta = 1600000000, tc = 1400000000;
  const uint64_t dos = Ticks(FileTimeFromUnix(kDosTimeAsUnixUtc));
  ZipSpec all = File("all.txt");
  // Flag bit 0 announces the write time, bit 1 the access time and bit 2 the creation time, and
  // the values follow in that order. A time whose bit is not set takes no room: with flags 5 the
  // second value is the creation time.
  all.localExtra = ExtendedTimestamp(7, {tw, ta, tc});
  ZipSpec writeOnly = File("write.txt");
  writeOnly.localExtra = ExtendedTimestamp(1, {tw});
  // The block put in front has the id 0x9999, a length of 2 and the data "xy". Its length of 6
  // bytes is passed explicitly because the zero byte would otherwise end the literal early.
  ZipSpec writeAndCreation = File("wc.txt");
  // Another block first: the reader must walk the extra field, not assume "UT" leads.
  writeAndCreation.localExtra = std::string("\x99\x99\x02\x00xy", 6) + ExtendedTimestamp(5, {tw, tc});
  ZipSpec cutShort = File("cut.txt");
  cutShort.localExtra = ExtendedTimestamp(7, {tw});  // announces three times, holds one
  Archive archive(BuildZip({all, writeOnly, writeAndCreation, cutShort}));

  ArchiveEntry e = archive.Entry(0);
  EXPECT_EQ(Ticks(e.writeTime), Ticks(FileTimeFromUnix(tw)));
  EXPECT_EQ(Ticks(e.accessTime), Ticks(FileTimeFromUnix(ta)));
  EXPECT_EQ(Ticks(e.creationTime), Ticks(FileTimeFromUnix(tc)));
  e = archive.Entry(1);
  EXPECT_EQ(Ticks(e.writeTime), Ticks(FileTimeFromUnix(tw)));
  EXPECT_EQ(Ticks(e.accessTime), dos);
  EXPECT_EQ(Ticks(e.creationTime), dos);
  e = archive.Entry(2);
  EXPECT_EQ(Ticks(e.writeTime), Ticks(FileTimeFromUnix(tw)));
  EXPECT_EQ(Ticks(e.accessTime), dos);
  EXPECT_EQ(Ticks(e.creationTime), Ticks(FileTimeFromUnix(tc)));
  // The one time that is present is used even though the block is too short for its flags; the
  // access time falls back to the MS-DOS time.
  e = archive.Entry(3);
  EXPECT_EQ(Ticks(e.writeTime), Ticks(FileTimeFromUnix(tw)));
  EXPECT_EQ(Ticks(e.accessTime), dos);

  const std::wstring base = FreshFolder();
  ASSERT_EQ(SetExtractBaseFolder(archive.get(), base), kZipOk);
  ASSERT_EQ(archive.Extract(0), kZipOk);
  archive.Close();
  const WIN32_FILE_ATTRIBUTE_DATA info = FileInfo(base + L"\\all.txt");
  EXPECT_EQ(Ticks(info.ftLastWriteTime), Ticks(FileTimeFromUnix(tw)));
  EXPECT_EQ(Ticks(info.ftLastAccessTime), Ticks(FileTimeFromUnix(ta)));
  // Creation time on disk is compared on Windows only; the write and access times above are
  // required under Wine as well.
  if (!RunningOnWine()) {
    EXPECT_EQ(Ticks(info.ftCreationTime), Ticks(FileTimeFromUnix(tc)));
  }
}

TEST(ZipReaderFolders, FolderEntriesCreateEachLevel) {
  const std::wstring base = FreshFolder() + L"\\new";  // the base folder itself is made too
  // "x\y\z.txt" comes without folder entries, so extracting the file has to create its parents.
  // "a/b/c/" is a single entry that needs three levels.
  Archive archive(BuildZip({Folder("docs/"), Folder("a/b/c/"), File("a/b/c/deep.txt"), File("x\\y\\z.txt")}));
  ASSERT_EQ(SetExtractBaseFolder(archive.get(), base), kZipOk);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(archive.Extract(i), kZipOk) << i;
  archive.Close();
  EXPECT_TRUE(IsFolder(base + L"\\docs"));
  EXPECT_TRUE(ListFolder(base + L"\\docs").empty());
  EXPECT_TRUE(IsFolder(base + L"\\a\\b\\c"));
  EXPECT_EQ(ReadFileBytes(base + L"\\a\\b\\c\\deep.txt"), "content");
  EXPECT_EQ(ReadFileBytes(base + L"\\x\\y\\z.txt"), "content");
}

// bsdtar and Windows' tar, archiving ".", write "./" and "./name" entries.
TEST(ZipReaderFolders, DotEntriesLandInTheBaseFolder) {
  const std::wstring base = FreshFolder() + L"\\new";
  ZipSpec unixFolder = Folder("./");
  // With host 3 the folder is recognised by its Unix mode, not by the MS-DOS bit that Folder sets.
  unixFolder.host = 3;
  unixFolder.externalAttributes = 0x41ED0000;  // drwxr-xr-x
  Archive archive(BuildZip({unixFolder, Folder("./docs/"), File("./a.txt"), File("./docs/./b.txt")}));
  ASSERT_EQ(SetExtractBaseFolder(archive.get(), base), kZipOk);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(archive.Extract(i), kZipOk) << i;
  archive.Close();
  // "./" stands for the base itself and "./docs/" for a folder directly in it, so nothing named
  // "." may appear here.
  EXPECT_EQ(ListFolder(base), (std::vector<std::wstring>{L"a.txt", L"docs"}));
  EXPECT_EQ(ReadFileBytes(base + L"\\a.txt"), "content");
  EXPECT_EQ(ReadFileBytes(base + L"\\docs\\b.txt"), "content");
}

TEST(ZipReaderFolders, MissingParentOfTheBaseFailsFilesButNotFolders) {
  // Two levels are missing and extraction creates only the last one, so this base can never come
  // into being.
  const std::wstring base = FreshFolder() + L"\\missing\\base";
  Archive archive(BuildZip({Folder("docs/"), File("a.txt")}));
  ASSERT_EQ(SetExtractBaseFolder(archive.get(), base), kZipOk);
  EXPECT_EQ(archive.Extract(0), kZipOk);  // a folder that cannot be made is no entry failure
  EXPECT_NE(archive.Extract(1), kZipOk);
  EXPECT_FALSE(Exists(base));
}

TEST(ZipReaderFiles, EmptyEntriesGiveEmptyFiles) {
  const std::wstring base = FreshFolder();
  // Stored empty data takes up no bytes at all, while an empty deflate stream still has some to
  // decode, so both forms are tried.
  ZipSpec stored = File("stored.txt", "");
  stored.deflate = false;
  Archive archive(BuildZip({stored, File("deflated.txt", "")}));
  ASSERT_EQ(SetExtractBaseFolder(archive.get(), base), kZipOk);
  EXPECT_EQ(archive.Extract(0), kZipOk);
  EXPECT_EQ(archive.Extract(1), kZipOk);
  archive.Close();
  EXPECT_EQ(ReadFileBytes(base + L"\\stored.txt"), "");
  EXPECT_EQ(ReadFileBytes(base + L"\\deflated.txt"), "");
}

TEST(ZipReaderFiles, LargeEntriesRoundTripAndReplaceExistingFiles) {
  const std::wstring base = FreshFolder();
  std::string big;
  for (int i = 0; big.size() < 3 * 1024 * 1024; ++i) big += "line " + std::to_string(i * 7919 % 100003) + "\n";
  // 1,500,000 bytes is below the 2 MiB bound, so this entry is held whole, while the 3 MiB one is
  // streamed.
  ZipSpec stored = File("stored.bin", big.substr(0, 1500000));
  stored.deflate = false;
  // The largest entry held whole, and one past that bound, streamed.
  const std::string whole = big.substr(0, 2 * 1024 * 1024);
  WriteFileBytes(base + L"\\big.txt", "old content that is replaced");
  WriteFileBytes(base + L"\\whole.txt", "old content that is replaced");
  Archive archive(BuildZip({File("big.txt", big), stored, File("whole.txt", whole)}));
  ASSERT_EQ(SetExtractBaseFolder(archive.get(), base), kZipOk);
  EXPECT_EQ(archive.Extract(0), kZipOk);
  EXPECT_EQ(archive.Extract(1), kZipOk);
  EXPECT_EQ(archive.Extract(2), kZipOk);
  archive.Close();
  EXPECT_TRUE(ReadFileBytes(base + L"\\big.txt") == big);
  EXPECT_TRUE(ReadFileBytes(base + L"\\stored.bin") == big.substr(0, 1500000));
  EXPECT_TRUE(ReadFileBytes(base + L"\\whole.txt") == whole);
}

// A file already there is written over in place: none of its longer old content is left past the
// entry's bytes, whether the entry is held whole, streamed, or streamed and found damaged, and
// the entry's attributes and times replace the old file's.
TEST(ZipReaderFiles, WrittenOverLongerFilesLeaveNoOldBytes) {
  const std::wstring base = FreshFolder();
  std::string data;
  for (int i = 0; data.size() < 3 * 1024 * 1024; ++i) data += "word " + std::to_string(i * 7901 % 100043) + "\n";
  ZipSpec readOnly = File("whole.dll", data.substr(0, 100000));
  // Read-only together with archive. The mark has to be set after the contents are written, and it
  // must not carry over to the entries that follow, which line up with the 0x20 check at the end.
  readOnly.externalAttributes = 0x21;
  ZipSpec stored = File("stored.dll", data.substr(0, 200000));
  stored.deflate = false;
  ZipSpec damaged = File("damaged.dll", data);
  damaged.corruptCrc = true;
  // The order matters: the loop expects indexes 0 to 3 to succeed, and the damaged entry is index
  // 4.
  const std::vector<ZipSpec> entries{readOnly, stored, File("streamed.dll", data), File("empty.dll", ""), damaged};
  const auto path = [&](const ZipSpec& entry) { return base + L"\\" + Utf8ToWide(entry.name); };
  // 4 MiB is longer than any of the entries, the largest being just over 3 MiB, so every file has
  // to be shortened after it is written.
  for (const ZipSpec& entry : entries) WriteFileBytes(path(entry), std::string(4 * 1024 * 1024, 'o'));
  Archive archive(BuildZip(entries));
  ASSERT_EQ(SetExtractBaseFolder(archive.get(), base), kZipOk);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(archive.Extract(i), kZipOk) << entries[i].name;
  // At about 3 MiB this entry is streamed, so its checksum is known only after all of its bytes
  // have been written.
  EXPECT_EQ(archive.Extract(4), kZipChecksum);
  archive.Close();
  // The damaged entry is compared as well: only its recorded checksum is wrong, so the bytes
  // written equal its data, with nothing of the old file behind them.
  for (const ZipSpec& entry : entries) EXPECT_TRUE(ReadFileBytes(path(entry)) == entry.data) << entry.name;
  EXPECT_EQ(GetFileAttributesW(path(readOnly).c_str()), 0x21u);
  EXPECT_EQ(GetFileAttributesW(path(stored).c_str()), 0x20u);
  EXPECT_EQ(Ticks(FileInfo(path(stored)).ftLastWriteTime), Ticks(FileTimeFromUnix(kDosTimeAsUnixUtc)));
}

// The second file of a name is created only once the first is closed: the later one wins.
TEST(ZipReaderFiles, RepeatedNamesLeaveTheLastEntry) {
  const std::wstring base = FreshFolder();
  Archive archive(BuildZip({File("twice.txt", "first"), File("twice.txt", "second")}));
  ASSERT_EQ(SetExtractBaseFolder(archive.get(), base), kZipOk);
  EXPECT_EQ(archive.Extract(0), kZipOk);
  EXPECT_EQ(archive.Extract(1), kZipOk);
  archive.Close();
  EXPECT_EQ(ReadFileBytes(base + L"\\twice.txt"), "second");
}

TEST(ZipReaderFiles, BadDataIsAnEntryFailure) {
  const std::wstring base = FreshFolder();
  ZipSpec badCrc = File("crc.txt", "the checksum of this text is wrong");
  badCrc.corruptCrc = true;
  ZipSpec cut = File("cut.txt", std::string(5000, 'x') + "tail");
  // Two cuts are tried, one in a deflate stream and one in stored bytes. For both, the test asks
  // only for some failure, while the wrong checksum above must give its own result code.
  cut.truncateData = true;
  ZipSpec cutStored = File("cutstored.txt", std::string(5000, 'y'));
  cutStored.deflate = false;
  cutStored.truncateData = true;
  Archive archive(BuildZip({badCrc, cut, cutStored, File("good.txt")}));
  ASSERT_NE(archive.get(), nullptr);
  ASSERT_EQ(SetExtractBaseFolder(archive.get(), base), kZipOk);
  EXPECT_EQ(archive.Extract(0), kZipChecksum);
  EXPECT_NE(archive.Extract(1), kZipOk);
  EXPECT_NE(archive.Extract(2), kZipOk);
  // A good entry after three failures shows that a failed entry leaves the archive usable for the
  // next one.
  EXPECT_EQ(archive.Extract(3), kZipOk);
  archive.Close();
  EXPECT_EQ(ReadFileBytes(base + L"\\good.txt"), "content");
}

// Entries of up to 2 MiB are held whole, larger ones streamed: sizes that disagree with the data
// fail either way, stored or deflated, whichever way they lie.
struct SizeLieCase {
  // Also the suffix of the generated test name, so it must be unique and consist of letters,
  // digits and underscores.
  const char* label;
  size_t size;
  bool deflate;
  // The deviation of the recorded uncompressed size from the real one: 1 claims a byte too many,
  // -1 a byte too few.
  int32_t lie;
};

// GoogleTest finds this overload through the parameter's type and prints the label; without it a
// failure would show the structure as raw bytes. It has to stay in the same namespace as the type.
void PrintTo(const SizeLieCase& c, std::ostream* os) { *os << c.label; }

class ZipReaderSizeLies : public ::testing::TestWithParam<SizeLieCase> {};

TEST_P(ZipReaderSizeLies, AreDataErrors) {
  const SizeLieCase& c = GetParam();
  const std::wstring base = FreshFolder(Utf8ToWide(c.label));
  std::string data;
  for (int i = 0; data.size() < c.size; ++i) data += "block " + std::to_string(i * 7919 % 100003) + "\n";
  // The loop stops only after passing the wanted size, so the text is cut to the exact length. For
  // size 0 the loop does not run and the data stays empty.
  data.resize(c.size);
  ZipSpec lying = File("lying.bin", data);
  lying.deflate = c.deflate;
  lying.sizeLie = c.lie;
  Archive archive(BuildZip({lying, File("after.txt")}));
  ASSERT_EQ(SetExtractBaseFolder(archive.get(), base), kZipOk);
  // The result must be the data error, not the checksum error: the data and its checksum agree,
  // and only the size is wrong.
  EXPECT_EQ(archive.Extract(0), kZipDataError);
  EXPECT_EQ(archive.Extract(1), kZipOk);
  archive.Close();
  EXPECT_EQ(ReadFileBytes(base + L"\\after.txt"), "content");
}

INSTANTIATE_TEST_SUITE_P(Table, ZipReaderSizeLies, ::testing::Values(
    SizeLieCase{"whole_deflated_longer", 5000, true, 1},
    SizeLieCase{"whole_deflated_shorter", 5000, true, -1},
    SizeLieCase{"whole_stored_longer", 5000, false, 1},
    SizeLieCase{"whole_stored_shorter", 5000, false, -1},
    SizeLieCase{"empty_deflated_longer", 0, true, 1},
    SizeLieCase{"streamed_deflated_longer", 9 * 1024 * 1024, true, 1},
    SizeLieCase{"streamed_deflated_shorter", 9 * 1024 * 1024, true, -1},
    SizeLieCase{"streamed_stored_shorter", 9 * 1024 * 1024, false, -1},
    SizeLieCase{"whole_deflated_at_the_bound_longer", 2 * 1024 * 1024, true, 1},
    SizeLieCase{"streamed_deflated_past_the_bound_longer", 2 * 1024 * 1024 + 1, true, 1},
    SizeLieCase{"streamed_deflated_past_the_bound_shorter", 3 * 1024 * 1024, true, -1},
    SizeLieCase{"streamed_stored_past_the_bound_shorter", 3 * 1024 * 1024, false, -1}),
    [](const ::testing::TestParamInfo<SizeLieCase>& info) { return std::string(info.param.label); });

// A damaged entry of ordinary size is checked before its file is touched: the installed file
// stays as it was.
TEST(ZipReaderFiles, DamagedDataLeavesTheInstalledFile) {
  // Both entries are far below 2 MiB, so they are decoded and checked in memory before the target
  // is opened.
  const std::wstring base = FreshFolder();
  WriteFileBytes(base + L"\\crc.dll", "installed");
  WriteFileBytes(base + L"\\cut.dll", "installed");
  ZipSpec badCrc = File("crc.dll", "new data whose checksum is wrong");
  badCrc.corruptCrc = true;
  ZipSpec cut = File("cut.dll", std::string(5000, 'x'));
  cut.truncateData = true;
  Archive archive(BuildZip({badCrc, cut}));
  ASSERT_EQ(SetExtractBaseFolder(archive.get(), base), kZipOk);
  EXPECT_EQ(archive.Extract(0), kZipChecksum);
  EXPECT_NE(archive.Extract(1), kZipOk);
  archive.Close();
  EXPECT_EQ(ReadFileBytes(base + L"\\crc.dll"), "installed");
  EXPECT_EQ(ReadFileBytes(base + L"\\cut.dll"), "installed");
}

// A damaged entry up to the whole-entry bound fails before its file is touched; one past it is
// streamed, still checked, and keeps what it wrote.
struct BoundCase {
  const char* label;
  size_t size;
  bool deflate;
  bool cut;  // the stored data cut short, rather than a wrong CRC-32
  ZipResult result;
  // True for entries held whole, which are checked before writing; false for streamed ones, whose
  // old contents are already gone when the damage is found.
  bool installedStays;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.label; }

class ZipReaderDamageAtTheBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(ZipReaderDamageAtTheBound, IsFoundBeforeOrWhileWriting) {
  const BoundCase& c = GetParam();
  const std::wstring base = FreshFolder(Utf8ToWide(c.label));
  WriteFileBytes(base + L"\\entry.dll", "installed");
  std::string data;
  for (int i = 0; data.size() < c.size; ++i) data += "cell " + std::to_string(i * 7907 % 100019) + "\n";
  data.resize(c.size);
  ZipSpec damaged = File("entry.dll", data);
  damaged.deflate = c.deflate;
  // Exactly one kind of damage per case, so the expected result can have only one cause.
  damaged.corruptCrc = !c.cut;
  damaged.truncateData = c.cut;
  Archive archive(BuildZip({damaged, File("after.txt")}));
  ASSERT_EQ(SetExtractBaseFolder(archive.get(), base), kZipOk);
  EXPECT_EQ(archive.Extract(0), c.result);
  EXPECT_EQ(archive.Extract(1), kZipOk);
  archive.Close();
  const std::string left = ReadFileBytes(base + L"\\entry.dll");
  if (c.installedStays) {
    EXPECT_EQ(left, "installed");
  } else {
    // The old file was opened and overwritten before the end of the data could be checked. With a
    // wrong checksum the bytes themselves are right, so the whole entry must be there despite the
    // failure.
    EXPECT_NE(left, "installed");
    EXPECT_TRUE(c.cut || left == data) << "a streamed entry with a wrong checksum is written whole";
  }
  EXPECT_EQ(ReadFileBytes(base + L"\\after.txt"), "content");
}

// 2 * 1024 * 1024 = 2,097,152 bytes is the largest size held whole; one byte more is the smallest
// streamed size. The cases on either side pin the bound exactly.
INSTANTIATE_TEST_SUITE_P(Table, ZipReaderDamageAtTheBound, ::testing::Values(
    BoundCase{"whole_deflated_bad_crc", 2 * 1024 * 1024, true, false, kZipChecksum, true},
    BoundCase{"whole_stored_bad_crc", 2 * 1024 * 1024, false, false, kZipChecksum, true},
    BoundCase{"whole_stored_cut", 2 * 1024 * 1024, false, true, kZipDataError, true},
    BoundCase{"streamed_deflated_bad_crc", 2 * 1024 * 1024 + 1, true, false, kZipChecksum, false},
    BoundCase{"streamed_stored_bad_crc", 3 * 1024 * 1024, false, false, kZipChecksum, false},
    BoundCase{"streamed_deflated_bad_crc_large", 9 * 1024 * 1024, true, false, kZipChecksum, false}),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.label); });

TEST(ZipReaderFiles, StreamedEntriesRoundTripWithTheirTimes) {
  const std::wstring base = FreshFolder();
  std::string big;
  for (int i = 0; big.size() < 9 * 1024 * 1024 + 123; ++i) big += "row " + std::to_string(i * 104729 % 1000003) + "\n";
  ZipSpec stored = File("stored.bin", big);
  stored.deflate = false;
  Archive archive(BuildZip({File("deflated.bin", big), stored}));
  ASSERT_EQ(SetExtractBaseFolder(archive.get(), base), kZipOk);
  EXPECT_EQ(archive.Extract(0), kZipOk);
  EXPECT_EQ(archive.Extract(1), kZipOk);
  archive.Close();
  for (const wchar_t* name : {L"\\deflated.bin", L"\\stored.bin"}) {
    EXPECT_TRUE(ReadFileBytes(base + name) == big) << WideToUtf8(name);
    // Only the write time is compared, because reading the contents just above may already have
    // changed the access time.
    EXPECT_EQ(Ticks(FileInfo(base + name).ftLastWriteTime), Ticks(FileTimeFromUnix(kDosTimeAsUnixUtc)));
  }
}

TEST(ZipReaderFiles, EncryptedEntriesAreRefusedBeforeTheFileIsTouched) {
  const std::wstring base = FreshFolder();
  WriteFileBytes(base + L"\\secret.txt", "installed");
  ZipSpec encrypted = File("secret.txt", "garbage");
  // Bit 0 of an entry's general purpose flags marks it as encrypted. The data itself is plain, so
  // the refusal has to come from the flag.
  encrypted.flags = 1;
  Archive archive(BuildZip({encrypted}));
  ASSERT_EQ(SetExtractBaseFolder(archive.get(), base), kZipOk);
  EXPECT_EQ(archive.Extract(0), kZipNeedsPassword);
  EXPECT_EQ(ReadFileBytes(base + L"\\secret.txt"), "installed");
}

// An update replaces an installed file whatever its marks; the new file carries the entry's
// attributes. Read-only is the one Windows enforces, and Wine only for an ordinary user.
TEST(ZipReaderFiles, MarkedExistingFileIsReplaced) {
  // The DWORD braces give all elements one type, which the braced list needs in a range-based for.
  for (const DWORD marks : {DWORD{FILE_ATTRIBUTE_READONLY}, DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_SYSTEM},
                            DWORD{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}}) {
    SCOPED_TRACE(marks);
    const std::wstring base = FreshFolder();
    const std::wstring path = base + L"\\locked.dll";
    WriteFileBytes(path, "installed");
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), marks));
    if (marks & FILE_ATTRIBUTE_READONLY && !ReadOnlyIsEnforced(path))
      GTEST_SKIP() << "read-only files are writable here (Wine as root)";
    Archive archive(BuildZip({File("locked.dll", "new")}));
    ASSERT_EQ(SetExtractBaseFolder(archive.get(), base), kZipOk);
    EXPECT_EQ(archive.Extract(0), kZipOk);
    // Read while the archive is still open: the new contents and attributes must be in place when
    // the extraction returns, not only after closing.
    EXPECT_EQ(ReadFileBytes(path), "new");
    // An exact comparison, so none of the old file's marks may be merged into the entry's own
    // attributes.
    EXPECT_EQ(GetFileAttributesW(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  }
}

TEST(ZipReaderFiles, ReadOnlyFileInUseStaysAsItWas) {
  const std::wstring base = FreshFolder();
  const std::wstring path = base + L"\\busy.dll";
  WriteFileBytes(path, "installed");
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  if (!ReadOnlyIsEnforced(path)) GTEST_SKIP() << "read-only files are writable here (Wine as root)";
  // Read back instead of assumed, so that the final comparison uses what the file system really
  // kept.
  const DWORD marked = GetFileAttributesW(path.c_str());
  HeldFile held(path);
  Archive archive(BuildZip({File("busy.dll", "new")}));
  ASSERT_EQ(SetExtractBaseFolder(archive.get(), base), kZipOk);
  EXPECT_EQ(archive.Extract(0), kZipCreateFailed);
  EXPECT_EQ(ReadFileBytes(path), "installed");
  // Replacing a read-only file means taking its mark off first. When the file then cannot be
  // opened for writing, the mark has to be restored.
  EXPECT_EQ(GetFileAttributesW(path.c_str()), marked) << "its mark back";
}

TEST(ZipReaderFiles, FileOpenElsewhereWithoutSharingStaysAsItWas) {
  const std::wstring base = FreshFolder();
  const std::wstring path = base + L"\\busy.dll";
  WriteFileBytes(path, "installed");
  // Share mode 0 denies every other open while this handle lives, so the reader cannot open the
  // target for writing.
  HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Archive archive(BuildZip({File("busy.dll", "new")}));
  ASSERT_EQ(SetExtractBaseFolder(archive.get(), base), kZipOk);
  EXPECT_EQ(archive.Extract(0), kZipCreateFailed);
  // The handle must be released before the contents are checked, as it would keep the test itself
  // out too.
  CloseHandle(held);
  EXPECT_EQ(ReadFileBytes(path), "installed");
}

TEST(ZipReaderPaths, TrailingSeparatorOfTheBaseMakesNoDifference) {
  const std::wstring root = FreshFolder();
  // No separator, a backslash and a forward slash at the end. A separator doubled or left out
  // would put the file in another folder, which the listings below would show.
  for (const std::wstring& given : {root + L"\\one", root + L"\\two\\", root + L"\\three/"}) {
    Archive archive(BuildZip({File("sub/f.txt")}));
    ASSERT_EQ(SetExtractBaseFolder(archive.get(), given), kZipOk);
    EXPECT_EQ(archive.Extract(0), kZipOk);
  }
  EXPECT_EQ(ListFolder(root), (std::vector<std::wstring>{L"one", L"three", L"two"}));
  for (const wchar_t* folder : {L"\\one", L"\\two", L"\\three"}) {
    EXPECT_EQ(ListFolder(root + folder), std::vector<std::wstring>{L"sub"});
    EXPECT_EQ(ReadFileBytes(root + folder + L"\\sub\\f.txt"), "content");
  }
}

TEST(ZipReaderPaths, TargetPathsStopAt259Characters) {
  const std::wstring root = FreshFolder();
  std::wstring base = root + L"\\";
  // Pads the base to exactly 200 characters whatever the test folder's length. The subtraction is
  // unsigned, so the folder's path with its separator must not exceed 200.
  base += std::wstring(200 - base.size(), L'b');
  ASSERT_TRUE(CreateDirectoryW(base.c_str(), nullptr));
  // 259 - 201 = 58 characters. A name of 58 gives a path of exactly 259, the longest allowed; one
  // of 59 gives 260 and must fail.
  const size_t room = 259 - (base.size() + 1);  // what is left for the name after "base\"
  const std::string fits(room, 'f');
  const std::string tooLong(room + 1, 'g');
  Archive archive(BuildZip({File(fits), File(tooLong), File(std::string(300, 'h'))}));
  ASSERT_EQ(SetExtractBaseFolder(archive.get(), base), kZipOk);
  EXPECT_EQ(archive.Extract(0), kZipOk);
  EXPECT_EQ(archive.Extract(1), kZipPathTooLong);
  EXPECT_NE(archive.Extract(2), kZipOk);
  EXPECT_EQ(ListFolder(base), std::vector<std::wstring>{std::wstring(room, L'f')});
}

TEST(ZipReaderPaths, BaseFoldersOver259CharactersAreRefused) {
  Archive archive(BuildZip({File("a.txt")}));
  // 3 + 255 = 258 characters, and 259 with the separator that joins the names. One more letter
  // makes 260 and is refused, whether the separator is added or already given.
  EXPECT_EQ(SetExtractBaseFolder(archive.get(), L"C:\\" + std::wstring(255, L'x')), kZipOk);   // 259 with "\"
  EXPECT_NE(SetExtractBaseFolder(archive.get(), L"C:\\" + std::wstring(256, L'x')), kZipOk);
  EXPECT_NE(SetExtractBaseFolder(archive.get(), L"C:\\" + std::wstring(256, L'x') + L"\\"), kZipOk);
  // A null archive must be answered with an error code, not dereferenced.
  EXPECT_NE(SetExtractBaseFolder(nullptr, L"C:\\"), kZipOk);
}
