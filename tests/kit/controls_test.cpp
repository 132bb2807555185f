// Control behaviour: pointer and keyboard, the notifications the logic relies on, and the state
// changes that operations cause.
#include <algorithm>
#include <functional>

#include "ui_test_support.h"

namespace DuiLib {
namespace {

using namespace testing_support;

// Notifications other than these are noise for most tests (setfocus, killfocus, windowinit).
std::vector<std::wstring> Filtered(const NotifyLog& log, const std::vector<std::wstring>& keep) {
  // Keeps order and repeats, so the result can be compared with an exact expected sequence.
  std::vector<std::wstring> out;
  for (const auto& r : log.records) {
    if (std::find(keep.begin(), keep.end(), r.type) != keep.end()) out.push_back(r.type);
  }
  return out;
}

// Holds one window and one log for each test. Build must come first, since Find and Click work on
// the tree it attaches.
class ControlsTest : public ::testing::Test {
 protected:
  CControlUI* Build(const std::string& body, UiSize client = {300, 200}) {
    CControlUI* root = BuildInto(window_, "<Window>" + body + "</Window>", client);
    // The listener is added after the build, so the log starts with what the test itself causes.
    window_.AddNotifier(&log_);
    return root;
  }
  template <typename T>
  T* Find(const wchar_t* name) {
    // Null both for an unknown name and for a control of another type, so a wrong T shows up as a
    // null pointer.
    return dynamic_cast<T*>(window_.FindControl(name));
  }
  // The move comes first because a real pointer is over a control before it presses it. No layout
  // runs between press and release.
  void Click(UiPoint pt, MouseButton b = MouseButton::Left) {
    window_.OnMouseMove(pt);
    window_.OnMouseDown(pt, b);
    window_.OnMouseUp(pt, b);
  }

  TestWindow window_;
  NotifyLog log_;
};

// A listener that asks for the state during "click" still sees the old one and must wait for
// "selectchanged" to see the new one.
TEST_F(ControlsTest, OptionRaisesClickBeforeItsSelectionFlips) {
  Build("<HorizontalLayout><Option name=\"o\" width=\"100\" height=\"24\"/><Control/></HorizontalLayout>");
  auto* option = Find<COptionUI>(L"o");
  std::vector<std::pair<std::wstring, bool>> seen;
  // The hook runs while the notification is being delivered, so it records the state as a listener
  // would find it. Reading it after the press would show only the final state.
  log_.onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == L"click" || msg.sType == L"selectchanged" || msg.sType == L"buttondown") {
      seen.push_back({msg.sType, option->IsSelected()});
    }
  };
  window_.OnMouseDown({10, 10}, MouseButton::Left);
  window_.OnMouseUp({10, 10}, MouseButton::Left);  // the release raises nothing
  // The right button flips the option as well, but without a "buttondown" first.
  window_.OnMouseDown({10, 10}, MouseButton::Right);
  window_.OnMouseUp({10, 10}, MouseButton::Right);
  const std::vector<std::pair<std::wstring, bool>> expected = {
      {L"buttondown", false}, {L"click", false}, {L"selectchanged", true},  // left press
      {L"click", true}, {L"selectchanged", false}};                          // right press
  EXPECT_EQ(seen, expected);
}

TEST_F(ControlsTest, OptionSelectedChangesOnlyWhenDifferentAndNotifiesWhenAsked) {
  Build("<VerticalLayout><Option name=\"o\" selected=\"true\"/></VerticalLayout>");
  auto* option = Find<COptionUI>(L"o");
  // The option is already selected, so even a call that asks for a notification raises none.
  option->Selected(true, true, true);
  EXPECT_TRUE(log_.records.empty());
  // This does change the state, but the last argument is false and the change stays silent. The
  // next call is the same kind of change with true, and it is announced.
  option->Selected(false, true, false);
  EXPECT_TRUE(log_.records.empty());
  option->Selected(true, true, true);
  EXPECT_EQ(log_.Types(), std::vector<std::wstring>{L"selectchanged"});
  EXPECT_TRUE(option->IsSelected());
}

TEST_F(ControlsTest, OptionsOfOneGroupExcludeEachOther) {
  Build("<HorizontalLayout><Option name=\"a\" group=\"g\" width=\"50\" selected=\"true\"/>"
        "<Option name=\"b\" group=\"g\" width=\"50\"/></HorizontalLayout>");
  // Each option is 50 wide, so x = 60 lies in the second one.
  Click({60, 10});
  EXPECT_FALSE(Find<COptionUI>(L"a")->IsSelected());
  EXPECT_TRUE(Find<COptionUI>(L"b")->IsSelected());
  Click({60, 10});  // a selected group member stays selected
  EXPECT_TRUE(Find<COptionUI>(L"b")->IsSelected());
}

// Notifications are delivered at once, not queued. The expected run is: the first listener enters
// "click", SelectItem delivers "tabselect" to both listeners, the first one finishes "click", and
// only then the second one gets "click".
TEST_F(ControlsTest, NotificationsNestInsideTheOneBeingHandled) {
  Build("<VerticalLayout><Button name=\"go\" height=\"30\"/>"
        "<TabLayout name=\"tab\"><Control/><Control/></TabLayout></VerticalLayout>");
  std::vector<std::wstring> order;
  NotifyLog second;  // a second listener hears everything after the first
  second.onNotify = [&](TNotifyUI& msg) { order.push_back(L"second:" + msg.sType); };
  window_.AddNotifier(&second);
  log_.onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == L"tabselect") order.push_back(L"first:tabselect");
    if (msg.sType != L"click") return;
    order.push_back(L"first:click>");
    // Raised from inside a handler, so this call returns only after "tabselect" has been
    // delivered.
    Find<CTabLayoutUI>(L"tab")->SelectItem(1);
    order.push_back(L"first:<click");
  };
  Click({10, 10});
  auto begin = std::find(order.begin(), order.end(), L"first:click>");
  auto nested = std::find(order.begin(), order.end(), L"first:tabselect");
  auto end = std::find(order.begin(), order.end(), L"first:<click");
  auto secondClick = std::find(order.begin(), order.end(), L"second:click");
  // Guards the comparisons below: a missing entry would give the end iterator, which could satisfy
  // some of them by accident.
  ASSERT_NE(nested, order.end());
  EXPECT_LT(begin, nested);
  EXPECT_LT(nested, end);
  EXPECT_GT(secondClick, end);  // listeners in the order they were added
}

TEST_F(ControlsTest, SelectItemRaisesTabselectOnlyForAChange) {
  Build("<TabLayout name=\"tab\"><Control/><Control/><Control/></TabLayout>");
  auto* tab = Find<CTabLayoutUI>(L"tab");
  // Page 0 is already current. That counts as success, but nothing has changed, so nothing is
  // announced.
  EXPECT_TRUE(tab->SelectItem(0));
  EXPECT_TRUE(Filtered(log_, {L"tabselect"}).empty());
  // Just outside on either side: valid indexes are 0 to 2. The call fails and the current page
  // stays.
  EXPECT_FALSE(tab->SelectItem(3));
  EXPECT_FALSE(tab->SelectItem(-1));
  EXPECT_EQ(tab->GetCurSel(), 0);
  EXPECT_TRUE(log_.records.empty());
  EXPECT_TRUE(tab->SelectItem(2));
  ASSERT_EQ(log_.records.back().type, L"tabselect");
  // wParam carries the new index and lParam the previous one.
  EXPECT_EQ(log_.records.back().wParam, 2u);
  EXPECT_EQ(log_.records.back().lParam, 0);
  EXPECT_EQ(window_.GetFocus(), tab->GetItemAt(2));  // the new page takes the focus
  EXPECT_TRUE(window_.IsUpdateNeeded());
}

// Setting stores the values as they are, and painting puts them right: a maximum not above the
// minimum becomes minimum + 1, then the value is brought into the range. So 60, 20, 70 gives a
// maximum of 61 and a value of 61, and 50, 50, 7 gives 51 and 50.
TEST_F(ControlsTest, ProgressRangeIsRepairedWhenPainted) {
  struct Case {
    int min, max, value;
    int paintedMax, paintedValue;
  };
  const std::vector<Case> cases = {
      {0, 100, 150, 100, 100}, {0, 100, -5, 100, 0}, {50, 50, 7, 51, 50}, {60, 20, 70, 61, 61}};
  for (const Case& c : cases) {
    TestWindow w;
    BuildInto(w, "<Window><VerticalLayout><Progress name=\"p\"/></VerticalLayout></Window>", {100, 40});
    auto* p = dynamic_cast<CProgressUI*>(w.FindControl(L"p"));
    p->SetMinValue(c.min);
    p->SetMaxValue(c.max);
    p->SetValue(c.value);
    // Because of this, code that reads the value between setting and painting can get a number
    // outside the range.
    EXPECT_EQ(p->GetValue(), c.value);  // no range check when set
    Surface s(100, 40);
    w.Paint(s.canvas, {0, 0, 100, 40});
    EXPECT_EQ(p->GetMaxValue(), c.paintedMax);
    EXPECT_EQ(p->GetValue(), c.paintedValue);
  }
}

TEST_F(ControlsTest, DisabledButtonRaisesNothingAndDrawsItsDisabledLook) {
  MemoryFiles files;
  files.Add(L"normal.png", MakePng(4, 4, 0xFF0000FF));
  files.Add(L"dis.png", MakePng(4, 4, 0xFF00FF00));
  Build("<HorizontalLayout><Button name=\"b\" width=\"60\" height=\"30\" text=\"W\" enabled=\"false\" "
        "normalimage=\"normal.png\" disabledimage=\"dis.png\"/>"
        "<Button name=\"light\" width=\"60\" height=\"30\" text=\"W\" enabled=\"false\" "
        "textcolor=\"0xFF2E2D2D\" normalimage=\"normal.png\"/></HorizontalLayout>");
  // Mouse, hover and key are all tried. A disabled button takes no focus either, so the space key
  // has nowhere to go.
  Click({10, 10});
  window_.OnMouseMove({10, 10});
  window_.OnKeyDown(kKeySpace, false);
  EXPECT_TRUE(log_.records.empty());
  EXPECT_EQ(window_.GetFocus(), nullptr);
  EXPECT_EQ(window_.GetCursor({10, 10}), CursorKind::Arrow);

  Surface s(300, 200);
  window_.Paint(s.canvas, {0, 0, 300, 200});
  // The first paint raises "windowinit", which has nothing to do with the button.
  log_.records.clear();
  // The stand-in draws "W" as a box: x 28..32, y 9..21 inside the 60 x 30 button.
  EXPECT_EQ(s.At(5, 5), 0xFF00FF00u);
  EXPECT_EQ(s.At(30, 15), 0xFFA7A6AAu);
  // Without a disabled image the normal image shows, still with the disabled text colour.
  EXPECT_EQ(s.At(65, 5), 0xFF0000FFu);
  // The button's own textcolor is ignored while it is disabled.
  EXPECT_EQ(s.At(90, 15), 0xFFA7A6AAu);
}

// Covers the whole press cycle: a plain click, a press dragged out and back, a release outside,
// the right button and the keyboard.
TEST_F(ControlsTest, ButtonClickNeedsPressAndReleaseInside) {
  Build("<HorizontalLayout><Button name=\"b\" width=\"50\" handcursor=\"true\"/><Control/></HorizontalLayout>");
  auto* b = Find<CButtonUI>(L"b");
  const std::vector<std::wstring> kinds = {L"buttondown", L"click", L"buttonup", L"dbclick"};
  Click({10, 10});
  EXPECT_EQ(Filtered(log_, kinds), (std::vector<std::wstring>{L"buttondown", L"click", L"buttonup"}));
  log_.records.clear();

  // The pushed state follows the pointer while the button holds the capture, so it goes off and on
  // again as the pointer leaves and returns.
  window_.OnMouseDown({10, 10}, MouseButton::Left);
  EXPECT_TRUE(b->IsPushed());
  window_.OnMouseMove({80, 10});  // still captured, no longer pushed
  EXPECT_FALSE(b->IsPushed());
  window_.OnMouseMove({20, 10});
  EXPECT_TRUE(b->IsPushed());
  window_.OnMouseMove({80, 10});
  window_.OnMouseUp({80, 10}, MouseButton::Left);
  // Released outside, the press ends without "click" and also without "buttonup".
  EXPECT_EQ(Filtered(log_, kinds), std::vector<std::wstring>{L"buttondown"});
  EXPECT_FALSE(b->IsPushed());
  log_.records.clear();

  window_.OnMouseDown({10, 10}, MouseButton::Right);  // right button: focus only
  window_.OnMouseUp({10, 10}, MouseButton::Right);
  EXPECT_TRUE(Filtered(log_, kinds).empty());
  // The right press above has given the button the focus, which these keys need. Each of the two
  // keys raises one "click" by itself.
  for (int key : {kKeySpace, kKeyReturn}) EXPECT_TRUE(window_.OnKeyDown(key, false));
  EXPECT_EQ(Filtered(log_, kinds), (std::vector<std::wstring>{L"click", L"click"}));
  EXPECT_EQ(window_.GetCursor({10, 10}), CursorKind::Hand);
  EXPECT_EQ(window_.GetCursor({80, 10}), CursorKind::Arrow);
}

TEST_F(ControlsTest, DisablingClearsHotAndPushed) {
  Build("<HorizontalLayout><Button name=\"b\" width=\"50\"/><Control/></HorizontalLayout>");
  auto* b = Find<CButtonUI>(L"b");
  window_.OnMouseMove({10, 10});
  window_.OnMouseDown({10, 10}, MouseButton::Left);
  ASSERT_TRUE(b->IsHot());
  ASSERT_TRUE(b->IsPushed());
  // Disabled in the middle of a press. The button must forget hot and pushed at once, or the
  // release below would still count as a click.
  b->SetEnabled(false);
  EXPECT_FALSE(b->IsHot());
  EXPECT_FALSE(b->IsPushed());
  window_.OnMouseUp({10, 10}, MouseButton::Left);
  EXPECT_TRUE(Filtered(log_, {L"click"}).empty());
  // Moving within the disabled button must not make it hot again.
  window_.OnMouseMove({12, 10});
  EXPECT_FALSE(b->IsHot());
}

TEST_F(ControlsTest, HidingAContainerTakesTheFocusFromItsChild) {
  Build("<VerticalLayout><HorizontalLayout name=\"box\" height=\"30\"><Button name=\"b\"/></HorizontalLayout>"
        "<Control/></VerticalLayout>");
  // The button fills the 30-pixel box, so this click gives it the focus that is to be taken away.
  Click({10, 10});
  ASSERT_EQ(window_.GetFocus(), window_.FindControl(L"b"));
  log_.records.clear();
  // Only the parent is hidden, not the button itself, so the focus has to be looked for further
  // down the tree.
  window_.FindControl(L"box")->SetVisible(false);
  EXPECT_EQ(window_.GetFocus(), nullptr);
  // A single entry: the focus goes to nobody, so no "setfocus" follows.
  ASSERT_EQ(log_.records.size(), 1u);
  EXPECT_EQ(log_.records[0].type, L"killfocus");
  EXPECT_EQ(log_.records[0].sender, window_.FindControl(L"b"));
  EXPECT_FALSE(window_.OnKeyDown(kKeySpace, false));  // nobody has the focus
}

TEST_F(ControlsTest, FocusMovesWithKillfocusBeforeSetfocus) {
  Build("<HorizontalLayout><Button name=\"a\" width=\"50\"/><Button name=\"b\" width=\"50\"/></HorizontalLayout>");
  Click({10, 10});
  log_.records.clear();
  // A press alone is enough; the focus moves before any release.
  window_.OnMouseDown({60, 10}, MouseButton::Left);
  ASSERT_GE(log_.records.size(), 2u);
  EXPECT_EQ(log_.records[0].type, L"killfocus");
  EXPECT_EQ(log_.records[0].sender, window_.FindControl(L"a"));
  EXPECT_EQ(log_.records[1].type, L"setfocus");
  EXPECT_EQ(log_.records[1].sender, window_.FindControl(L"b"));
}

TEST_F(ControlsTest, TextLinksRaiseLinkWithTheirIndex) {
  Build("<VerticalLayout><Text name=\"t\" showhtml=\"true\" text=\"{a}one{/a} and {a}two{/a}\"/>"
        "<Button name=\"btn\" height=\"20\" showhtml=\"true\" text=\"{a}x{/a}\"/><Control/></VerticalLayout>");
  // With 6-pixel characters and 2 pixels of text padding: "one" at 2..20, "two" at 50..68.
  EXPECT_EQ(window_.GetCursor({55, 5}), CursorKind::Hand);
  EXPECT_EQ(window_.GetCursor({30, 5}), CursorKind::Arrow);
  // Hovering is tracked by index too: the pointer is over the second link, which has index 1.
  window_.OnMouseMove({55, 5});
  EXPECT_EQ(Find<CTextUI>(L"t")->GetHoverLink(), 1);
  // Clicks the second link first, so the expected list 1, 0 shows that wParam is the index in the
  // text and not a running count.
  Click({55, 5});
  Click({10, 5});
  Click({30, 5});  // between the links
  std::vector<uintptr_t> links;
  for (const auto& r : log_.records) {
    if (r.type == L"link") links.push_back(r.wParam);
  }
  EXPECT_EQ(links, (std::vector<uintptr_t>{1, 0}));
  // A button with html-style text still clicks as a button.
  log_.records.clear();
  // Read from the layout because the button's position depends on the height of the text above it.
  const int buttonY = Find<CButtonUI>(L"btn")->GetPos().top + 5;
  Click({window_.FindControl(L"btn")->GetPos().left + 40, buttonY});
  EXPECT_EQ(Filtered(log_, {L"link", L"click"}), std::vector<std::wstring>{L"click"});
}

// Nine one-letter links have the indexes 0 to 8. Link 7 covers 44 to 50 and still reacts; link 8
// covers 50 to 56 and is only drawn as text.
TEST_F(ControlsTest, OnlyTheFirstEightLinksAreClickable) {
  std::string text;
  for (int i = 0; i < 9; ++i) text += "{a}a{/a}";
  Build("<VerticalLayout><Text name=\"t\" showhtml=\"true\" text=\"" + text + "\"/><Control/></VerticalLayout>");
  // Link i covers 2 + 6i .. 8 + 6i.
  EXPECT_EQ(window_.GetCursor({46, 5}), CursorKind::Hand);   // link 7
  EXPECT_EQ(window_.GetCursor({52, 5}), CursorKind::Arrow);  // link 8
  Click({52, 5});
  Click({46, 5});
  ASSERT_EQ(Filtered(log_, {L"link"}).size(), 1u);
  EXPECT_EQ(log_.records.back().wParam, 7u);
}

TEST_F(ControlsTest, EditHandsEditingToTheHostField) {
  Build("<VerticalLayout><Edit name=\"e\" maxchar=\"5\" height=\"20\"/><Button name=\"b\" height=\"20\"/>"
        "</VerticalLayout>");
  auto* edit = Find<CEditUI>(L"e");
  EXPECT_EQ(window_.GetCursor({5, 5}), CursorKind::IBeam);
  Click({5, 5});
  // The test window records which control has asked for a host edit field. The calls below play
  // the part of that field and report what the user typed.
  EXPECT_EQ(window_.editField, edit);
  edit->OnEditFieldTextChanged(L"abc");
  edit->OnEditFieldTextChanged(L"abcdefgh");  // the field should stop at maxchar; the control does too
  edit->OnEditFieldReturn();
  // The eight typed characters are cut to the five that maxchar allows.
  EXPECT_EQ(edit->GetText(), L"abcde");
  EXPECT_EQ(Filtered(log_, {L"textchanged", L"return"}),
            (std::vector<std::wstring>{L"textchanged", L"textchanged", L"return"}));
  log_.records.clear();
  edit->SetText(L"from code");  // raises nothing
  EXPECT_TRUE(Filtered(log_, {L"textchanged"}).empty());
  // Clicks the button below, at 20 to 40. Losing the focus must also take the host field away.
  Click({5, 25});
  EXPECT_EQ(window_.editField, nullptr);
  EXPECT_EQ(Filtered(log_, {L"killfocus"}), std::vector<std::wstring>{L"killfocus"});
}

TEST_F(ControlsTest, WindowInitOnceAfterLayoutAndBeforePainting) {
  TestWindow w;
  NotifyLog log;
  CDialogBuilder b;
  w.AttachDialog(b.Create(L"<Window><VerticalLayout name=\"root\" bkcolor=\"#FFFF0000\"/></Window>", nullptr,
                          nullptr, &w));
  w.AddNotifier(&log);
  Surface s(50, 50);
  UiRect rootAtInit;
  // Starts at 1, not 0, so that the later check for 0 also proves that the hook ran.
  uint32_t pixelAtInit = 1;
  log.onNotify = [&](TNotifyUI& msg) {
    rootAtInit = msg.pSender->GetPos();
    // Reads the surface from within the notification: still 0 means that the red background has
    // not been painted yet.
    pixelAtInit = s.At(10, 10);
  };
  w.Paint(s.canvas, {0, 0, 50, 50});  // no client area yet: nothing happens
  EXPECT_TRUE(log.records.empty());
  w.SetClientSize({50, 50});
  w.Paint(s.canvas, {0, 0, 50, 50});
  // A second paint must not raise "windowinit" again.
  w.Paint(s.canvas, {0, 0, 50, 50});
  ASSERT_EQ(log.Types(), std::vector<std::wstring>{L"windowinit"});
  EXPECT_EQ(log.records[0].sender, w.GetRoot());
  // The root already has its final rectangle in the handler, so listeners can rely on positions
  // there.
  EXPECT_EQ(RectText(rootAtInit), "0,0,50,50");
  EXPECT_EQ(pixelAtInit, 0u);
  EXPECT_EQ(s.At(10, 10), 0xFFFF0000u);
}

TEST_F(ControlsTest, WindowWithoutTreeNeverRaisesWindowInit) {
  TestWindow w;
  NotifyLog log;
  CDialogBuilder b;
  // The build fails and returns null; attaching null is reported as false and leaves the window
  // without a tree.
  EXPECT_FALSE(w.AttachDialog(b.Create(L"nothing.xml", nullptr, nullptr, &w)));
  w.AddNotifier(&log);
  w.SetClientSize({50, 50});
  Surface s(50, 50, 0x12345678);
  w.Paint(s.canvas, {0, 0, 50, 50});
  EXPECT_TRUE(log.records.empty());
  // The surface keeps its fill: with no tree, painting does not even clear it.
  EXPECT_EQ(s.At(0, 0), 0x12345678u);
  EXPECT_EQ(w.FindControl(UiPoint{1, 1}), nullptr);
}

// The hidden control takes no room, so the tab layout covers 0 to 100, "off" 100 to 140 and
// "nomouse" 140 to 180. With mouse="false" a control is passed over and the hit goes to the row
// behind it.
TEST_F(ControlsTest, FindControlByPointPrefersInnermostAndLaterSiblings) {
  Build("<HorizontalLayout name=\"row\"><Control name=\"hidden\" width=\"40\" visible=\"false\"/>"
        "<TabLayout name=\"tab\" width=\"100\"><Control name=\"p0\"/><Control name=\"p1\"/></TabLayout>"
        "<Button name=\"off\" width=\"40\" enabled=\"false\"/><Control name=\"nomouse\" width=\"40\" mouse=\"false\"/>"
        "</HorizontalLayout>");
  EXPECT_EQ(window_.FindControl(UiPoint{10, 10}), window_.FindControl(L"p0"));
  EXPECT_EQ(window_.FindControl(UiPoint{110, 10}), window_.FindControl(L"off"));  // disabled still found
  EXPECT_EQ(window_.FindControl(UiPoint{150, 10}), window_.FindControl(L"row"));  // passes through
  Find<CTabLayoutUI>(L"tab")->SelectItem(1);
  // Switching pages only asks for a layout. It has to run before the hit test so that page 1 has
  // its rectangle.
  window_.UpdateLayout();
  EXPECT_EQ(window_.FindControl(UiPoint{10, 10}), window_.FindControl(L"p1"));
  // The client area is 300 wide, so x = 400 hits nothing, not even the root.
  EXPECT_EQ(window_.FindControl(UiPoint{400, 10}), nullptr);
}

TEST_F(ControlsTest, TooltipOfTheControlUnderThePointer) {
  Build("<HorizontalLayout><Button name=\"b\" width=\"20\" tooltip=\"one&lt;n&gt;two\"/><Control/></HorizontalLayout>");
  UiRect rect;
  // The XML entities decode to the marker <n>, which becomes a line break in the tooltip.
  EXPECT_EQ(window_.GetTooltip({5, 5}, &rect), L"one\r\ntwo");
  EXPECT_EQ(RectText(rect), "0,0,20,200");
  // The control beside the button has no tooltip, and the answer is an empty string.
  EXPECT_EQ(window_.GetTooltip({50, 5}, &rect), L"");
}

TEST_F(ControlsTest, SetTextRepaintsWithoutALayoutPass) {
  Build("<VerticalLayout><Label name=\"l\" text=\"a\"/></VerticalLayout>");
  // Drops the areas that were recorded while the window was being built.
  window_.invalidated.clear();
  window_.FindControl(L"l")->SetText(L"b");
  EXPECT_FALSE(window_.IsUpdateNeeded());
  ASSERT_EQ(window_.invalidated.size(), 1u);
  // Exactly the label's own rectangle, over the full width of 300, and not the whole window.
  EXPECT_EQ(RectText(window_.invalidated[0]), "0,0,300,18");
  window_.invalidated.clear();
  // A new height can move the controls below, so unlike a new text it does ask for a layout.
  Find<CLabelUI>(L"l")->SetFixedHeight(30);
  EXPECT_TRUE(window_.IsUpdateNeeded());
  EXPECT_FALSE(window_.invalidated.empty());
}

// A double click as the system delivers it: press, release, double-click message, release;
// the window repaints (and so lays out) between the two clicks.
void DoubleClick(TestWindow& w, UiPoint pt, MouseButton b = MouseButton::Left) {
  w.OnMouseMove(pt);
  w.OnMouseDown(pt, b);
  w.OnMouseUp(pt, b);
  // Puts the page that the first click opened in place, so the second press meets whatever is now
  // under the pointer. Without it the tests would miss the case they are about.
  w.UpdateLayout();
  // Takes the place of the second press; the system sends this message instead of another
  // button-down.
  w.OnDoubleClick(pt, b);
  w.OnMouseUp(pt, b);
}

// Two wizard pages with a page-switching button at the same spot, as on the agreement page:
// "go" shows page 1, whose "back" shows page 0 again.
class DoubleClickTest : public ControlsTest {
 protected:
  // Both pages have three rows of 30 pixels, so "go" lies over "back" and "next" over the text
  // with the link. One point therefore hits a different control after each switch.
  void SetUp() override {
    Build("<TabLayout name=\"tab\">"
          "<VerticalLayout><Button name=\"go\" height=\"30\"/><Option name=\"o\" height=\"30\"/>"
          "<Button name=\"next\" height=\"30\"/></VerticalLayout>"
          "<VerticalLayout><Button name=\"back\" height=\"30\"/><Control height=\"30\"/>"
          "<Text name=\"t\" height=\"30\" showhtml=\"true\" text=\"{a}link{/a}\"/></VerticalLayout>"
          "</TabLayout>");
    // Switches the page while the click is being handled, so the change is already made when the
    // first release returns.
    log_.onNotify = [this](TNotifyUI& msg) {
      if (msg.sType != L"click") return;
      if (msg.pSender->GetName() == L"go") Find<CTabLayoutUI>(L"tab")->SelectItem(1);
      if (msg.pSender->GetName() == L"back") Find<CTabLayoutUI>(L"tab")->SelectItem(0);
    };
  }
  // Gives each entry as type and sender name, for example "click:go", because the question in
  // these tests is which control reacted.
  std::vector<std::wstring> Clicks() const {
    std::vector<std::wstring> out;
    for (const auto& r : log_.records) {
      if (r.type == L"click" || r.type == L"link" || r.type == L"dbclick") {
        out.push_back(r.type + L":" + r.sender->GetName());
      }
    }
    return out;
  }
};

TEST_F(DoubleClickTest, TheSecondPressDoesNothingOnAControlThatDidNotTakeTheFirst) {
  // The first click opens page 1 and puts "back" under the pointer. If the second press counted
  // there, "back" would return to page 0 and the double click would seem to do nothing.
  DoubleClick(window_, {10, 10});
  EXPECT_EQ(Clicks(), std::vector<std::wstring>{L"click:go"});
  EXPECT_EQ(Find<CTabLayoutUI>(L"tab")->GetCurSel(), 1);
  // The press must not leave "back" looking pushed either, even though it raised no click.
  EXPECT_FALSE(Find<CButtonUI>(L"back")->IsPushed());

  // The text's link under the pointer hears nothing of the double click's release either.
  Find<CTabLayoutUI>(L"tab")->SelectItem(0);
  window_.UpdateLayout();
  log_.onNotify = [this](TNotifyUI& msg) {
    // Replaces the hook from SetUp: now "next", at 60 to 90, opens page 1, where the link lies at
    // the same height.
    if (msg.sType == L"click" && msg.pSender->GetName() == L"next") Find<CTabLayoutUI>(L"tab")->SelectItem(1);
  };
  log_.records.clear();
  DoubleClick(window_, {10, 65});
  EXPECT_EQ(Clicks(), std::vector<std::wstring>{L"click:next"});
  window_.UpdateLayout();
  Click({10, 65});  // a plain click there is the link's again
  EXPECT_EQ(Clicks(), (std::vector<std::wstring>{L"click:next", L"link:t"}));
}

TEST_F(DoubleClickTest, OnTheControlThatTookTheFirstPressItActsAsASecondPress) {
  log_.onNotify = nullptr;  // nothing switches pages
  DoubleClick(window_, {10, 10});
  // The double-click message raises "dbclick" and also counts as a press, so the release after it
  // gives the second "click".
  EXPECT_EQ(Clicks(), (std::vector<std::wstring>{L"click:go", L"dbclick:go", L"click:go"}));
  log_.records.clear();
  DoubleClick(window_, {10, 45});  // an option flips on each press
  // An option clicks on the press, so here the second "click" comes with the double-click message
  // itself and not with the release.
  EXPECT_EQ(Clicks(), (std::vector<std::wstring>{L"click:o", L"dbclick:o", L"click:o"}));
  // Two flips bring it back to where it began.
  EXPECT_FALSE(Find<COptionUI>(L"o")->IsSelected());
  log_.records.clear();
  // With the right button the option flips twice as well, but there is no "dbclick".
  DoubleClick(window_, {10, 45}, MouseButton::Right);
  EXPECT_EQ(Clicks(), (std::vector<std::wstring>{L"click:o", L"click:o"}));
}

// Having taken the first press is not enough: the control must still be enabled and visible, and
// the press must have come from the same button.
TEST_F(DoubleClickTest, NotWhenTheFirstControlWasDisabledHiddenOrPressedWithTheOtherButton) {
  struct Case {
    const char* what;
    std::function<void()> afterFirstClick;
  };
  const Case cases[] = {
      {"disabled", [this] { Find<CControlUI>(L"go")->SetEnabled(false); }},
      {"hidden", [this] { Find<CControlUI>(L"go")->SetVisible(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log_.onNotify = [&](TNotifyUI& msg) {
      if (msg.sType == L"click") c.afterFirstClick();
    };
    log_.records.clear();
    DoubleClick(window_, {10, 10});
    EXPECT_EQ(Clicks(), std::vector<std::wstring>{L"click:go"});
    // Undone after each case, so that the next one starts with a button that works and lies in its
    // old place.
    Find<CControlUI>(L"go")->SetEnabled(true);
    Find<CControlUI>(L"go")->SetVisible(true);
    window_.UpdateLayout();
  }
  // Also needed for the part below, where a click must not disable or hide anything.
  log_.onNotify = nullptr;
  log_.records.clear();
  // The right press does land on "go", but the double click comes from the left button, which has
  // not pressed it before.
  window_.OnMouseDown({10, 10}, MouseButton::Right);
  window_.OnMouseUp({10, 10}, MouseButton::Right);
  window_.OnDoubleClick({10, 10}, MouseButton::Left);
  window_.OnMouseUp({10, 10}, MouseButton::Left);
  EXPECT_TRUE(Clicks().empty());
}

// The words are looked for in a fixed sequence, whatever their order in the attribute, so
// "left,right" and "right,left" both end as right. Setting the attribute again changes the style
// left by the previous call and does not start afresh.
TEST(Attributes, AlignWordsAreTestedInAFixedOrder) {
  struct Case {
    std::vector<const wchar_t*> aligns;  // applied one after the other
    unsigned expected;
  };
  const unsigned kLine = kTextSingleLine;
  const std::vector<Case> cases = {
      {{}, kTextLeft | kTextVCenter | kLine},
      {{L"center,middle"}, kTextCenter | kTextVCenter | kLine},
      {{L"right"}, kTextRight | kTextVCenter | kLine},
      {{L"left,right"}, kTextRight | kTextVCenter | kLine},  // "right" is tested after "left"
      {{L"right,left"}, kTextRight | kTextVCenter | kLine},
      {{L"bottom"}, kTextLeft | kTextBottom | kLine},
      {{L"bottom", L"left"}, kTextLeft | kTextTop | kLine},   // "left" also clears bottom
      {{L"top,middle"}, kTextLeft | kTextVCenter | kLine},
      {{L"centre"}, kTextLeft | kTextVCenter | kLine},        // no known word
  };
  for (const Case& c : cases) {
    // A fresh label for each case, because the style carries over from one align to the next.
    CLabelUI label;
    for (const wchar_t* a : c.aligns) label.SetAttribute(L"align", a);
    EXPECT_EQ(label.GetTextStyle(), c.expected) << (c.aligns.empty() ? L"" : c.aligns.back());
  }
}

TEST(Attributes, BooleansNeedALowerCaseTrue) {
  for (const wchar_t* value : {L"True", L"TRUE", L"1", L"yes", L" true"}) {
    CButtonUI button;
    button.SetAttribute(L"enabled", value);
    button.SetAttribute(L"handcursor", value);
    // Any spelling other than "true" means false, even " true" with a leading space. Such a value
    // switches the button off instead of leaving it as it was.
    EXPECT_FALSE(button.IsEnabled()) << value;
    EXPECT_EQ(button.GetCursor({}), CursorKind::Arrow) << value;
  }
  CControlUI control;
  control.SetAttribute(L"visible", L"True");
  EXPECT_FALSE(control.IsVisible());
  control.SetAttribute(L"visible", L"true");
  EXPECT_TRUE(control.IsVisible());
}

TEST_F(ControlsTest, RichEditScrollsWithWheelAndBarAndCopiesTheSelection) {
  std::string text;
  // Forty lines of five characters, line0 to line9 in turn, each closed by a line break.
  for (int i = 0; i < 40; ++i) text += "line" + std::to_string(i % 10) + "\r\n";
  Build("<VerticalLayout><RichEdit name=\"re\" height=\"100\" readonly=\"true\" vscrollbar=\"true\" "
        "vscrollbarstyle=\"width=&quot;10&quot; showbutton1=&quot;false&quot; showbutton2=&quot;false&quot;\"/>"
        "<Control/></VerticalLayout>");
  auto* re = Find<CRichEditUI>(L"re");
  re->SetText(Widen(text));
  window_.UpdateLayout();
  ASSERT_EQ(re->GetLineCount(), 40);
  CScrollBarUI* bar = re->GetVerticalScrollBar();
  EXPECT_EQ(RectText(bar->GetPos()), "290,0,300,100");
  // At 14 pixels a line the text is 560 high and the view 100, so 460 pixels can be scrolled.
  EXPECT_EQ(bar->GetScrollRange(), 40 * 14 - 100);

  window_.OnMouseWheel({50, 50}, -120);  // three lines down
  // Three lines of 14 pixels. The bar has to follow, as text and bar each report a position.
  EXPECT_EQ(re->GetScrollPos(), 42);
  EXPECT_EQ(bar->GetScrollPos(), 42);
  // Two notches up would be 84 pixels from 42; the position stops at 0.
  window_.OnMouseWheel({50, 50}, 240);
  EXPECT_EQ(re->GetScrollPos(), 0);

  // Drag the thumb to the bottom of the track.
  const UiRect thumb = bar->GetThumbRect();
  window_.OnMouseDown({295, thumb.top + 1}, MouseButton::Left);
  // Far below the control. The drag goes on because the bar keeps the mouse, and the position
  // stops at the end of the range.
  window_.OnMouseMove({295, 400});
  window_.OnMouseUp({295, 400}, MouseButton::Left);
  EXPECT_EQ(re->GetScrollPos(), bar->GetScrollRange());
  // A click on the track above the thumb pages up.
  window_.OnMouseDown({295, 2}, MouseButton::Left);
  window_.OnMouseUp({295, 2}, MouseButton::Left);
  // One page is the height of the view, so 460 becomes 360.
  EXPECT_EQ(re->GetScrollPos(), bar->GetScrollRange() - 100);

  // A hundred notches up, enough to reach the top from anywhere. The coordinates below only fit an
  // unscrolled text.
  window_.OnMouseWheel({50, 50}, 120 * 100);
  // Select from the start of line 1 to just after "li" of line 2 (6 pixels a character).
  window_.OnMouseDown({0, 14 + 5}, MouseButton::Left);
  window_.OnMouseMove({12, 28 + 5});
  window_.OnMouseUp({12, 28 + 5}, MouseButton::Left);
  // The selection runs across two lines and keeps the break between them as "\r\n".
  EXPECT_EQ(re->GetSelText(), L"line1\r\nli");
  // Copying works although the control is read-only.
  EXPECT_TRUE(window_.OnKeyDown(kKeyC, true));
  EXPECT_EQ(window_.clipboard, L"line1\r\nli");
  EXPECT_EQ(window_.GetCursor({50, 50}), CursorKind::IBeam);
}

}  // namespace
}  // namespace DuiLib
