// The two layout files as written: encoding declaration, line ends, and the parts of the text
// that the kit's reader skips or decodes (comments, entities) and so no built tree can show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/skin/skin_test_support.h"

namespace {

using skin_test::ReadSkinSource;
using skin_test::ToString;

std::string InstallXml() { return ToString(ReadSkinSource("layouts/install.xml")); }
std::string PopupXml() { return ToString(ReadSkinSource("layouts/PopUpMsgWnd.xml")); }

// A line feed without a carriage return before it fails, and so does a carriage return without a
// line feed after it, so "\r\r\n" is rejected at its first character. Empty text passes.
bool HasOnlyCrLfLineEnds(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
  }
  return true;
}

TEST(LayoutFiles, BeginWithTheirDeclarationsAndUseCrLf) {
  const std::string install = InstallXml(), popup = PopupXml();
  // With start position 0, rfind can match only at index 0, which makes this a starts-with test.
  // The two files differ in the letter case of the encoding name.
  EXPECT_EQ(install.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Window ", 0), 0u);
  EXPECT_EQ(popup.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Window ", 0), 0u);
  EXPECT_TRUE(HasOnlyCrLfLineEnds(install));
  EXPECT_TRUE(HasOnlyCrLfLineEnds(popup));
  EXPECT_NE(install.substr(0, 3), "\xEF\xBB\xBF");
}

TEST(LayoutFiles, MainTabPagesAreNamedByCommentsInOrder) {
  const std::string install = InstallXml();
  size_t at = install.find("<TabLayout name=\"tab.main\"");
  ASSERT_NE(at, std::string::npos);
  for (const char* page : {"准备", "开始安装", "已安装", "安装中", "许可协议"}) {
    const size_t found = install.find(std::string("<!-- ") + page + " -->", at);
    EXPECT_NE(found, std::string::npos) << page;
    // The next search starts at this match, which enforces the order. A missing page leaves the
    // position alone, so the later names are still checked.
    if (found != std::string::npos) at = found;
  }
}

TEST(LayoutFiles, PrivacyButtonIsSwitchedOffInsideAComment) {
  const std::string install = InstallXml();
  const size_t button = install.find("name=\"button.privacy.policy\"");
  ASSERT_NE(button, std::string::npos);
  // Searching backwards from the button gives the nearest comment opening before it.
  const size_t open = install.rfind("<!--", button);
  ASSERT_NE(open, std::string::npos);
  // The kit ends a comment at its first "->": that must be the comment's own "-->".
  const size_t end = install.find("->", open);
  ASSERT_NE(end, std::string::npos);
  // An end before the button would mean the comment had closed early and the button was live
  // markup.
  EXPECT_GT(end, button);
  // The match sits on the second dash of "-->", so the full terminator starts one character
  // earlier.
  EXPECT_EQ(install.compare(end - 1, 3, "-->"), 0);

  const std::string comment = install.substr(open, end - open);
  EXPECT_NE(comment.find("<Label "), std::string::npos);
  EXPECT_NE(comment.find("text=\"和\""), std::string::npos);
  EXPECT_NE(comment.find("width=\"12\""), std::string::npos);
  EXPECT_NE(comment.find("<Button "), std::string::npos);
  EXPECT_NE(comment.find("width=\"76\""), std::string::npos);
  EXPECT_NE(comment.find("text=\"《隐私政策》\""), std::string::npos);
}

TEST(LayoutFiles, ScrollBarDefaultIsWrittenWithQuoteEntities) {
  // The search runs on the raw file, so the quotes inside the value must still be entities here.
  // LayoutTest's table check sees them decoded.
  EXPECT_NE(InstallXml().find(
                "<Default name=\"VScrollBar\" value=\"thumbnormalimage=&quot;file='vscrollbar.fg.normal.png'"
                " corner='0,4,0,4' ytiled='true'&quot; thumbhotimage=&quot;"),
            std::string::npos);
  EXPECT_NE(InstallXml().find("bknormalimage=&quot;file='vscrollbar.bg.png' corner='0,4,0,4' ytiled='true' &quot;\" />"),
            std::string::npos);
}

TEST(LayoutFiles, PopupMessageTextComesBeforeItsOtherAttributes) {
  EXPECT_NE(PopupXml().find("<Text name=\"Text.Msg\" text=\"\" textcolor=\"0xAA292929\""), std::string::npos);
}

}  // namespace
