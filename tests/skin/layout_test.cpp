// Both layouts built through the kit from the packed archive: the control names the installer's
// logic relies on, with their kinds, initial states and texts, and the window-level tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf8.h"
#include "kit/core/container.h"
#include "kit/core/controls.h"
#include "kit/core/resources.h"
#include "kit/core/xml.h"
#include "tests/skin/skin_test_support.h"

namespace {

using namespace DuiLib;
using skin_test::BuildWindow;
using skin_test::TestWindow;

// Decodes the source file to wide text so that it can be compared with what the built control
// holds.
std::wstring AgreementText() {
  const std::string bytes = skin_test::ToString(skin_test::ReadSkinSource("layouts/agreement.txt"));
  std::wstring text;
  AppendUtf8(bytes.data(), bytes.data() + bytes.size(), text);
  return text;
}

// Shown on screen: the control and every one of its ancestors are visible.
bool IsShown(const CControlUI* control) {
  for (; control; control = control->GetParent()) {
    if (!control->IsVisible()) return false;
  }
  return true;
}

// A control counts as inside itself, because the walk compares before it moves to the parent.
// Reaching the top without a match gives false, as does a null control.
bool IsInside(const CControlUI* control, const CControlUI* ancestor) {
  for (; control; control = control->GetParent()) {
    if (control == ancestor) return true;
  }
  return false;
}

// One expected row: the name to look up, then the class name, the enabled state and the text that
// the control must have straight after building.
struct NamedControl {
  const wchar_t* name;
  const wchar_t* kind;
  bool enabled;
  const wchar_t* text;
};

// Every test gets its own pair of freshly built windows, so a test may change controls without
// affecting the next one.
class Layouts : public ::testing::Test {
 protected:
  void SetUp() override {
    // The archive has to be installed before either window is built, since the layouts are read
    // from it. A fatal failure here makes the test framework skip the test body.
    ASSERT_TRUE(skin_test::InstallSkinArchive()) << QUOR_SKIN_ZIP_FILE;
    main_ = BuildWindow(L"install.xml", true);
    popup_ = BuildWindow(L"PopUpMsgWnd.xml", false);
    ASSERT_NE(main_, nullptr);
    ASSERT_NE(popup_, nullptr);
  }
  // Clears the global resource settings between tests. Both windows still exist at this point and
  // go only when the fixture object itself is destroyed.
  void TearDown() override { CResourceManager::Reset(); }

  void ExpectControls(const TestWindow& window, const std::vector<NamedControl>& table) {
    for (const NamedControl& c : table) {
      SCOPED_TRACE(WideToUtf8(c.name));
      CControlUI* control = window.Find(c.name);
      // A missing name leaves this helper at once, so the rest of the table goes unchecked, while
      // a wrong kind, state or text is reported and the loop carries on.
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(control->GetClass(), c.kind);
      EXPECT_EQ(control->IsEnabled(), c.enabled);
      EXPECT_EQ(control->GetText(), c.text);
    }
  }

  std::unique_ptr<TestWindow> main_, popup_;
};

TEST_F(Layouts, MainWindowHasTheNamesTheLogicReliesOn) {
  // Both install buttons, installbtn and btn.install.small, start disabled; every other row here
  // starts enabled. Enabled says nothing about visibility: several of these controls sit on pages
  // that are not selected at first.
  ExpectControls(*main_, {
      {L"closebtn", L"ButtonUI", true, L""},
      {L"tab.main", L"TabLayoutUI", true, L""},
      {L"tab.install", L"TabLayoutUI", true, L""},
      {L"tab.install.mode", L"TabLayoutUI", true, L""},
      {L"checkbox.install.server", L"OptionUI", true, L"安装服务端"},
      {L"checkbox.install.client", L"OptionUI", true, L"安装客户端"},
      {L"installbtn", L"ButtonUI", false, L"立即安装"},
      {L"checkbox.accept", L"OptionUI", true, L""},
      {L"button.user.agreement", L"ButtonUI", true, L"《用户协议与隐私政策》"},
      {L"edit.install.path", L"EditUI", true, L""},
      {L"btn.install.path", L"ButtonUI", true, L"更换目录"},
      {L"btn.install.small", L"ButtonUI", false, L"立即安装"},
      {L"btn.install.detail", L"ButtonUI", true, L""},
      {L"btn.install.quick", L"ButtonUI", true, L""},
      {L"btn.gotoins", L"ButtonUI", true, L"继续安装"},
      {L"link.quit", L"TextUI", true, L"退出安装"},
      {L"progress.install", L"ProgressUI", true, L""},
      {L"backbtn", L"ButtonUI", true, L"返回"},
      // Present although the logic never asks for them.
      {L"minbtn", L"ButtonUI", true, L""},
      {L"panel.install", L"VerticalLayoutUI", true, L""},
      {L"panel.agreement", L"VerticalLayoutUI", true, L""},
  });
  EXPECT_EQ(main_->Find(L"closebtn")->GetToolTip(), L"关闭");
  EXPECT_EQ(main_->Find(L"minbtn")->GetToolTip(), L"最小化");
  EXPECT_TRUE(main_->FindAs<CButtonUI>(L"button.user.agreement")->IsShowHtml());
  EXPECT_TRUE(main_->FindAs<CTextUI>(L"link.quit")->IsShowHtml());
}

TEST_F(Layouts, PopupHasTheNamesTheLogicReliesOn) {
  ExpectControls(*popup_, {
      {L"Text.Msg", L"TextUI", true, L""},
      {L"container.yesno", L"HorizontalLayoutUI", true, L""},
      {L"container.ok", L"HorizontalLayoutUI", true, L""},
      {L"btnclose", L"ButtonUI", true, L""},
      {L"btnyes", L"ButtonUI", true, L"是"},
      {L"btnno", L"ButtonUI", true, L"否"},
      {L"btnok", L"ButtonUI", true, L"确 定"},
      {L"Label.WndTitle", L"LabelUI", true, L"温馨提示"},
  });
  EXPECT_EQ(popup_->Find(L"btnclose")->GetToolTip(), L"关闭");
  EXPECT_FALSE(popup_->Find(L"container.yesno")->IsVisible());
  // IsShown walks up through the parents, so the hidden container.yesno is enough to make both of
  // its buttons count as not shown, whatever their own flags say.
  EXPECT_FALSE(IsShown(popup_->Find(L"btnyes")));
  EXPECT_FALSE(IsShown(popup_->Find(L"btnno")));
  EXPECT_TRUE(IsShown(popup_->Find(L"btnok")));
}

TEST_F(Layouts, PagesStartWhereTheWizardBegins) {
  auto* tabMain = main_->FindAs<CTabLayoutUI>(L"tab.main");
  auto* tabInstall = main_->FindAs<CTabLayoutUI>(L"tab.install");
  auto* tabMode = main_->FindAs<CTabLayoutUI>(L"tab.install.mode");
  ASSERT_TRUE(tabMain && tabInstall && tabMode);
  // The page counts are fatal checks because the code below indexes up to page 4 of the main tab
  // and page 1 of the inner tabs.
  ASSERT_EQ(tabMain->GetCount(), 5);
  ASSERT_EQ(tabInstall->GetCount(), 2);
  ASSERT_EQ(tabMode->GetCount(), 2);

  // Indexes are zero-based, so 1 is the second page, the one whose comment in the file reads 开始安装.
  EXPECT_EQ(tabMain->GetCurSel(), 1);
  // Checks both directions: the selected page is visible and the other four are hidden, so a tab
  // that kept two pages visible would fail.
  for (int page = 0; page < 5; ++page) EXPECT_EQ(tabMain->GetItemAt(page)->IsVisible(), page == 1) << page;
  EXPECT_EQ(tabInstall->GetCurSel(), 0);
  EXPECT_FALSE(tabInstall->GetItemAt(1)->IsVisible());
  EXPECT_EQ(tabMode->GetCurSel(), 0);
  EXPECT_TRUE(tabMode->IsVisible());
  // The pages of this tab are the two buttons themselves, so selecting page 0 or 1 swaps one
  // button for the other in the same place.
  EXPECT_EQ(tabMode->GetItemAt(0), main_->Find(L"btn.install.detail"));
  EXPECT_EQ(tabMode->GetItemAt(1), main_->Find(L"btn.install.quick"));

  // Which page holds what, as the logic selects them.
  EXPECT_TRUE(IsInside(main_->Find(L"panel.install"), tabMain->GetItemAt(1)));
  // Inserting or moving a page in the layout shifts these indexes, and then any code that selects
  // pages by number has to change with it.
  EXPECT_TRUE(IsInside(main_->Find(L"btn.gotoins"), tabMain->GetItemAt(2)));
  EXPECT_TRUE(IsInside(main_->Find(L"progress.install"), tabMain->GetItemAt(3)));
  EXPECT_TRUE(IsInside(main_->Find(L"edit.copyright"), tabMain->GetItemAt(4)));
  for (const wchar_t* name : {L"installbtn", L"checkbox.accept", L"button.user.agreement"}) {
    EXPECT_TRUE(IsInside(main_->Find(name), tabInstall->GetItemAt(0))) << WideToUtf8(name);
  }
  // The path controls live on the second inner page, which is hidden until it is selected.
  for (const wchar_t* name : {L"edit.install.path", L"btn.install.path", L"btn.install.small"}) {
    EXPECT_TRUE(IsInside(main_->Find(name), tabInstall->GetItemAt(1))) << WideToUtf8(name);
  }
}

TEST_F(Layouts, ControlsStartInTheirInitialStates) {
  EXPECT_FALSE(main_->FindAs<COptionUI>(L"checkbox.install.server")->IsSelected());
  EXPECT_FALSE(main_->FindAs<COptionUI>(L"checkbox.install.client")->IsSelected());
  // The agreement box starts ticked although neither component box does.
  EXPECT_TRUE(main_->FindAs<COptionUI>(L"checkbox.accept")->IsSelected());
  EXPECT_EQ(main_->FindAs<CEditUI>(L"edit.install.path")->GetMaxChar(), 256);

  auto* progress = main_->FindAs<CProgressUI>(L"progress.install");
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->GetMinValue(), 0);
  EXPECT_EQ(progress->GetMaxValue(), 100);
  EXPECT_EQ(progress->GetValue(), 0);

  auto* agreement = main_->FindAs<CRichEditUI>(L"edit.copyright");
  ASSERT_NE(agreement, nullptr);
  EXPECT_TRUE(agreement->IsReadOnly());
  // The value is in alpha, red, green, blue order: opaque, with 7D in each colour channel, a mid
  // grey.
  EXPECT_EQ(agreement->GetTextColor(), 0xFF7D7D7Du);
  // One side comes from the source tree and the other from the packed archive, so an archive
  // packed before the text was edited shows up here as a difference.
  EXPECT_EQ(agreement->GetText(), AgreementText());
}

TEST_F(Layouts, NamesTheLayoutsLackAreNotFound) {
  for (const wchar_t* name : {L"quitinstallbtn", L"btn.close.install", L"btn.continue.install",
                              L"button.privacy.policy", L"maxbtn", L"restorebtn", L"bg"}) {
    // A name that no control bears must give null in both windows, so callers have to test the
    // result before using it.
    EXPECT_EQ(main_->Find(name), nullptr) << WideToUtf8(name);
    EXPECT_EQ(popup_->Find(name), nullptr) << WideToUtf8(name);
  }
}

TEST_F(Layouts, TheCommentedOutPrivacyButtonIsNotBuilt) {
  // The agreement row holds, between the link and the closing stretch, nothing else.
  CControlUI* link = main_->Find(L"button.user.agreement");
  auto* row = dynamic_cast<CContainerUI*>(link->GetParent());
  ASSERT_NE(row, nullptr);
  // The comment in the file holds a Label and a Button. If both were built, the row would have 8
  // children instead of 6.
  ASSERT_EQ(row->GetCount(), 6);
  EXPECT_EQ(row->GetItemIndex(link), 4);
  // The link is at index 4 and the last child, at 5, is a plain control that acts as the stretch.
  EXPECT_EQ(row->GetItemAt(5)->GetClass(), L"ControlUI");
}

TEST_F(Layouts, PrepareButtonLookupFindsTheOneOnTheInstallingPage) {
  // The lookup must resolve to the disabled button on page 3, next to the progress bar, not to
  // anything on the page shown at start.
  CControlUI* button = main_->Find(L"prepareinstallbtn");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetText(), L"安装中...");
  EXPECT_FALSE(button->IsEnabled());
  EXPECT_TRUE(IsInside(button, main_->FindAs<CTabLayoutUI>(L"tab.main")->GetItemAt(3)));
}

TEST_F(Layouts, WindowElementsFillTheTables) {
  const skin_test::WindowManager& pm = main_->pm;
  // The extra parentheses keep the commas inside the braces from being read as macro argument
  // separators.
  EXPECT_EQ(pm.GetInitSize(), (UiSize{670, 420}));
  // The 40 is the caption's height; the main tab begins right below it, at y 40 in the placement
  // table.
  EXPECT_EQ(pm.GetCaptionRect(), (UiRect{0, 0, 0, 40}));
  EXPECT_EQ(pm.GetRoundCorner(), (UiSize{2, 2}));
  EXPECT_FALSE(pm.IsLayered());
  EXPECT_EQ(pm.GetDefaultLinkFontColor(), 0xFF4892EFu);
  EXPECT_EQ(pm.GetDefaultLinkHoverFontColor(), 0xFF4892EFu);
  EXPECT_EQ(pm.GetDefaultFontColor(), 0xFF000000u);
  EXPECT_EQ(pm.GetDefaultDisabledColor(), 0xFFA7A6AAu);

  // The two arrays run in parallel, indexed by font number: font 4, for instance, is size 22 and
  // bold. Adding a font to the layout means extending both arrays and the count together.
  const int sizes[] = {13, 12, 12, 14, 22, 13, 16, 11, 14, 16};
  const bool bold[] = {true, true, false, true, true, false, false, false, false, true};
  ASSERT_EQ(pm.GetFontCount(), 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(pm.GetFont(i).face, L"微软雅黑") << i;
    EXPECT_EQ(pm.GetFont(i).size, sizes[i]) << i;
    EXPECT_EQ(pm.GetFont(i).bold, bold[i]) << i;
  }
  EXPECT_EQ(pm.GetDefaultFont().size, 12);
  EXPECT_FALSE(pm.GetDefaultFont().bold);

  const std::wstring* scrollBar = pm.GetDefaultAttributeList(L"VScrollBar");
  ASSERT_NE(scrollBar, nullptr);
  // Here the quote entities have become real quotes. The space before the final quote is in the
  // layout file too and must survive, since the whole string is compared.
  EXPECT_EQ(*scrollBar,
            L"thumbnormalimage=\"file='vscrollbar.fg.normal.png' corner='0,4,0,4' ytiled='true'\" "
            L"thumbhotimage=\"file='vscrollbar.fg.hover.png' corner='0,4,0,4' ytiled='true'\" "
            L"thumbpushedimage=\"file='vscrollbar.fg.pushed.png' corner='0,4,0,4' ytiled='true'\" "
            L"bknormalimage=\"file='vscrollbar.bg.png' corner='0,4,0,4' ytiled='true' \"");
}

TEST_F(Layouts, PopupWindowElementFillsItsTables) {
  const skin_test::WindowManager& pm = popup_->pm;
  EXPECT_EQ(pm.GetInitSize(), (UiSize{330, 150}));
  EXPECT_EQ(pm.GetCaptionRect(), (UiRect{0, 0, 0, 32}));
  EXPECT_EQ(pm.GetRoundCorner(), (UiSize{5, 5}));
  // Unlike the main window, the popup is layered.
  EXPECT_TRUE(pm.IsLayered());
  ASSERT_EQ(pm.GetFontCount(), 2);
  EXPECT_FALSE(pm.GetFont(0).bold);
  EXPECT_TRUE(pm.GetFont(1).bold);
  EXPECT_EQ(pm.GetFont(1).size, 12);
  EXPECT_EQ(pm.GetDefaultFont().size, 12);
  EXPECT_FALSE(pm.GetDefaultFont().bold);
  // The popup declares no scroll bar default, and the lookup answers with null rather than an
  // empty string.
  EXPECT_EQ(pm.GetDefaultAttributeList(L"VScrollBar"), nullptr);
}

TEST_F(Layouts, LayoutFileNamesAreFoundWhateverTheirCase) {
  // Neither spelling matches the case used in SetUp, so the archive lookup has to ignore case for
  // both names.
  EXPECT_NE(BuildWindow(L"INSTALL.XML", true), nullptr);
  EXPECT_NE(BuildWindow(L"popupmsgwnd.xml", false), nullptr);
}

}  // namespace
