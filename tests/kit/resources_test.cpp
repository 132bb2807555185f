/*
 * Checks how the resource manager finds layout and image bytes, in an installed zip archive or on
 * disk, and when it refuses them. The manager is reached through static calls and keeps its
 * settings between them, so the fixture resets it around each of its tests and swaps the disk for
 * a map that records the requested paths. Its tests build an archive in memory, install it, look
 * names up and compare the bytes and, where it matters, the recorded reads. The last three tests
 * do without the fixture: they exercise the zip reader, the UTF-8 conversion and the built-in file
 * read directly.
 */
#include "kit/core/resources.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "kit/core/zip_archive.h"
#include "zip_test_support.h"

namespace DuiLib {
namespace {

using testing_support::MakeZip;
using testing_support::ZipEntry;

std::string AsString(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Files "on disk" for the readFile hook, and the paths it was asked for.
class ResourcesTest : public testing::Test {
 protected:
  // Reset comes first so that a path, language or archive left by an earlier test can't leak in;
  // the hook is set afterwards so the reset can't discard it.
  void SetUp() override {
    CResourceManager::Reset();
    ResourcePlatform platform;
    // On a miss the hook returns false and leaves the output buffer as it was, but the path is
    // recorded either way, so failed lookups count in reads_ too.
    platform.readFile = [this](const std::wstring& path, std::vector<uint8_t>& out) {
      reads_.push_back(path);
      auto it = disk_.find(path);
      if (it == disk_.end()) return false;
      out.assign(it->second.begin(), it->second.end());
      return true;
    };
    CResourceManager::SetPlatform(platform);
  }
  // The hook captured this fixture's address, so the manager has to drop it before the fixture is
  // destroyed.
  void TearDown() override { CResourceManager::Reset(); }

  // Call it once per test: a second archive is refused while one is installed, and archive_ would
  // already have been overwritten. A failed ASSERT here leaves this helper, not the calling test.
  // The third field of an entry selects deflate when true and plain storage when false.
  void Install(const std::vector<ZipEntry>& entries) {
    archive_ = MakeZip(entries);
    ASSERT_TRUE(CResourceManager::SetResourceZip(archive_.data(), archive_.size()));
  }

  // Checks the outcome against expectFound and returns whatever ended up in the buffer, so a
  // caller expecting failure can also compare the result with an empty string.
  std::string Layout(const std::wstring& name, bool expectFound = true) {
    std::vector<uint8_t> out;
    EXPECT_EQ(CResourceManager::LoadLayoutFile(name, out), expectFound) << name.size();
    return AsString(out);
  }

  std::map<std::wstring, std::string> disk_;
  std::vector<std::wstring> reads_;
  // A member rather than a local of Install, so the archive's bytes outlive that call and last as
  // long as the test.
  std::vector<uint8_t> archive_;
};

TEST_F(ResourcesTest, InitialSettings) {
  EXPECT_EQ(CResourceManager::GetResourcePath(), L"");
  EXPECT_EQ(CResourceManager::GetResourceZip(), L"");
  EXPECT_EQ(CResourceManager::GetLang(), L"zh_cn");
  EXPECT_EQ(CResourceManager::GetTheme(), L"skin_std");
  CResourceManager::SetLang(L"en");
  EXPECT_EQ(CResourceManager::GetLang(), L"en");
}

// A separator is appended when the path ends in neither kind of slash; an empty path stays empty,
// which keeps names relative instead of turning them into "\name".
TEST_F(ResourcesTest, ResourcePathGetsABackslash) {
  struct {
    std::wstring in, out;
  } cases[] = {{L"C:\\app\\setup\\inst", L"C:\\app\\setup\\inst\\"},
               {L"C:\\app\\", L"C:\\app\\"},
               {L"skin/", L"skin/"},
               {L"", L""}};
  for (const auto& c : cases) {
    CResourceManager::SetResourcePath(c.in);
    EXPECT_EQ(CResourceManager::GetResourcePath(), c.out);
  }
}

TEST_F(ResourcesTest, WithoutArchiveFilesComeFromTheResourceFolder) {
  CResourceManager::SetResourcePath(L"C:\\app\\setup\\inst");
  disk_[L"C:\\app\\setup\\inst\\install.xml"] = "<Window/>";
  EXPECT_EQ(Layout(L"install.xml"), "<Window/>");
  // The hook sees the folder and the name already joined, with the separator that SetResourcePath
  // added.
  EXPECT_EQ(reads_.back(), L"C:\\app\\setup\\inst\\install.xml");
  Layout(L"missing.xml", false);
}

TEST_F(ResourcesTest, ArchiveServesLookupsAndIsInstalledOnce) {
  Install({{"install.xml", "<Window/>", true}});
  EXPECT_EQ(CResourceManager::GetResourceZip(), L"membuffer");
  EXPECT_EQ(Layout(L"install.xml"), "<Window/>");
  EXPECT_TRUE(reads_.empty());  // the disk is not asked while an archive is installed

  const std::vector<uint8_t> other = MakeZip({{"install.xml", "<Other/>", false}});
  // The second archive is turned down rather than swapped in, so the next lookup still gives
  // <Window/> and not <Other/>.
  EXPECT_FALSE(CResourceManager::SetResourceZip(other.data(), other.size()));
  EXPECT_EQ(Layout(L"install.xml"), "<Window/>");
}

TEST_F(ResourcesTest, NamesCompareIgnoringAsciiCaseAndBackslashesBecomeSlashes) {
  Install({{"install.xml", "A", true}, {"zh_cn/strings.xml", "B", false}});
  EXPECT_EQ(Layout(L"INSTALL.XML"), "A");
  EXPECT_EQ(Layout(L"Install.Xml"), "A");
  EXPECT_EQ(Layout(L"zh_cn\\strings.xml"), "B");
  EXPECT_EQ(Layout(L"ZH_CN/STRINGS.XML"), "B");
  // The whole name has to match: a missing last letter, a trailing blank or an extra folder is a
  // miss.
  Layout(L"install.xm", false);
  Layout(L"install.xml ", false);
  Layout(L"zh_cn\\install.xml", false);
}

TEST_F(ResourcesTest, FirstMatchInArchiveOrderWins) {
  Install({{"a.xml", "first", true}, {"A.XML", "second", false}, {"a.xml", "third", true}});
  // Since case is ignored, all three entries match both spellings; even "A.xml" gets the first
  // entry, not the second, whose spelling is closer.
  EXPECT_EQ(Layout(L"a.xml"), "first");
  EXPECT_EQ(Layout(L"A.xml"), "first");
}

TEST_F(ResourcesTest, NamesOf256CharactersAreNotFound) {
  // With the four characters of ".xml" the names come to 251 + 4 = 255 and 252 + 4 = 256
  // characters, one on each side of the limit. Both entries are in the archive, so the miss is due
  // to length alone.
  const std::string n255 = std::string(251, 'n') + ".xml", n256 = std::string(252, 'n') + ".xml";
  Install({{n255, "255", false}, {n256, "256", false}});
  EXPECT_EQ(Layout(std::wstring(n255.begin(), n255.end())), "255");
  Layout(std::wstring(n256.begin(), n256.end()), false);
}

TEST_F(ResourcesTest, NameConvertedThroughTheAnsiHook) {
  // This replaces the platform from SetUp as a whole, so the map-backed readFile is not in force
  // here.
  ResourcePlatform platform;
  platform.toAnsi = [](const std::wstring& name) {
    return name == L"\u754c\u9762.xml" ? std::string("\xBD\xE7\xC3\xE6.xml") : std::string();
  };
  CResourceManager::SetPlatform(platform);
  // The entry's name is stored as the very bytes the hook returns, so the lookup succeeds only if
  // the converted name is what gets compared.
  Install({{"\xBD\xE7\xC3\xE6.xml", "gbk", true}});
  EXPECT_EQ(Layout(L"\u754c\u9762.xml"), "gbk");
}

// A name the code page cannot hold is found nowhere, not even under the '?' a lossy conversion
// would have made of it.
TEST_F(ResourcesTest, NameTheAnsiHookRefusesIsNotFound) {
  ResourcePlatform platform;
  platform.toAnsi = [](const std::wstring& name) -> std::optional<std::string> {
    for (wchar_t c : name) {
      if (c > 0x7F) return std::nullopt;  // an ASCII code page, for the test
    }
    return std::string(name.begin(), name.end());
  };
  CResourceManager::SetPlatform(platform);
  // The "?.xml" entry is the bait: a conversion that put '?' for the unmappable character would
  // find it and return "lossy".
  Install({{"?.xml", "lossy", true}, {"a.xml", "ascii", true}});
  EXPECT_EQ(Layout(L"a.xml"), "ascii");
  Layout(L"\u6f9c.xml", false);
}

TEST_F(ResourcesTest, LayoutFilesMustHoldOneByteToFourMiB) {
  // The limit itself is accepted and one byte more is not. A run of one letter deflates to far
  // less than the limit, so over.xml can only be refused for its unpacked size.
  const std::string limit(kMaxLayoutFileSize, 'x');
  Install({{"empty.xml", "", false},
           {"limit.xml", limit, true},
           {"over.xml", limit + "x", true},
           {"one.xml", "<", false}});
  Layout(L"empty.xml", false);
  EXPECT_EQ(Layout(L"limit.xml").size(), kMaxLayoutFileSize);
  EXPECT_EQ(Layout(L"over.xml", false), "");
  EXPECT_EQ(Layout(L"one.xml"), "<");
}

TEST_F(ResourcesTest, LimitAppliesToLooseFilesToo) {
  disk_[L"empty.xml"] = "";
  disk_[L"over.xml"] = std::string(kMaxLayoutFileSize + 1, 'x');
  Layout(L"empty.xml", false);
  Layout(L"over.xml", false);
}

TEST_F(ResourcesTest, ImagesFallBackToTheCurrentFolder) {
  Install({{"bg.png", "PNGDATA", false}});
  disk_[L"btn_close.png"] = "LOOSE";
  std::vector<uint8_t> out;
  ASSERT_TRUE(CResourceManager::LoadImageFile(L"bg.png", out));
  EXPECT_EQ(AsString(out), "PNGDATA");
  EXPECT_TRUE(reads_.empty());
  ASSERT_TRUE(CResourceManager::LoadImageFile(L"btn_close.png", out));
  EXPECT_EQ(AsString(out), "LOOSE");
  EXPECT_EQ(reads_, std::vector<std::wstring>{L"btn_close.png"});
  EXPECT_FALSE(CResourceManager::LoadImageFile(L"none.png", out));
  // The buffer still held "LOOSE" from the previous load, so a failed load must empty it.
  EXPECT_TRUE(out.empty());
  // Not remembered as missing: every lookup asks again.
  EXPECT_FALSE(CResourceManager::LoadImageFile(L"none.png", out));
  // One read for btn_close.png and one for each of the two none.png lookups.
  EXPECT_EQ(reads_.size(), 3u);
}

TEST_F(ResourcesTest, ImagesWithoutArchiveTryResourceFolderThenTheName) {
  CResourceManager::SetResourcePath(L"skin");
  // The folder was given as "skin", so the key needs the backslash the manager adds. b.png is
  // listed under its bare name and is found on the second attempt.
  disk_[L"skin\\a.png"] = "A";
  disk_[L"b.png"] = "B";
  std::vector<uint8_t> out;
  ASSERT_TRUE(CResourceManager::LoadImageFile(L"a.png", out));
  EXPECT_EQ(AsString(out), "A");
  ASSERT_TRUE(CResourceManager::LoadImageFile(L"b.png", out));
  EXPECT_EQ(AsString(out), "B");
}

TEST_F(ResourcesTest, AnImageOfTheLanguageStandsInForItsNamesake) {
  Install({{"caption.png", "ZH", false}, {"en/caption.png", "EN", false}, {"plain.png", "PLAIN", false}});
  std::vector<uint8_t> out;
  ASSERT_TRUE(CResourceManager::LoadImageFile(L"caption.png", out));
  // The language is still the initial zh_cn and there is no zh_cn/caption.png, so the plain entry
  // is used.
  EXPECT_EQ(AsString(out), "ZH");
  CResourceManager::SetLang(L"en");
  ASSERT_TRUE(CResourceManager::LoadImageFile(L"caption.png", out));
  EXPECT_EQ(AsString(out), "EN");
  // There is no en/plain.png, so the lookup falls back to the plain name inside the archive,
  // without going to disk.
  ASSERT_TRUE(CResourceManager::LoadImageFile(L"plain.png", out));
  EXPECT_EQ(AsString(out), "PLAIN");
  EXPECT_TRUE(reads_.empty());
}

TEST_F(ResourcesTest, AnImageOfTheLanguageIsFoundInTheResourceFolderToo) {
  CResourceManager::SetResourcePath(L"skin");
  CResourceManager::SetLang(L"en");
  disk_[L"skin\\caption.png"] = "ZH";
  disk_[L"skin\\en\\caption.png"] = "EN";
  std::vector<uint8_t> out;
  ASSERT_TRUE(CResourceManager::LoadImageFile(L"caption.png", out));
  EXPECT_EQ(AsString(out), "EN");
}

TEST_F(ResourcesTest, CorruptOrTruncatedArchivesFailCleanly) {
  const std::vector<uint8_t> good = MakeZip({{"install.xml", "<Window/>", true}});
  std::vector<std::vector<uint8_t>> bad = {
      {},
      std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
      std::vector<uint8_t>(good.begin(), good.end() - 1),  // the last byte of the directory end
      std::vector<uint8_t>(1000, 0xAB),
      {'P', 'K', 5, 6},
  };
  // The samples are an empty buffer, two truncations, filler bytes and a bare end-record signature
  // without the rest of its record. After each refusal the archive name must still be empty.
  for (const auto& archive : bad) {
    EXPECT_FALSE(CResourceManager::SetResourceZip(archive.data(), archive.size())) << archive.size();
    EXPECT_EQ(CResourceManager::GetResourceZip(), L"");
  }
  EXPECT_FALSE(CResourceManager::SetResourceZip(nullptr, 10));
  // Nothing installed: lookups still go to the resource folder.
  disk_[L"install.xml"] = "<Disk/>";
  EXPECT_EQ(Layout(L"install.xml"), "<Disk/>");
}

TEST_F(ResourcesTest, DamagedEntriesAreNotUnpackable) {
  const std::string content = std::string(5000, 'a') + "end";
  std::vector<uint8_t> zip =
      MakeZip({{"deflated.xml", content, true}, {"stored.xml", content, false}});
  // Damage the data of both entries (their local headers are 30 bytes + name).
  const size_t deflatedData = 30 + 12;
  // The first local header starts at offset 0 and "deflated.xml" has 12 characters, so its data
  // starts at 42 and byte 43 is flipped.
  zip[deflatedData + 1] ^= 0xFF;
  // Counted from the end because the deflated entry's size isn't known here: 22 bytes of end
  // record, then central headers of 46 bytes plus names of 12 and 10, then the 5003 stored bytes.
  const size_t storedData = zip.size() - 22 - (46 + 12) - (46 + 10) - content.size();
  zip[storedData + 10] ^= 0xFF;
  ASSERT_TRUE(CResourceManager::SetResourceZip(zip.data(), zip.size()));
  Layout(L"deflated.xml", false);
  Layout(L"stored.xml", false);  // a checksum mismatch
  disk_[L"stored.xml"] = "LOOSE";
  std::vector<uint8_t> out;
  ASSERT_TRUE(CResourceManager::LoadImageFile(L"stored.xml", out));  // images fall back
  EXPECT_EQ(AsString(out), "LOOSE");
}

TEST_F(ResourcesTest, HeaderSizesThatLieAreNotTrusted) {
  std::vector<uint8_t> zip = MakeZip({{"a.xml", "hello", false}});
  // Claim 3 GB uncompressed in the central directory: too large for a layout, and an image
  // lookup must not allocate for it.
  const size_t central = zip.size() - 22 - (46 + 5);
  // The uncompressed size is a little-endian 32-bit field at offset 24 of the central header;
  // these bytes make it 0xC0000000, or 3 GB, while the real data is 5 bytes.
  zip[central + 24] = 0, zip[central + 25] = 0, zip[central + 26] = 0, zip[central + 27] = 0xC0;
  ASSERT_TRUE(CResourceManager::SetResourceZip(zip.data(), zip.size()));
  Layout(L"a.xml", false);
  std::vector<uint8_t> out;
  EXPECT_FALSE(CResourceManager::LoadImageFile(L"a.xml", out));
}

// Extract fails before the first Open, and a second Open without a Close replaces the first
// archive, so "x" is gone. "Y" finds "y" because case is ignored here as well.
TEST(ZipArchive, ReadsFromTheCallersMemoryAndReopens) {
  const std::vector<uint8_t> one = MakeZip({{"x", "1", false}});
  const std::vector<uint8_t> two = MakeZip({{"y", "2", true}});
  CZipArchive zip;
  std::vector<uint8_t> out;
  EXPECT_FALSE(zip.Extract("x", out));
  ASSERT_TRUE(zip.Open(one.data(), one.size()));
  EXPECT_TRUE(zip.Extract("x", out));
  ASSERT_TRUE(zip.Open(two.data(), two.size()));
  EXPECT_FALSE(zip.Extract("x", out));
  EXPECT_TRUE(zip.Extract("Y", out));
  EXPECT_EQ(AsString(out), "2");
  zip.Close();
  EXPECT_FALSE(zip.IsOpen());
}

TEST(WideToUtf8, EncodesEveryPlane) {
  // The four characters take one, two, three and four bytes in UTF-8.
  EXPECT_EQ(WideToUtf8(L"a\u00e9\u4e2d\U0001F600"), "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
}

// The platform's own file read, without a test hook: a loose layout file on disk is read whole.
TEST(ResourcesDefaultPlatform, ReadsLooseFilesFromDisk) {
  // There is no fixture here, so the test resets the manager itself, at the start to get the
  // default file read and at the end to leave no path behind.
  CResourceManager::Reset();
  const std::string folder = ::testing::TempDir();
  {
    // The inner scope closes the stream, which flushes the file before it is loaded.
    std::ofstream out(folder + "/loose.xml", std::ios::binary);
    out << "<Window/>";
  }
  // The trailing slash keeps the manager from adding a backslash, which is not a path separator on
  // every system. Widening byte by byte is right only for an ASCII folder name.
  CResourceManager::SetResourcePath(std::wstring(folder.begin(), folder.end()) + L"/");
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(CResourceManager::LoadLayoutFile(L"loose.xml", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "<Window/>");
  EXPECT_FALSE(CResourceManager::LoadLayoutFile(L"missing.xml", bytes));
  CResourceManager::Reset();
}

}  // namespace
}  // namespace DuiLib
