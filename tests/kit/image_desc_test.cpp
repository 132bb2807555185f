/*
 * Checks how ParseImageDescription turns an image attribute string, either a bare file name or a
 * run of key='value' items, into ImageDrawItem records. Tests that expect exactly one image go
 * through Only, which parses the string and hands back that item; the tests on empty input,
 * several files and explicit language or skin values call the parser directly. Together they fix
 * the values read, the defaults left for missing keys, and the points at which reading stops.
 */
#include "kit/core/image_desc.h"

#include <gtest/gtest.h>

namespace DuiLib {
namespace {

// The count is checked with EXPECT because ASSERT cannot return from a function that yields a
// value. When the parser gives nothing, a default item comes back, so the caller's checks fail
// instead of reading past an empty vector.
ImageDrawItem Only(const std::wstring& desc) {
  std::vector<ImageDrawItem> items = ParseImageDescription(desc);
  EXPECT_EQ(items.size(), 1u);
  return items.empty() ? ImageDrawItem() : items[0];
}

TEST(ImageDesc, BareFileNameDrawsWholeImageOverWholeControl) {
  ImageDrawItem item = Only(L"install_bg@2x.png");
  EXPECT_EQ(item.file, L"install_bg@2x.png");
  EXPECT_FALSE(item.hasDest);
  EXPECT_EQ(item.source, UiRect());
  EXPECT_EQ(item.corner, UiRect());
}

TEST(ImageDesc, EmptyDescriptionDrawsNothing) { EXPECT_TRUE(ParseImageDescription(L"").empty()); }

TEST(ImageDesc, AllKeys) {
  ImageDrawItem item = Only(
      L"file='a.png' dest='1,2,3,4' source='5,6,7,8' corner='1,1,2,2' xtiled='true' "
      L"ytiled='true' hole='true' fade='128' mask='#FF00FF' res='101' restype='PNG' scale='false'");
  EXPECT_EQ(item.file, L"a.png");
  EXPECT_TRUE(item.hasDest);
  EXPECT_EQ(item.dest, (UiRect{1, 2, 3, 4}));
  EXPECT_EQ(item.source, (UiRect{5, 6, 7, 8}));
  EXPECT_EQ(item.corner, (UiRect{1, 1, 2, 2}));
  EXPECT_TRUE(item.xtiled && item.ytiled && item.hole);
  EXPECT_EQ(item.fade, 128);
  EXPECT_TRUE(item.hasMask);
  // The six digits are kept as plain RGB, with the top byte zero rather than filled with an opaque
  // alpha.
  EXPECT_EQ(item.mask, 0xFF00FFu);
  EXPECT_EQ(item.res, L"101");
  EXPECT_EQ(item.restype, L"PNG");
}

TEST(ImageDesc, TrailingBlankAfterLastItemReadsCompletely) {
  // As the track image of install.xml's "VScrollBar" list is written.
  ImageDrawItem item = Only(L"file='scroll.png' source='0,0,8,60' corner='0,4,0,4' ");
  EXPECT_EQ(item.file, L"scroll.png");
  EXPECT_EQ(item.source, (UiRect{0, 0, 8, 60}));
  EXPECT_EQ(item.corner, (UiRect{0, 4, 0, 4}));
}

TEST(ImageDesc, CommaEndsTheDescription) {
  // The comma directly after the closing quote stops the parse, so corner and xtiled keep their
  // defaults although both are well formed.
  ImageDrawItem item = Only(L"file='a.png' source='0,0,8,60',corner='0,4,0,4' xtiled='true'");
  EXPECT_EQ(item.source, (UiRect{0, 0, 8, 60}));
  EXPECT_EQ(item.corner, UiRect());
  EXPECT_FALSE(item.xtiled);
}

TEST(ImageDesc, ItemSyntax) {
  struct {
    std::wstring desc;
    std::wstring file;
    UiRect source;
  } cases[] = {
      {L"  file = 'a.png'   source =  '1,2,3,4'", L"a.png", {1, 2, 3, 4}},  // optional blanks
      {L"file='a.png'  source='1,2,3,4'", L"a.png", {1, 2, 3, 4}},
      {L"file='a.png' source='' ", L"a.png", {}},                   // empty value ignored
      {L"file='' source='1,2,3,4'", L"file='' source='1,2,3,4'", {1, 2, 3, 4}},
      {L"file='a.png' colour='red' source='1,2,3,4'", L"a.png", {1, 2, 3, 4}},  // unknown key
      {L"file=\"a.png\"", L"file=\"a.png\"", {}},                   // double quotes: no item
      {L"file='a.png", L"file='a.png", {}},                         // unterminated: no item
      {L"file='a.png' source='1,2'", L"a.png", {}},                 // incomplete list ignored
      {L"source='1,2,3,4' file='b.png'", L"b.png", {1, 2, 3, 4}},   // file need not come first
      {L"file='a.png'\tsource='1,2,3,4'", L"a.png", {}},            // only a blank continues
  };
  // When a row yields no file value, the whole description becomes the file name, yet items that
  // did parse still count: file='' leaves the source rectangle read.
  for (const auto& c : cases) {
    ImageDrawItem item = Only(c.desc);
    EXPECT_EQ(item.file, c.file) << c.desc.size();
    EXPECT_EQ(item.source, c.source) << c.desc.size();
  }
}

TEST(ImageDesc, SecondFileStartsNewItemWithSettingsSoFar) {
  // A setting applies to the file before it and is inherited by later ones: corner reaches all
  // three items, while source, written after b.png, reaches b and c but not a.
  std::vector<ImageDrawItem> items = ParseImageDescription(
      L"file='a.png' corner='1,1,1,1' file='b.png' source='0,0,4,4' file='c.png'");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].file, L"a.png");
  EXPECT_EQ(items[0].corner, (UiRect{1, 1, 1, 1}));
  EXPECT_EQ(items[0].source, UiRect());
  EXPECT_EQ(items[1].file, L"b.png");
  EXPECT_EQ(items[1].corner, (UiRect{1, 1, 1, 1}));
  EXPECT_EQ(items[1].source, (UiRect{0, 0, 4, 4}));
  EXPECT_EQ(items[2].file, L"c.png");
  EXPECT_EQ(items[2].source, (UiRect{0, 0, 4, 4}));
}

TEST(ImageDesc, LangAndSkinReplaced) {
  EXPECT_EQ(Only(L"file='{SKIN}/{LANG}/a.png'").file, L"skin_std/zh_cn/a.png");
  EXPECT_EQ(Only(L"{LANG}{LANG}.png").file, L"zh_cnzh_cn.png");
  EXPECT_EQ(ParseImageDescription(L"{LANG}.png", L"en", L"dark")[0].file, L"en.png");
  // The replacement contains the placeholder itself. A loop that searched again from the start
  // after each replacement would never end here.
  EXPECT_EQ(ParseImageDescription(L"{SKIN}.png", L"{SKIN}", L"{SKIN}")[0].file, L"{SKIN}.png");
}

TEST(ImageDesc, FadeClamped) {
  // Values are limited to 0..255, so 300 becomes 255 and -5 becomes 0. An explicit 0 is kept and
  // not taken for a missing value.
  EXPECT_EQ(Only(L"file='a' fade='300'").fade, 255);
  EXPECT_EQ(Only(L"file='a' fade='-5'").fade, 0);
  EXPECT_EQ(Only(L"file='a' fade='0'").fade, 0);
}

TEST(ImageDesc, BooleansNeedLowerCaseTrue) {
  ImageDrawItem item = Only(L"file='a' xtiled='True' ytiled='1'");
  EXPECT_FALSE(item.xtiled);
  EXPECT_FALSE(item.ytiled);
}

}  // namespace
}  // namespace DuiLib
