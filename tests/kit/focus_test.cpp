// Keyboard focus and the accessible model on small layouts: Tab order, activation keys, links,
// radio groups, the focus cue, the focus on a new page and at the first paint, the tree that
// assistive technology reads and the events it hears.
#include <algorithm>

#include "kit/core/accessible.h"
#include "kit/core/focus_nav.h"
#include "ui_test_support.h"

namespace DuiLib {
namespace {

using namespace testing_support;

// These match the Windows virtual-key codes and are passed to OnKeyDown as the key.
constexpr int kTab = 0x09, kDown = 0x28, kUp = 0x26;

// Keeps the accessible events in the order they arrive, each with the id of its item, so a test
// can compare the whole sequence with an expected list.
class EventWindow : public TestWindow {
 public:
  void OnAccessibleEvent(AccEvent event, long id) override { events.push_back({event, id}); }
  std::vector<std::pair<AccEvent, long>> events;
};

class FocusTest : public ::testing::Test {
 protected:
  // The last input of the process decides whether a new window shows its cue: start as after a
  // click.
  FocusTest() { TestWindow().NoteInput(true); }
  // The log is attached after the layout is built, so notifications raised during the build are
  // not in it. Call this once per test, because each call registers log_ again.
  CControlUI* Build(const std::string& body, UiSize client = {300, 300}) {
    CControlUI* root = BuildInto(window_, body, client);
    window_.AddNotifier(&log_);
    return root;
  }
  // The focused stop as "name" or "name#link".
  std::wstring Focused() const {
    // No focus gives an empty string, and so does a focused control without a name; tests that
    // must tell these apart compare GetFocus() itself.
    CControlUI* f = window_.GetFocus();
    if (!f) return L"";
    const int link = window_.GetFocusLink();
    return link < 0 ? f->GetName() : f->GetName() + L"#" + std::to_wstring(link);
  }
  // Returns where the focus was after each press. The focus stays where the last press left it, so
  // a second call goes on from there. Each press must also be reported as handled, even when it
  // wraps.
  std::vector<std::wstring> TabRound(bool shift, int presses) {
    std::vector<std::wstring> seen;
    for (int i = 0; i < presses; ++i) {
      EXPECT_TRUE(window_.OnKeyDown(kTab, false, shift));
      seen.push_back(Focused());
    }
    return seen;
  }
  // Paints the whole client area onto a surface that is thrown away. Tests call it for what
  // painting does to the window: placing the first focus and invalidating an old cue.
  void Paint() {
    Surface s(window_.GetClientSize().cx, window_.GetClientSize().cy);
    window_.Paint(s.canvas, {0, 0, window_.GetClientSize().cx, window_.GetClientSize().cy});
  }

  EventWindow window_;
  NotifyLog log_;
};

// The stops are close, a, the two links, e and o. The label, the disabled button, the invisible
// button and the button inside a disabled row must be skipped. The row with close fills the
// 30-pixel caption band. The link colour differs from the default font colour, so a pixel test can
// tell which of them the cue uses.
const char* kForm =
    "<Window caption=\"0,0,0,30\" linkfontcolor=\"#FF123456\" defaultfontcolor=\"#FF654321\"><VerticalLayout>"
    "<HorizontalLayout height=\"30\"><Control/><Button name=\"close\" width=\"30\" tooltip=\"Close\"/></HorizontalLayout>"
    "<Label name=\"title\" text=\"Title\" height=\"20\"/>"
    "<Button name=\"a\" text=\"A\" height=\"30\"/>"
    "<Button name=\"off\" text=\"Off\" height=\"30\" enabled=\"false\"/>"
    "<Button name=\"hidden\" text=\"Hidden\" height=\"30\" visible=\"false\"/>"
    "<HorizontalLayout height=\"30\" enabled=\"false\"><Button name=\"inoff\" text=\"In off\"/></HorizontalLayout>"
    "<Text name=\"links\" showhtml=\"true\" text=\"{a}one{/a} and {a}two{/a}\" height=\"20\"/>"
    "<Edit name=\"e\" height=\"30\"/>"
    "<Option name=\"o\" text=\"O\" height=\"30\"/>"
    "</VerticalLayout></Window>";

TEST_F(FocusTest, TabVisitsVisibleEnabledStopsInLayoutOrderAndWraps) {
  Build(kForm);
  // There are six stops, so the seventh press shows the wrap to close. With nothing focused at the
  // start, the first press takes the first stop, even though it lies in the caption band.
  const std::vector<std::wstring> forward = {L"close", L"a", L"links#0", L"links#1", L"e", L"o", L"close"};
  EXPECT_EQ(TabRound(false, 7), forward);
  // The forward round ended on close, the first stop, so the first press backwards already wraps
  // to o.
  const std::vector<std::wstring> back = {L"o", L"e", L"links#1", L"links#0", L"a", L"close", L"o"};
  EXPECT_EQ(TabRound(true, 7), back);
}

TEST_F(FocusTest, AFocusOutsideTheStopsGoesOnFromItsPlace) {
  Build(kForm);
  // A label is no stop, but its place in the layout still counts: a is the next stop after it and
  // close the one before. The focus is set again for the second direction because the first Tab
  // moved it away.
  window_.SetFocus(window_.FindControl(L"title"));
  EXPECT_EQ(TabRound(false, 1), std::vector<std::wstring>{L"a"});
  window_.SetFocus(window_.FindControl(L"title"));
  EXPECT_EQ(TabRound(true, 1), std::vector<std::wstring>{L"close"});
  window_.SetFocus(window_.FindControl(L"links"));  // a click on the text: no link chosen yet
  EXPECT_EQ(TabRound(false, 1), std::vector<std::wstring>{L"links#0"});
}

TEST_F(FocusTest, FocusMovesRaiseKillfocusThenSetfocusButLinksOfOneTextDoNot) {
  Build(kForm);
  // A link index of -1 means the control itself. Clearing the log afterwards drops what this move
  // raised, so the records below come from the Tab alone.
  window_.SetFocusStop(window_.FindControl(L"a"), -1);
  log_.records.clear();
  window_.OnKeyDown(kTab, false);  // a -> links#0
  ASSERT_EQ(log_.records.size(), 2u);
  EXPECT_EQ(log_.records[0].type, L"killfocus");
  EXPECT_EQ(log_.records[0].sender, window_.FindControl(L"a"));
  EXPECT_EQ(log_.records[1].type, L"setfocus");
  EXPECT_EQ(log_.records[1].sender, window_.FindControl(L"links"));
  log_.records.clear();
  // Both links belong to the same control, so the focused control does not change and no
  // notification is due.
  window_.OnKeyDown(kTab, false);  // links#0 -> links#1
  EXPECT_TRUE(log_.records.empty());
}

TEST_F(FocusTest, EnterOnALinkRaisesLinkAndSpaceOrEnterClickTheFocusedButton) {
  Build(kForm);
  window_.SetFocusStop(window_.FindControl(L"links"), 1);
  log_.records.clear();
  EXPECT_TRUE(window_.OnKeyDown(kKeyReturn, false));
  ASSERT_EQ(log_.records.size(), 1u);
  EXPECT_EQ(log_.records[0].type, L"link");
  // wParam carries the zero-based index of the link, here the second one.
  EXPECT_EQ(log_.records[0].wParam, 1u);
  window_.SetFocusStop(window_.FindControl(L"a"), -1);
  // Moving from the text to the button raises killfocus and setfocus; without this clear they
  // would be counted along with the two clicks.
  log_.records.clear();
  window_.OnKeyDown(kKeySpace, false);
  window_.OnKeyDown(kKeyReturn, false);
  ASSERT_EQ(log_.records.size(), 2u);
  EXPECT_EQ(log_.records[0].type, L"click");
  EXPECT_EQ(log_.records[1].type, L"click");
}

TEST_F(FocusTest, WithoutAnyStopTabChangesNothingAndOtherKeysStillReachNobody) {
  Build("<Window><VerticalLayout><Label text=\"x\"/></VerticalLayout></Window>");
  // Tab counts as handled even when there is nowhere to go, while Space without a focused control
  // is reported as not handled.
  EXPECT_TRUE(window_.OnKeyDown(kTab, false));
  EXPECT_EQ(window_.GetFocus(), nullptr);
  EXPECT_FALSE(window_.OnKeyDown(kKeySpace, false));
  EXPECT_TRUE(log_.records.empty());
}

TEST_F(FocusTest, TheFirstPaintFocusesTheFirstStopOutsideTheCaptionBand) {
  Build(kForm);
  Paint();
  // close comes first in Tab order but lies in the top 30 pixels, so the first paint passes over
  // it. Tab can still reach it.
  EXPECT_EQ(Focused(), L"a");
  EXPECT_FALSE(window_.AreFocusCuesShown());
}

TEST_F(FocusTest, TheCueAppearsOnlyOnceAKeyWasPressedAsATwoPixelFrameInTheTextColour) {
  Build(kForm);
  auto* a = window_.FindControl(L"a");
  window_.SetFocusStop(a, -1);
  const UiRect r = a->GetPos();
  Surface before(300, 300);
  window_.Paint(before.canvas, {0, 0, 300, 300});
  // A pixel value of 0 means nothing was painted there. This row belongs to the frame once the cue
  // is on, so the same probe tells both states apart.
  EXPECT_EQ(before.At(150, r.top - 2), 0u);  // no cue for mouse users
  window_.invalidated.clear();
  // Any notification this raises is beside the point here; the key press is what turns the cue on.
  window_.OnKeyDown(kKeySpace, false);
  EXPECT_TRUE(window_.AreFocusCuesShown());
  EXPECT_FALSE(window_.invalidated.empty());  // the cue is repainted at once
  Surface after(300, 300);
  window_.Paint(after.canvas, {0, 0, 300, 300});
  // A two-pixel frame just outside the control, with a gap, in the window's text colour.
  EXPECT_EQ(after.At(150, r.top - 3), 0xFF654321u);
  EXPECT_EQ(after.At(150, r.top - 2), 0xFF654321u);
  EXPECT_EQ(after.At(150, r.top - 1), 0u);
  EXPECT_EQ(after.At(150, r.top - 4), 0u);
  EXPECT_EQ(after.At(150, r.bottom + 1), 0xFF654321u);
  EXPECT_EQ(after.At(150, r.bottom + 2), 0xFF654321u);

  // A link's cue frames the link, not the whole text.
  window_.SetFocusStop(window_.FindControl(L"links"), 0);
  Surface link(300, 300);
  window_.Paint(link.canvas, {0, 0, 300, 300});
  // The frame around the button must be gone once the focus has moved to the link.
  EXPECT_EQ(link.At(150, r.top - 2), 0u);
  const std::vector<UiRect> rects = static_cast<CTextUI*>(window_.FindControl(L"links"))->GetLinkRects(0);
  // A link can have several rectangles, so this stops the test before rects[0] is read if the
  // count is not one.
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(link.At(rects[0].left - 2, rects[0].top), 0xFF654321u);
}

TEST_F(FocusTest, WhenTheFocusedControlMovesItsOldCueIsRepainted) {
  Build("<Window><VerticalLayout><Control name=\"gap\" height=\"20\"/><Button name=\"b\" text=\"B\" width=\"50\" "
        "height=\"30\"/></VerticalLayout></Window>");
  auto* b = window_.FindControl(L"b");
  window_.SetFocusStop(b, -1);
  window_.OnKeyDown(kKeySpace, false);
  // The cue has to be painted once at the old place, or there would be nothing to clean up after
  // the move.
  Paint();
  // The button sits at {0, 20, 50, 50} below the 20-pixel gap. One pixel of gap and two of frame
  // add 3 on each side: 0 - 3 = -3, 20 - 3 = 17, 50 + 3 = 53.
  const UiRect oldCue{-3, 17, 53, 53};
  window_.FindControl(L"gap")->SetVisible(false);  // the button moves up
  // Drops whatever hiding the control invalidated, so a match below must come from the paint that
  // finds the button at its new place.
  window_.invalidated.clear();
  Paint();
  EXPECT_NE(std::find(window_.invalidated.begin(), window_.invalidated.end(), oldCue), window_.invalidated.end());
}

TEST_F(FocusTest, AFocusedImageIsTheCueOfItsButton) {
  // The images are plain 4 by 4 squares, blue for normal and green for focused, so one pixel shows
  // which of them was drawn.
  MemoryFiles files;
  files.Add(L"n.png", MakePng(4, 4, 0xFF0000FF));
  files.Add(L"f.png", MakePng(4, 4, 0xFF00FF00));
  Build("<Window><VerticalLayout><Control height=\"10\"/><Button name=\"b\" height=\"30\" normalimage=\"n.png\" "
        "focusedimage=\"f.png\"/></VerticalLayout></Window>");
  auto* b = window_.FindControl(L"b");
  window_.SetFocusStop(b, -1);
  Surface mouse(300, 300);
  window_.Paint(mouse.canvas, {0, 0, 300, 300});
  // The button starts at row 10, so (5, 15) lies outside a 4 by 4 image at its own size; the image
  // has to be stretched over the button to colour it.
  EXPECT_EQ(mouse.At(5, 15), 0xFF0000FFu);  // focused, but no key pressed yet
  window_.invalidated.clear();
  window_.OnKeyDown(kKeySpace, false);
  EXPECT_FALSE(window_.invalidated.empty());
  Surface s(300, 300);
  window_.Paint(s.canvas, {0, 0, 300, 300});
  EXPECT_EQ(s.At(5, 15), 0xFF00FF00u);
  // A frame around a button at row 10 would cover rows 7 and 8, so row 8 shows whether one was
  // drawn.
  EXPECT_EQ(s.At(5, 8), 0u);  // no frame above it
}

// The pages differ in what can take the focus: p0 has one button, p1 has a label before two
// buttons, and p2 has no stop at all. The switch button above them gives the mouse something to
// click.
const char* kPages =
    "<Window><VerticalLayout>"
    "<Button name=\"switch\" text=\"Switch\" height=\"30\"/>"
    "<TabLayout name=\"tab\">"
    "<VerticalLayout name=\"p0\"><Button name=\"first\" text=\"First\" height=\"30\"/></VerticalLayout>"
    "<VerticalLayout name=\"p1\"><Label text=\"Read\" height=\"20\"/><Button name=\"second\" text=\"Second\" height=\"30\"/>"
    "<Button name=\"third\" text=\"Third\" height=\"30\"/></VerticalLayout>"
    "<VerticalLayout name=\"p2\"><Label text=\"Nothing to do\" height=\"20\"/></VerticalLayout>"
    "</TabLayout></VerticalLayout></Window>";

TEST_F(FocusTest, ANewPageFocusesItsFirstStopUnlessTheMouseWasUsedLast) {
  Build(kPages);
  auto* tab = dynamic_cast<CTabLayoutUI*>(window_.FindControl(L"tab"));
  // Makes the keyboard the last input before the page changes, which is what lets the new page
  // focus its first stop. On p1 that passes over the label.
  window_.OnKeyDown(kTab, false);
  tab->SelectItem(1);
  EXPECT_EQ(Focused(), L"second");
  tab->SelectItem(2);  // no stop on it: the page itself
  EXPECT_EQ(window_.GetFocus(), window_.FindControl(L"p2"));

  window_.OnMouseDown({5, 5}, MouseButton::Left);  // on "switch"
  window_.OnMouseUp({5, 5}, MouseButton::Left);
  // The same page as before now gets the focus itself instead of its button, because the click was
  // the last input.
  tab->SelectItem(1);  // as the kit always did for mouse users
  EXPECT_EQ(window_.GetFocus(), window_.FindControl(L"p1"));
}

TEST_F(FocusTest, ArrowsMoveWithinARadioGroupAndSelect) {
  Build("<Window><VerticalLayout>"
        "<Option name=\"r1\" text=\"One\" group=\"g\" height=\"20\"/>"
        "<Option name=\"r2\" text=\"Two\" group=\"g\" height=\"20\"/>"
        "<Option name=\"r3\" text=\"Three\" group=\"g\" height=\"20\" selected=\"true\"/>"
        "<Option name=\"c\" text=\"Check\" height=\"20\"/>"
        "</VerticalLayout></Window>");
  auto* r1 = dynamic_cast<COptionUI*>(window_.FindControl(L"r1"));
  auto* r3 = dynamic_cast<COptionUI*>(window_.FindControl(L"r3"));
  // The focus starts on r1 while r3 is the selected member, so the focus and the selection are
  // apart before the first arrow.
  window_.SetFocusStop(r1, -1);
  EXPECT_TRUE(window_.OnKeyDown(kUp, false));  // wraps to the group's last member
  EXPECT_EQ(Focused(), L"r3");
  EXPECT_TRUE(r3->IsSelected());  // already selected: not toggled off
  // Down from the last member wraps to the first and selects it, which takes the selection from
  // r3.
  EXPECT_TRUE(window_.OnKeyDown(kDown, false));
  EXPECT_EQ(Focused(), L"r1");
  EXPECT_TRUE(r1->IsSelected());
  EXPECT_FALSE(r3->IsSelected());
  // A check box is no group: arrows go to the control, which ignores them.
  window_.SetFocusStop(window_.FindControl(L"c"), -1);
  // Being reported as not handled shows that the arrow found no group to move in; the focus stays
  // where it was.
  EXPECT_FALSE(window_.OnKeyDown(kDown, false));
  EXPECT_EQ(Focused(), L"c");
}

TEST_F(FocusTest, AWindowAttachedAfterKeyboardInputShowsItsCueAtOnce) {
  Build(kForm);
  window_.OnKeyDown(kKeySpace, false);
  TestWindow popup;
  BuildInto(popup, kForm, {300, 300});
  EXPECT_TRUE(popup.AreFocusCuesShown());
  // The rows of the form end at 220, so this point is below all of them. A press on empty space is
  // enough to count as mouse input, and it affects a window other than the one that received it.
  window_.OnMouseDown({1, 299}, MouseButton::Left);
  TestWindow afterMouse;
  BuildInto(afterMouse, kForm, {300, 300});
  EXPECT_FALSE(afterMouse.AreFocusCuesShown());
}

// ---- the accessible model -------------------------------------------------------------------

std::wstring Describe(const CPaintManagerCore& pm, const AccItem& item, int depth) {
  std::wstring line = std::wstring(static_cast<size_t>(depth) * 2, L' ') + AccRoleName(AccRoleOf(pm, item)) + L" '" +
                      AccNameOf(pm, item) + L"'";
  const unsigned s = AccStateOf(pm, item);
  if (s & kAccUnavailable) line += L" unavailable";
  if (s & kAccChecked) line += L" checked";
  if (s & kAccFocused) line += L" focused";
  if (s & kAccFocusable) line += L" focusable";
  std::wstring value = AccValueOf(pm, item);
  if (!value.empty()) line += L" =" + value;
  return line;
}

// Adds a parent before its children and goes down each branch before the next, so the flat list
// together with the indents fixes the whole shape of the tree.
void DescribeTree(const CPaintManagerCore& pm, const AccItem& item, int depth, std::vector<std::wstring>& out) {
  out.push_back(Describe(pm, item, depth));
  for (const AccItem& child : AccChildren(pm, item)) DescribeTree(pm, child, depth + 1, out);
}

TEST_F(FocusTest, TheAccessibleTreeHoldsTheVisibleControlsWithRolesNamesAndStates) {
  Build("<Window><VerticalLayout>"
        "<HorizontalLayout height=\"30\"><Button name=\"min\" width=\"30\"/><Button name=\"x\" width=\"30\" tooltip=\"Close\"/></HorizontalLayout>"
        "<Control bkimage=\"logo.png\" height=\"10\"/>"
        "<Label text=\"  Heading  \" height=\"20\"/>"
        "<Label height=\"20\"/>"
        "<TabLayout><VerticalLayout>"
        "<Button name=\"go\" text=\"Go\" showhtml=\"true\" height=\"20\" enabled=\"false\"/>"
        "<Option name=\"agree\" selected=\"true\" width=\"16\" height=\"16\"/>"
        "<Text name=\"quit\" showhtml=\"true\" text=\"{a}Quit{/a}\" height=\"20\"/>"
        "<Edit name=\"path\" text=\"C:\\\" height=\"20\"/>"
        "<Progress name=\"bar\" value=\"70\"/>"
        "</VerticalLayout><VerticalLayout><Button text=\"Hidden page\"/></VerticalLayout></TabLayout>"
        "<Button text=\"Hidden\" visible=\"false\"/>"
        "</VerticalLayout></Window>");
  // These controls have no text of their own. The name attribute is just the key for the lookup
  // and is not read out, as the progress bar with its empty name shows.
  window_.SetAccessibleName(L"min", L"Minimise");
  window_.SetAccessibleName(L"agree", L"I agree");
  window_.SetAccessibleName(L"path", L"Folder");
  window_.SetFocusStop(window_.FindControl(L"quit"), 0);
  std::vector<std::wstring> tree;
  // A default AccItem stands for the window itself, the root of the tree.
  DescribeTree(window_, AccItem{}, 0, tree);
  // Several things are absent on purpose: the row around the two buttons, whose children move up
  // to the window, the picture, the label without text, the page not selected and the invisible
  // button. The heading loses its outer blanks, x takes its name from the tooltip, and the focus
  // is reported on the link rather than on its text.
  const std::vector<std::wstring> expected = {
      L"client '' focusable",
      L"  push button 'Minimise' focusable",
      L"  push button 'Close' focusable",
      L"  static text 'Heading'",
      L"  page ''",
      L"    push button 'Go' unavailable",
      L"    check box 'I agree' checked focusable",
      L"    static text 'Quit'",
      L"      link 'Quit' focused focusable",
      L"    editable text 'Folder' focusable =C:\\",
      L"    progress bar '' focusable =70%",
  };
  EXPECT_EQ(tree, expected);
}

TEST_F(FocusTest, ADefaultActionDoesWhatAClickDoes) {
  Build(kForm);
  log_.records.clear();
  // An item is a control plus a link index, with -1 for the control itself. The action moves the
  // focus as well as selecting the option.
  EXPECT_TRUE(AccDoDefaultAction(window_, {window_.FindControl(L"o"), -1}));
  EXPECT_EQ(Focused(), L"o");
  EXPECT_TRUE(dynamic_cast<COptionUI*>(window_.FindControl(L"o"))->IsSelected());
  EXPECT_TRUE(AccDoDefaultAction(window_, {window_.FindControl(L"links"), 1}));
  // Looks at the last record because the action may raise focus notifications before the link.
  EXPECT_EQ(log_.records.back().type, L"link");
  EXPECT_EQ(log_.records.back().wParam, 1u);
  EXPECT_FALSE(AccDoDefaultAction(window_, {window_.FindControl(L"off"), -1}));  // disabled
  EXPECT_FALSE(AccDoDefaultAction(window_, {window_.FindControl(L"title"), -1}));  // no action
}

TEST_F(FocusTest, IdsOfRemovedControlsFindNothingAndAreNeverReused) {
  CControlUI* root = Build(kForm);
  auto& ids = window_.AccessibleIds();
  CControlUI* a = window_.FindControl(L"a");
  const long id = ids.IdOf({a, -1});
  // Asking again for the same item must give the same id, since a client may hold on to it between
  // calls.
  EXPECT_EQ(ids.IdOf({a, -1}), id);
  EXPECT_LT(id, 0);  // positive child ids are indexes of children
  // Remove is called on the root because the button is its direct child. The pointer must not be
  // followed after this.
  static_cast<CContainerUI*>(root)->Remove(a);
  AccItem found;
  EXPECT_FALSE(ids.Find(id, &found));
  // The id is requested for the first time after the removal, so handing out a freed id again
  // would show here.
  EXPECT_NE(ids.IdOf({window_.FindControl(L"e"), -1}), id);
}

TEST_F(FocusTest, ChangesOnScreenAreAnnounced) {
  Build(kForm);
  auto& ids = window_.AccessibleIds();
  auto* a = window_.FindControl(L"a");
  // Drops the events of the build, so that the list starts with the Tab press.
  window_.events.clear();
  window_.OnKeyDown(kTab, false);  // -> close
  a->SetEnabled(false);
  a->SetText(L"A2");
  window_.FindControl(L"e")->SetText(L"D:\\");
  dynamic_cast<COptionUI*>(window_.FindControl(L"o"))->Selected(true);
  // This control is invisible, so its new text must add no event to the list.
  window_.FindControl(L"hidden")->SetText(L"not on screen");
  // The entries follow the order of the calls above. New text is a name change on a button but a
  // value change on an edit. The ids are looked up after the events, which works because an item
  // keeps its id.
  const std::vector<std::pair<AccEvent, long>> expected = {
      {AccEvent::Focus, ids.IdOf({window_.FindControl(L"close"), -1})},
      {AccEvent::StateChange, ids.IdOf({a, -1})},
      {AccEvent::NameChange, ids.IdOf({a, -1})},
      {AccEvent::ValueChange, ids.IdOf({window_.FindControl(L"e"), -1})},
      {AccEvent::StateChange, ids.IdOf({window_.FindControl(L"o"), -1})},
  };
  EXPECT_EQ(window_.events, expected);
}

TEST(AccPlainText, MarkupAndLineBreaksAreNotRead) {
  // The text is parsed as markup here. Tags vanish, {n} becomes a blank, a text made of nothing
  // but a tag ends up empty, and a brace that opens no tag stays as it is.
  const std::vector<std::pair<std::wstring, std::wstring>> cases = {
      {L"{a}退出安装{/a}", L"退出安装"},
      {L"<b>bold</b> {c #FF0000}red{/c}", L"bold red"},
      {L"one{n}two", L"one two"},
      {L"{x 5}", L""},
      {L"{ not a tag", L"{ not a tag"},
  };
  for (const auto& c : cases) EXPECT_EQ(AccPlainText(c.first, true), c.second);
  // With markup off, \r and \n each turn into a blank, which leaves two between a and b, and the
  // outer blanks are trimmed. Braces are then ordinary text, as the next line checks.
  EXPECT_EQ(AccPlainText(L" a\r\nb ", false), L"a  b");
  EXPECT_EQ(AccPlainText(L"{a}x{/a}", false), L"{a}x{/a}");
}

}  // namespace
}  // namespace DuiLib
