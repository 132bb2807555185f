// The packed skin archive: exactly the installer's entries, in a fixed order, each the committed
// file byte for byte, written the same way every time.
#include <gtest/gtest.h>

#include <minizip/unzip.h>

#include <set>
#include <string>
#include <vector>

#include "tests/skin/skin_test_support.h"

namespace {

using skin_test::ReadSkinSource;

// The 23 images the layouts use, the 12 that travel along unused, and the popup's close button.
const std::vector<std::string> kImages = {
    "bg_search.png",          "brand@2x.png",           "btn.install.detail.png",
    "btn.install.quick.png",  "btn_close.png",          "btn_common_button1.png",
    "btn_ikonw.png",          "close.png",              "close_hover.png",
    "imagelist.checkbox.png", "input.png",              "install_bg.png",
    "install_bg@2x.png",      "install_bg@3x.png",      "logo_72.png",
    "min.png",                "min_hover.png",          "noselected.png",
    "noselected@2x.png",      "progress.inst.bg.png",   "progress.inst.fg.png",
    "radio_hover.png",        "radio_hover@2x.png",     "radio_noselected.png",
    "radio_noselected@2x.png", "radio_selected.png",    "radio_selected@2x.png",
    "select@2x.png",          "selected.png",           "selected_hover.png",
    "selected_hover@2x.png",  "tip.sep.png",            "vscrollbar.bg.png",
    "vscrollbar.fg.hover.png", "vscrollbar.fg.normal.png", "vscrollbar.fg.pushed.png"};

// Reads the whole packed archive into memory before each test and compares it with the list of
// names, the committed files and fixed header values. The fixture walks the archive with minizip's
// cursor, so the entries keep the archive's own order and each one must be read before the cursor
// moves on. The tests themselves touch just the collected entries and the global header. An entry
// whose read goes wrong is kept with empty data, so that it shows up as a difference.
struct Entry {
  std::string name;
  unz_file_info info{};
  std::vector<uint8_t> data;
};

class SkinArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    zip_ = unzOpen(QUOR_SKIN_ZIP_FILE);
    ASSERT_NE(zip_, nullptr) << QUOR_SKIN_ZIP_FILE;
    ASSERT_EQ(unzGetGlobalInfo(zip_, &global_), UNZ_OK);
    // The end of the list and an error both end the loop; entries lost to an error show up as
    // missing names in the list test.
    for (int rc = unzGoToFirstFile(zip_); rc == UNZ_OK; rc = unzGoToNextFile(zip_)) {
      entries_.push_back(ReadCurrent());
    }
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, when the archive may not have been
    // opened.
    if (zip_) unzClose(zip_);
  }

  Entry ReadCurrent() {
    Entry e;
    char name[256] = {};
    unzGetCurrentFileInfo(zip_, &e.info, name, sizeof name, nullptr, 0, nullptr, 0);
    e.name = name;
    e.data.resize(e.info.uncompressed_size);
    if (unzOpenCurrentFile(zip_) == UNZ_OK) {
      const int read = unzReadCurrentFile(zip_, e.data.data(), static_cast<unsigned>(e.data.size()));
      // A short read and a negative error code both end up here. Since no committed file may be
      // empty, the cleared data cannot match its source.
      if (read != static_cast<int>(e.data.size())) e.data.clear();
      unzCloseCurrentFile(zip_);
    }
    return e;
  }

  unzFile zip_ = nullptr;
  unz_global_info global_{};
  std::vector<Entry> entries_;
};

// "close.png" -> "close@2x.png": the name the kit looks for at display scales above 1.
std::string TwoTimesName(const std::string& name) {
  const size_t dot = name.rfind('.');
  return name.substr(0, dot) + "@2x" + name.substr(dot);
}

TEST_F(SkinArchive, HoldsTheLayoutsFirstThenTheImagesByNameThenTheTranslations) {
  // Every image with its 2x copy; some designs are the 2x copy of another (install_bg@2x.png).
  std::set<std::string> images(kImages.begin(), kImages.end());
  for (const std::string& name : kImages) images.insert(TwoTimesName(name));
  std::vector<std::string> expected = {"install.xml", "PopUpMsgWnd.xml"};
  expected.insert(expected.end(), images.begin(), images.end());
  expected.insert(expected.end(), {"en/install.xml", "en/PopUpMsgWnd.xml"});  // the English texts
  // and the images with English words in them
  expected.insert(expected.end(), {"en/btn.install.detail.png", "en/btn.install.detail@2x.png",
                                   "en/btn.install.quick.png", "en/btn.install.quick@2x.png"});
  ASSERT_EQ(expected.size(), 74u);

  std::vector<std::string> names;
  for (const Entry& e : entries_) names.push_back(e.name);
  EXPECT_EQ(names, expected);
  EXPECT_EQ(global_.size_comment, 0u);
}

TEST_F(SkinArchive, EachEntryIsTheCommittedFile) {
  for (const Entry& e : entries_) {
    const bool layout = e.name.size() > 4 && e.name.compare(e.name.size() - 4, 4, ".xml") == 0;
    const std::vector<uint8_t> source = ReadSkinSource((layout ? "layouts/" : "images/") + e.name);
    // Two empty vectors would compare as equal, so the source must have content for the next check
    // to mean anything.
    EXPECT_FALSE(source.empty()) << e.name;
    EXPECT_TRUE(e.data == source) << e.name << " differs from its source";
  }
}

// A timestamp of the build or attributes of the build machine would change the archive's bytes
// although no skin file had changed.
TEST_F(SkinArchive, EntriesAreWrittenTheSameWayEveryTime) {
  for (const Entry& e : entries_) {
    EXPECT_EQ(e.info.compression_method, 8u) << e.name << ": deflate";
    EXPECT_EQ(e.info.tmu_date.tm_year, 2024u) << e.name;
    EXPECT_EQ(e.info.tmu_date.tm_mon, 4u) << e.name << ": May, counted from 0";
    EXPECT_EQ(e.info.tmu_date.tm_mday, 20u) << e.name;
    EXPECT_EQ(e.info.tmu_date.tm_hour, 10u) << e.name;
    EXPECT_EQ(e.info.tmu_date.tm_min, 30u) << e.name;
    // The high byte of "version made by" names the host system, the low byte the zip specification
    // version.
    EXPECT_EQ(e.info.version >> 8, 0u) << e.name << ": made on MS-DOS";
    EXPECT_EQ(e.info.external_fa, 0x20u) << e.name << ": the archive bit only";
    EXPECT_EQ(e.info.size_file_extra, 0u) << e.name;
    EXPECT_EQ(e.info.size_file_comment, 0u) << e.name;
  }
}

}  // namespace
