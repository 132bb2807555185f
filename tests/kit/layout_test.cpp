// Layout passes: sharing along the axis, estimates by kind, hidden children, tab pages, and the
// geometry of the two shipped layouts under the stand-in text metrics.
#include <fstream>
#include <sstream>

#include "ui_test_support.h"

namespace DuiLib {
namespace {

using namespace testing_support;

// Stand-in metrics: a 12-pixel font is 14 pixels high (ascent 10, descent 4), 13 pixels is 15.
constexpr int kLine12 = 14;

// Builds one element per entry. A size of 0 leaves the attribute out, which makes a stretch child:
// {0, 160} with "width" gives <Control/><Control width="160"/>.
std::string Children(const std::string& tag, const std::vector<int>& sizes, const char* attr) {
  std::string out;
  for (int s : sizes) {
    out += s == 0 ? "<" + tag + "/>" : "<" + tag + " " + attr + "=\"" + std::to_string(s) + "\"/>";
  }
  return out;
}

// One sharing problem: total is the box's extent along its axis, and both lists hold one entry per
// child in order.
struct ShareCase {
  int total;
  std::vector<int> fixed;     // 0: stretch child
  std::vector<int> expected;  // resulting extents
};

class AxisShareTest : public ::testing::TestWithParam<ShareCase> {};

// Each case runs as a row and as a column, with the window's two sides swapped, so both layouts
// have to follow the same arithmetic.
TEST_P(AxisShareTest, HorizontalAndVerticalShareAlike) {
  const ShareCase& c = GetParam();
  for (bool vertical : {false, true}) {
    TestWindow w;
    const std::string tag = vertical ? "VerticalLayout" : "HorizontalLayout";
    CControlUI* root = BuildInto(
        w, "<Window><" + tag + ">" + Children("Control", c.fixed, vertical ? "height" : "width") + "</" + tag + "></Window>",
        vertical ? UiSize{50, c.total} : UiSize{c.total, 50});
    auto* box = dynamic_cast<CContainerUI*>(root);
    ASSERT_NE(box, nullptr);
    // Holds the end of the previous child, so every child must start exactly there, without gap or
    // overlap. For {155, 160, 155} the starts are 0, 155 and 315.
    int edge = 0;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const UiRect& r = box->GetItemAt(static_cast<int>(i))->GetPos();
      const int start = vertical ? r.top : r.left, extent = vertical ? r.Height() : r.Width();
      EXPECT_EQ(start, edge) << tag << " child " << i;
      EXPECT_EQ(extent, c.expected[i]) << tag << " child " << i;
      EXPECT_EQ(vertical ? r.Width() : r.Height(), 50) << "fills the cross axis";
      edge += extent;
    }
  }
}

// Fixed sizes are taken off first and the rest is divided in whole pixels, the last stretch child
// taking what is left over. With 471 and a fixed 160, 311 remains: 311 / 2 = 155, then 156. With
// 455 and 24 + 10 + 28 = 62 fixed, the single stretch child gets 393.
INSTANTIATE_TEST_SUITE_P(
    Layout, AxisShareTest,
    ::testing::Values(ShareCase{470, {0, 160, 0}, {155, 160, 155}},   // a centred fixed child
                      ShareCase{471, {0, 160, 0}, {155, 160, 156}},   // remainder to the last stretch
                      ShareCase{100, {0, 0, 0}, {33, 33, 34}},
                      ShareCase{100, {60, 70}, {60, 70}},             // overflow is not shrunk
                      ShareCase{100, {0, 150}, {0, 150}},             // no room: a stretch child gets 0
                      ShareCase{455, {0, 24, 10, 28}, {393, 24, 10, 28}}));

TEST(Layout, OneLineTextInAFortyPixelColumnGivesTheOddPixelToTheSecondStretchChild) {
  TestWindow w;
  CControlUI* root = BuildInto(w,
                               "<Window><Font name=\"x\" size=\"13\" default=\"true\"/>"
                               "<VerticalLayout><VerticalLayout height=\"40\"><Control/>"
                               "<Text text=\"one line\"/><Control/></VerticalLayout></VerticalLayout></Window>",
                               {200, 100});
  // The root is the outer layout, so its first child is the 40-pixel column under test.
  auto* column = static_cast<CContainerUI*>(static_cast<CContainerUI*>(root)->GetItemAt(0));
  // The line takes 15 of 40 pixels. The remaining 25 split into 12 above and 13 below, so the text
  // sits half a pixel high of the true centre.
  EXPECT_EQ(RectText(column->GetItemAt(0)->GetPos()), "0,0,200,12");
  EXPECT_EQ(RectText(column->GetItemAt(1)->GetPos()), "0,12,200,27");  // the 15-pixel line
  EXPECT_EQ(RectText(column->GetItemAt(2)->GetPos()), "0,27,200,40");
}

// The height expected for an element placed first in a 200-pixel column, above a plain stretch
// control.
struct EstimateCase {
  const char* element;
  int expectedHeight;
};

class EstimateTest : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(EstimateTest, HeightWithoutFixedHeightFollowsTheFont) {
  TestWindow w;
  const std::string xml = std::string("<Window><VerticalLayout>") + GetParam().element +
                          "<Control/></VerticalLayout></Window>";
  // The stretch control below the element separates the two outcomes: an element with an estimate
  // gets its own height, while one without shares the 200 pixels and comes out at 100.
  CControlUI* root = BuildInto(w, xml, {300, 200});
  EXPECT_EQ(static_cast<CContainerUI*>(root)->GetItemAt(0)->GetPos().Height(), GetParam().expectedHeight)
      << GetParam().element;
}

// The estimate is the line height plus an allowance for the kind of control; for Text that is the
// vertical text padding, here 3 + 5 = 8. Progress has a preset height of 12, and setting it to 0
// brings the font estimate back: 14 + 4 = 18.
INSTANTIATE_TEST_SUITE_P(
    Layout, EstimateTest,
    ::testing::Values(EstimateCase{"<Label text=\"a\"/>", kLine12 + 4},
                      EstimateCase{"<Label/>", kLine12 + 4},
                      EstimateCase{"<Button text=\"a\"/>", kLine12 + 8},
                      EstimateCase{"<Option/>", kLine12 + 8},
                      EstimateCase{"<Edit/>", kLine12 + 6},
                      EstimateCase{"<Progress/>", 12},             // fixed height by default
                      EstimateCase{"<Progress height=\"0\"/>", kLine12 + 4},
                      EstimateCase{"<Text text=\"a\" textpadding=\"2,3,2,5\"/>", kLine12 + 8},
                      EstimateCase{"<Label height=\"30\"/>", 30},
                      EstimateCase{"<HorizontalLayout/>", 100},    // a stretch child
                      EstimateCase{"<RichEdit/>", 100},
                      EstimateCase{"<Control height=\"-5\"/>", 100}));  // a negative size is ignored

TEST(Layout, TextWidthFollowsItsTextInARow) {
  TestWindow w;
  CControlUI* root = BuildInto(
      w, "<Window><HorizontalLayout><Text text=\"abcd\"/><Control/></HorizontalLayout></Window>", {200, 30});
  // 4 characters of 6 pixels plus the default text padding 2 + 2.
  EXPECT_EQ(static_cast<CContainerUI*>(root)->GetItemAt(0)->GetPos().Width(), 28);
}

TEST(Layout, TextKeepsItsOldWidthAfterSetTextUntilTheNextPass) {
  TestWindow w;
  CControlUI* root = BuildInto(
      w, "<Window><HorizontalLayout><Text text=\"ab\"/><Control/></HorizontalLayout></Window>", {200, 30});
  CControlUI* text = static_cast<CContainerUI*>(root)->GetItemAt(0);
  // A new text alone does not request a pass, so UpdateLayout leaves the width at 2 * 6 + 4 = 16.
  text->SetText(L"abcdefgh");
  EXPECT_FALSE(w.IsUpdateNeeded());
  w.UpdateLayout();
  EXPECT_EQ(text->GetPos().Width(), 16);
  // Asking for an update is what makes the next pass measure again: 8 * 6 + 4 = 52. Code that
  // changes a text and wants its width to follow has to do the same.
  text->NeedUpdate();
  w.UpdateLayout();
  EXPECT_EQ(text->GetPos().Width(), 52);
}

TEST(Layout, HiddenContainerTakesNoSpaceAndShowingItSharesAgain) {
  TestWindow w;
  BuildInto(w,
            "<Window><VerticalLayout><HorizontalLayout height=\"107\"/>"
            "<HorizontalLayout name=\"yesno\" visible=\"false\"><Button name=\"yes\" width=\"70\" height=\"27\"/>"
            "</HorizontalLayout><HorizontalLayout name=\"ok\"/></VerticalLayout></Window>",
            {330, 150});
  CControlUI* yesno = w.FindControl(L"yesno");
  CControlUI* ok = w.FindControl(L"ok");
  // The hidden row gives up its share, so the stretch row gets all of 150 - 107 = 43 pixels.
  EXPECT_EQ(RectText(ok->GetPos()), "0,107,330,150");
  // Hiding a container also leaves its children with empty rectangles, even a button that has a
  // fixed size.
  EXPECT_TRUE(yesno->GetPos().IsEmpty());
  EXPECT_TRUE(w.FindControl(L"yes")->GetPos().IsEmpty());

  // Showing the row requests a pass but moves nothing until UpdateLayout runs. The 43 pixels are
  // then split into 21 and 22.
  yesno->SetVisible(true);
  EXPECT_TRUE(w.IsUpdateNeeded());
  w.UpdateLayout();
  EXPECT_EQ(RectText(yesno->GetPos()), "0,107,330,128");
  EXPECT_EQ(RectText(ok->GetPos()), "0,128,330,150");
  // The fixed height of 27 is kept although the row is only 21 high, so the button ends at 134,
  // past the row's bottom edge of 128.
  EXPECT_EQ(RectText(w.FindControl(L"yes")->GetPos()), "0,107,70,134");
}

TEST(Layout, InsetAndPaddingMoveChildren) {
  TestWindow w;
  CControlUI* root = BuildInto(w,
                               "<Window><HorizontalLayout inset=\"10,5,20,7\">"
                               "<Control padding=\"3,4,0,0\" width=\"50\"/><Control height=\"10\"/>"
                               "</HorizontalLayout></Window>",
                               {200, 100});
  auto* row = static_cast<CContainerUI*>(root);
  // Inset and padding are both given as left, top, right, bottom. The inset leaves 10,5 to 180,93;
  // the child's padding then moves its corner to 10 + 3 and 5 + 4, and the next child starts at
  // its right edge, 63.
  EXPECT_EQ(RectText(row->GetItemAt(0)->GetPos()), "13,9,63,93");
  EXPECT_EQ(RectText(row->GetItemAt(1)->GetPos()), "63,5,180,15");  // at the top, not centred
}

TEST(Layout, TabLayoutPlacesOnlyTheCurrentPage) {
  TestWindow w;
  CControlUI* root = BuildInto(w,
                               "<Window><TabLayout inset=\"5,5,5,5\" selectedid=\"1\">"
                               "<VerticalLayout name=\"p0\" height=\"50\"/>"
                               "<VerticalLayout name=\"p1\" padding=\"3,4,0,0\"/>"
                               "<Control name=\"p2\" width=\"40\" height=\"30\"/>"
                               "</TabLayout></Window>",
                               {200, 100});
  auto* tab = static_cast<CTabLayoutUI*>(root);
  EXPECT_EQ(tab->GetCurSel(), 1);
  // The page fills the area inside the inset, 5,5 to 195,95, less its own padding of 3 on the left
  // and 4 at the top. The other pages are hidden and take no share of it.
  EXPECT_EQ(RectText(w.FindControl(L"p1")->GetPos()), "8,9,195,95");
  EXPECT_FALSE(w.FindControl(L"p0")->IsVisible());
  EXPECT_TRUE(w.FindControl(L"p0")->GetPos().IsEmpty());
  EXPECT_FALSE(w.FindControl(L"p2")->IsVisible());

  // Selecting swaps the visible page at once, but the new page has no position before the next
  // pass. A page with a fixed size keeps it: 40 x 30 from the corner 5,5.
  ASSERT_TRUE(tab->SelectItem(2));
  w.UpdateLayout();
  EXPECT_EQ(RectText(w.FindControl(L"p2")->GetPos()), "5,5,45,35");
  EXPECT_FALSE(w.FindControl(L"p1")->IsVisible());
}

TEST(Layout, PassRunsOnlyWhenGeometryChanged) {
  TestWindow w;
  BuildInto(w, "<Window><VerticalLayout><Label name=\"l\" text=\"a\"/></VerticalLayout></Window>", {100, 100});
  EXPECT_FALSE(w.IsUpdateNeeded());
  // Neither a new text nor the same client size again may request a pass; only a size that really
  // differs does.
  w.FindControl(L"l")->SetText(L"b");
  EXPECT_FALSE(w.IsUpdateNeeded());
  w.SetClientSize({100, 100});
  EXPECT_FALSE(w.IsUpdateNeeded());
  w.SetClientSize({120, 100});
  EXPECT_TRUE(w.IsUpdateNeeded());
  w.UpdateLayout();
  EXPECT_EQ(w.FindControl(L"l")->GetPos().Width(), 120);
}

TEST(Layout, RichEditTextAreaLeavesTheScrollBarStrip) {
  TestWindow w;
  BuildInto(w,
            "<Window><VerticalLayout><RichEdit name=\"re\" width=\"400\" height=\"256\" inset=\"2,1,2,2\" "
            "vscrollbar=\"true\" vscrollbarstyle=\"width=&quot;10&quot; showbutton1=&quot;false&quot; "
            "showbutton2=&quot;false&quot;\" text=\"line\"/></VerticalLayout></Window>",
            {400, 300});
  auto* re = static_cast<CRichEditUI*>(w.FindControl(L"re"));
  ASSERT_NE(re->GetVerticalScrollBar(), nullptr);
  EXPECT_TRUE(re->GetVerticalScrollBar()->IsVisible());  // shown even with nothing to scroll
  // The inset leaves 2,1 to 398,254. The bar takes the last 10 pixels of that width, 388 to 398,
  // and the text area ends where the bar begins, so text never runs beneath it.
  EXPECT_EQ(RectText(re->GetVerticalScrollBar()->GetPos()), "388,1,398,254");
  EXPECT_EQ(RectText(re->GetTextRect()), "2,1,388,254");
}

TEST(Layout, VerticalLayoutShowsItsScrollBarOnlyWhenChildrenOverflow) {
  TestWindow w;
  BuildInto(w,
            "<Window><HorizontalLayout><VerticalLayout name=\"fits\" vscrollbar=\"true\">"
            "<Control height=\"50\"/></VerticalLayout>"
            "<VerticalLayout name=\"long\" vscrollbar=\"true\"><Control name=\"c0\" height=\"50\"/>"
            "<Control height=\"50\"/><Control height=\"50\"/></VerticalLayout></HorizontalLayout></Window>",
            {200, 100});
  auto* fits = static_cast<CContainerUI*>(w.FindControl(L"fits"));
  auto* scrolling = static_cast<CContainerUI*>(w.FindControl(L"long"));
  // The two columns are 100 pixels wide each. 50 pixels of content fit in a height of 100, so this
  // bar stays hidden and the child keeps the full width.
  EXPECT_FALSE(fits->GetVerticalScrollBar()->IsVisible());
  EXPECT_EQ(fits->GetItemAt(0)->GetPos().Width(), 100);
  CScrollBarUI* bar = scrolling->GetVerticalScrollBar();
  ASSERT_TRUE(bar->IsVisible());
  // A visible bar takes 16 pixels from its column, which narrows the children to 100..184. The
  // range is the overflow alone: 3 * 50 - 100 = 50.
  EXPECT_EQ(RectText(bar->GetPos()), "184,0,200,100");
  EXPECT_EQ(bar->GetScrollRange(), 50);
  EXPECT_EQ(RectText(w.FindControl(L"c0")->GetPos()), "100,0,184,50");
  w.OnMouseWheel({120, 20}, -120);  // over a child: the container's bar takes the wheel
  // The wheel changes the bar's position, but the children are compared only after a pass.
  // Scrolling by 24 then gives them negative tops, here -24 for the first child.
  w.UpdateLayout();
  EXPECT_EQ(bar->GetScrollPos(), 24);  // three lines of the bar's 8-pixel line size
  EXPECT_EQ(RectText(w.FindControl(L"c0")->GetPos()), "100,-24,184,26");
}

// ---- the shipped layouts -----------------------------------------------------------------

std::string ReadSkinLayout(const std::string& name) {
  // The skin folder is found from this source file's own path, by cutting it at "/tests/kit/", so
  // the working directory does not matter. A file that cannot be opened gives an empty string,
  // which ExpectPlaced takes as a reason to skip.
  std::string root = __FILE__;
  root = root.substr(0, root.rfind("/tests/kit/"));
  std::ifstream in(root + "/skin/layouts/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A control's name and its expected rectangle as RectText prints it: left, top, right, bottom.
struct PlacedCase {
  const char* name;
  const char* rect;
};

// Builds a layout from the skin folder at the given client size and compares the listed controls.
// It has to return void because ASSERT_NE and GTEST_SKIP leave the function with a bare return. A
// missing name ends the comparison, while a wrong rectangle is reported and the rest still run.
void ExpectPlaced(const std::string& layout, UiSize client, const std::vector<PlacedCase>& cases) {
  const std::string xml = ReadSkinLayout(layout);
  if (xml.empty()) GTEST_SKIP() << layout << " not present";
  TestWindow w;
  ASSERT_NE(BuildInto(w, xml, client), nullptr);
  for (const PlacedCase& c : cases) {
    CControlUI* control = w.FindControl(Widen(c.name));
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_EQ(RectText(control->GetPos()), c.rect) << c.name;
  }
}

TEST(ShippedLayouts, MainWindowGeometry) {
  // The install button is centred in the tab area: 200 to 670 is 470 wide, the button takes 150,
  // and 160 stays free on each side, giving 360 to 510.
  ExpectPlaced("install.xml", {670, 420},
               {{"closebtn", "627,5,655,33"},
                {"minbtn", "593,5,617,33"},
                {"tab.main", "200,40,670,420"},
                {"checkbox.install.server", "256,130,356,154"},
                {"checkbox.install.client", "256,206,356,230"},
                {"installbtn", "360,310,510,354"},
                {"checkbox.accept", "329,362,345,384"},
                {"button.user.agreement", "410,362,540,384"},
                {"btn.install.detail", "220,400,312,415"}});
}

TEST(ShippedLayouts, PopupGeometry) {
  // As the yes/no row starts hidden, the ok row has the whole 43 pixels below 107. The ok button
  // leaves 130 pixels on either side of its 70 in a width of 330.
  ExpectPlaced("PopUpMsgWnd.xml", {330, 150},
               {{"Label.WndTitle", "7,3,107,32"},
                {"btnclose", "305,7,324,26"},
                {"container.ok", "0,107,330,150"},
                {"btnok", "130,107,200,134"}});
}

// A layout may write any int as a size, padding, inset or image rectangle. Laying it out and
// painting it must not overflow (these tests run under UndefinedBehaviorSanitizer); sums that
// do not fit stop at the int range.
TEST(ExtremeValues, LayoutAndPaintSaturateInsteadOfOverflowing) {
  // The ends of the int range as text, because they reach the layout through attribute parsing
  // like any other value.
  const char* max = "2147483647";
  const char* min = "-2147483648";
  auto quad = [](const char* a, const char* b, const char* c, const char* d) {
    return std::string(a) + "," + b + "," + c + "," + d;
  };
  // Every level gets extreme values at once: the window size, the inset, row and button sizes,
  // both kinds of padding, the image rectangles, the numbers in the marked-up text and the border.
  // That way a sum at one level already starts from a saturated result of another.
  const std::string layout =
      "<Window size=\"" + std::string(max) + "," + max + "\"><VerticalLayout inset=\"" + quad(max, min, max, min) +
      "\" vscrollbar=\"true\"><HorizontalLayout height=\"" + max + "\" padding=\"" + quad(max, max, min, min) +
      "\"><Button name=\"b\" width=\"" + max + "\" padding=\"" + quad(min, "0", max, "0") +
      "\" textpadding=\"" + quad(max, max, min, min) + "\" text=\"x\" bkimage=\"file='a.png' dest='" +
      quad(min, min, max, max) + "' corner='" + quad(max, "0", max, "0") + "'\"/><Control/></HorizontalLayout>"
      "<Text showhtml=\"true\" text=\"{x " + max + "}a{x " + max + "}b{y " + min + "}c{f x " + max +
      "}d{/f}\" borderround=\"" + max + "," + max + "\" bordersize=\"" + max + "\"/>"
      "<Label padding=\"" + quad(max, max, max, max) + "\" height=\"" + max + "\" text=\"y\"/>"
      "</VerticalLayout></Window>";
  MemoryFiles files;
  // Supplies the image that the button's background names, so that the extreme dest and corner
  // rectangles meet real pixels.
  files.Add(L"a.png", MakePng(4, 4, 0xFF00FF00u));
  TestWindow window;
  // The same window is rebuilt for an ordinary, a tiny and a huge client area. The surface stays
  // at 300 x 200 throughout, so only the client size varies.
  for (UiSize client : {UiSize{300, 200}, UiSize{1, 1}, UiSize{30000, 20000}}) {
    SCOPED_TRACE(client.cx);
    ASSERT_NE(nullptr, BuildInto(window, layout, client));
    Surface s(300, 200);
    window.Paint(s.canvas, {0, 0, 300, 200});
    // Moving and clicking puts pointer handling to work on the saturated rectangles as well.
    window.OnMouseMove({10, 10});
    window.OnMouseDown({10, 10}, MouseButton::Left);
    window.OnMouseUp({10, 10}, MouseButton::Left);
    const UiRect& b = window.FindControl(L"b")->GetPos();
    // No exact position is demanded, only that saturation does not turn the rectangle inside out.
    EXPECT_GE(b.right, b.left);
    EXPECT_GE(b.bottom, b.top);
  }
}

}  // namespace
}  // namespace DuiLib
