// Both shipped layouts for keyboard and screen-reader users: the Tab order of every page, the
// arrow keys in the edition pair, and the accessible tree of the first page and of the popup.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/core/accessible.h"
#include "kit/core/controls.h"
#include "kit/core/focus_nav.h"
#include "kit/core/resources.h"
#include "skin/accessible_names.h"
#include "tests/skin/skin_test_support.h"

namespace {

using namespace DuiLib;
using skin_test::BuildWindow;
using skin_test::TestWindow;

// Drives both shipped windows as a keyboard or screen-reader user would and compares the results
// as readable lists of strings. The fixture installs the skin, builds the two windows, attaches
// their accessible descriptions and sets the quit link, in that order; the tests then work on the
// shared main_ and popup_. Tab order is read from the kit's focus stops, key presses go through
// the paint manager, and the accessible tree is flattened to indented text. Tests that depend on
// the initial focus have to paint the window first.
std::vector<std::wstring> TabOrder(TestWindow& window) {
  std::vector<std::wstring> names;
  for (const FocusStop& stop : CollectFocusStops(window.root)) {
    // A link inside a control is a stop of its own and is written with its index, as in
    // "link.quit#0"; a negative index means the control itself.
    names.push_back(stop.control->GetName() + (stop.link >= 0 ? L"#" + std::to_wstring(stop.link) : L""));
  }
  return names;
}

class KeyboardLayouts : public ::testing::Test {
 public:  // the cases' steps reach in
  void SetUp() override {
    ASSERT_TRUE(skin_test::InstallSkinArchive());
    main_ = BuildWindow(L"install.xml", true);
    popup_ = BuildWindow(L"PopUpMsgWnd.xml", false);
    ASSERT_NE(main_, nullptr);
    ASSERT_NE(popup_, nullptr);
    DescribeInstallWindow(main_->pm);
    DescribePopupWindow(popup_->pm);
    // What the wizard does on "windowinit".
    main_->Find(L"link.quit")->SetText(L"{a}退出安装{/a}");
    // The link text was set after the window had been built, so its layout has to be brought up to
    // date.
    main_->Layout();
  }
  void TearDown() override { CResourceManager::Reset(); }

  void Select(const wchar_t* tab, int page) {
    main_->FindAs<CTabLayoutUI>(tab)->SelectItem(page);
    main_->Layout();
  }

  std::unique_ptr<TestWindow> main_, popup_;
};

TEST_F(KeyboardLayouts, TabOrderOfEveryPageSkipsHiddenAndDisabledControls) {
  struct Case {
    const char* page;
    std::function<void(KeyboardLayouts&)> show;
    std::vector<std::wstring> order;
  };
  const std::vector<std::wstring> title = {L"minbtn", L"closebtn"};
  auto with = [&](std::vector<std::wstring> rest) {
    std::vector<std::wstring> all = title;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
  };
  const std::vector<Case> cases = {
      {"1 edition choice, nothing chosen", [](KeyboardLayouts&) {},
       with({L"checkbox.install.server", L"checkbox.install.client", L"checkbox.accept", L"button.user.agreement",
             L"btn.install.detail"})},
      {"1 with the install button enabled",
       [](KeyboardLayouts& t) { t.main_->Find(L"installbtn")->SetEnabled(true); },
       with({L"checkbox.install.server", L"checkbox.install.client", L"installbtn", L"checkbox.accept",
             L"button.user.agreement", L"btn.install.detail"})},
      {"1 custom folder",
       [](KeyboardLayouts& t) {
         t.Select(L"tab.install.mode", 1);
         t.Select(L"tab.install", 1);
       },
       with({L"checkbox.install.server", L"checkbox.install.client", L"edit.install.path", L"btn.install.path",
             L"btn.install.quick"})},
      {"1 agreement declined (mode switch hidden)",
       [](KeyboardLayouts& t) { t.main_->Find(L"tab.install.mode")->SetVisible(false); },
       with({L"checkbox.install.server", L"checkbox.install.client", L"checkbox.accept", L"button.user.agreement"})},
      {"0 preparing", [](KeyboardLayouts& t) { t.Select(L"tab.main", 0); }, title},
      {"2 existing installation", [](KeyboardLayouts& t) { t.Select(L"tab.main", 2); },
       with({L"btn.gotoins", L"link.quit#0"})},
      {"3 installing, close disabled",
       [](KeyboardLayouts& t) {
         t.Select(L"tab.main", 3);
         t.main_->Find(L"closebtn")->SetEnabled(false);
       },
       {L"minbtn", L"progress.install"}},
      {"4 agreement", [](KeyboardLayouts& t) { t.Select(L"tab.main", 4); }, with({L"edit.copyright", L"backbtn"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    SetUp();
    c.show(*this);
    EXPECT_EQ(TabOrder(*main_), c.order);
  }
  EXPECT_EQ(TabOrder(*popup_), (std::vector<std::wstring>{L"btnclose", L"btnok"}));
  popup_->Find(L"container.yesno")->SetVisible(true);
  popup_->Find(L"container.ok")->SetVisible(false);
  EXPECT_EQ(TabOrder(*popup_), (std::vector<std::wstring>{L"btnclose", L"btnyes", L"btnno"}));
}

TEST_F(KeyboardLayouts, BothWindowsOpenWithTheFocusOnTheirContent) {
  // The first paint assigns the initial focus. It goes to the content and not to the title bar,
  // although minbtn and btnclose come first in the Tab order.
  main_->Paint();
  EXPECT_EQ(main_->pm.GetFocus(), main_->Find(L"checkbox.install.server"));
  popup_->Paint();
  EXPECT_EQ(popup_->pm.GetFocus(), popup_->Find(L"btnok"));
}

// The wizard's rule for the edition pair: choosing one clears the other.
class EditionRule : public INotifyUI {
 public:
  explicit EditionRule(TestWindow& w) : w_(w) {}
  void Notify(TNotifyUI& msg) override {
    if (msg.sType != L"click" || !msg.pSender) return;
    const std::wstring& name = msg.pSender->GetName();
    // Other senders give null here, which leaves their clicks without effect. It also guards the
    // cast below, whose result is used for the two edition options alone.
    const wchar_t* other = name == L"checkbox.install.server"   ? L"checkbox.install.client"
                           : name == L"checkbox.install.client" ? L"checkbox.install.server"
                                                                : nullptr;
    auto* clicked = static_cast<COptionUI*>(msg.pSender);
    // An option that is not yet selected when its click is notified is about to be chosen, so the
    // other one is cleared. A click on the option already chosen changes nothing here.
    if (other && !clicked->IsSelected()) w_.FindAs<COptionUI>(other)->Selected(false);
  }

 private:
  TestWindow& w_;
};

TEST_F(KeyboardLayouts, ArrowsInTheEditionPairMoveToTheOtherOptionAndChooseIt) {
  EditionRule rule(*main_);
  main_->pm.AddNotifier(&rule);
  auto* server = main_->FindAs<COptionUI>(L"checkbox.install.server");
  auto* client = main_->FindAs<COptionUI>(L"checkbox.install.client");
  // The -1 puts the focus on the control itself and not on a link within it.
  main_->pm.SetFocusStop(server, -1);
  // These are the Windows virtual-key codes of the arrow keys.
  const int kDown = 0x28, kUp = 0x26, kLeft = 0x25, kRight = 0x27;
  struct Step {
    int key;
    COptionUI* focused;
  };
  // With two options each arrow leads to the other one, wrapping at both ends: from server, Down
  // gives client, Down again wraps to server, Up wraps back to client, then Left gives server and
  // Right client.
  for (const Step& step : {Step{kDown, client}, Step{kDown, server}, Step{kUp, client}, Step{kLeft, server},
                           Step{kRight, client}}) {
    EXPECT_TRUE(main_->pm.OnKeyDown(step.key, false));
    EXPECT_EQ(main_->pm.GetFocus(), step.focused);
    EXPECT_TRUE(step.focused->IsSelected());
    // Unequal flags mean that exactly one of the pair is chosen.
    EXPECT_NE(server->IsSelected(), client->IsSelected());
  }
  // The accept box is no radio button: arrows leave it alone.
  auto* accept = main_->FindAs<COptionUI>(L"checkbox.accept");
  main_->pm.SetFocusStop(accept, -1);
  // False tells the caller that the key was not used. The box starts out selected and must stay
  // so.
  EXPECT_FALSE(main_->pm.OnKeyDown(kDown, false));
  EXPECT_TRUE(accept->IsSelected());
  // The rule lives on this test's stack while the window lives on in the fixture, so it is taken
  // off before it goes out of scope.
  main_->pm.RemoveNotifier(&rule);
}

std::vector<std::wstring> Tree(const CPaintManagerCore& pm) {
  std::vector<std::wstring> lines;
  // The lambda calls itself, which it can do through a std::function captured by reference. A
  // parent is written before its children, two spaces of indent per level.
  std::function<void(const AccItem&, int)> walk = [&](const AccItem& item, int depth) {
    std::wstring line = std::wstring(static_cast<size_t>(depth) * 2, L' ') + AccRoleName(AccRoleOf(pm, item)) +
                        L" '" + AccNameOf(pm, item) + L"'";
    // The state words are added in a fixed order, so equal states give equal lines whatever the
    // order of the bits.
    const unsigned s = AccStateOf(pm, item);
    if (s & kAccUnavailable) line += L" unavailable";
    if (s & kAccChecked) line += L" checked";
    if (s & kAccFocused) line += L" focused";
    if (s & kAccFocusable) line += L" focusable";
    if (!AccDefaultActionOf(pm, item).empty()) line += L" [" + AccDefaultActionOf(pm, item) + L"]";
    lines.push_back(line);
    for (const AccItem& child : AccChildren(pm, item)) walk(child, depth + 1);
  };
  // A default AccItem stands for the window itself, the root of the tree.
  walk(AccItem{}, 0);
  return lines;
}

TEST_F(KeyboardLayouts, AccessibleTreeOfTheFirstPage) {
  main_->Paint();  // the first paint gives the server option the focus
  // The disabled install button appears here as unavailable and without "focusable", whereas the
  // Tab order leaves it out. Controls on pages that are not shown do not appear at all.
  const std::vector<std::wstring> expected = {
      L"client '' focusable",  // a real window answers with its title
      L"  static text '澜岫穿透'",
      L"  push button '最小化' focusable [click]",
      L"  push button '关闭' focusable [click]",
      L"  page ''",
      L"    static text '澜岫穿透软件安装'",
      L"    radio button '安装服务端' focused focusable [click]",
      L"    static text '服务端为被控制端，一般安装在服务器系统中。'",
      L"    radio button '安装客户端' focusable [click]",
      L"    static text '客户端为访问端，安装应用后可以远程访问服务端。'",
      L"    page ''",
      L"      push button '立即安装' unavailable [click]",
      L"      check box '阅读并同意' checked focusable [click]",
      L"      static text '阅读并同意'",
      L"      push button '《用户协议与隐私政策》' focusable [click]",
      L"    push button '自定义安装' focusable [click]",
  };
  EXPECT_EQ(Tree(main_->pm), expected);
}

TEST_F(KeyboardLayouts, AccessibleTreeOfThePopup) {
  popup_->Find(L"Text.Msg")->SetText(L"安装失败，拷贝文件错误!");
  popup_->Layout();
  popup_->Paint();
  const std::vector<std::wstring> expected = {
      L"dialog '温馨提示' focusable",  // no window title here: named by its caption label
      L"  static text '温馨提示'",
      L"  push button '关闭' focusable [click]",
      L"  static text '安装失败，拷贝文件错误!'",
      L"  push button '确 定' focused focusable [click]",
  };
  EXPECT_EQ(Tree(popup_->pm), expected);
}

TEST_F(KeyboardLayouts, TheProgressBarSaysHowFarTheInstallationIs) {
  Select(L"tab.main", 3);
  auto* progress = main_->FindAs<CProgressUI>(L"progress.install");
  progress->SetValue(70);
  const AccItem item{progress, -1};
  EXPECT_EQ(AccRoleOf(main_->pm, item), AccRole::ProgressBar);
  EXPECT_EQ(AccNameOf(main_->pm, item), L"安装进度");
  // The value is read apart from the name, so the name can stay the same while the percentage
  // moves.
  EXPECT_EQ(AccValueOf(main_->pm, item), L"70%");
}

}  // namespace
