// Painting on a software canvas: the order of the five steps, clipping, the invalid area, the
// image cache and the state-dependent looks.
#include <cstdlib>

#include "ui_test_support.h"

namespace DuiLib {
namespace {

using namespace testing_support;

// Fills the surface before painting, so a pixel that still holds this value was not touched.
constexpr uint32_t kSentinel = 0x11223344;

// Premultiplied colours compared channel by channel, allowing rounding.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 2) {
  // Takes the colour apart byte by byte, since a difference in a high channel would look huge if
  // the whole numbers were compared. With the default tolerance, 0x7F passes for 0x80.
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
    if (std::abs(a - e) > tolerance) {
      return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
  }
  return ::testing::AssertionSuccess();
}

// Common ground for the paint tests: in-memory images, one window and the surface it was last
// painted on. Paint builds a body and starts a fresh surface; Repaint draws again on the same one,
// so pixels outside its area keep their earlier content. Repaint needs a Paint before it, and a
// reference returned by Paint ends its life at the next Paint, which replaces the surface.
class PaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The images are one or two pixels in size and of a single colour, so wherever they are
    // stretched to, any pixel inside shows that colour.
    files_.Add(L"green.png", MakePng(2, 2, 0xFF00FF00));
    files_.Add(L"halfblue.png", MakePng(1, 1, 0x800000FF));
    files_.Add(L"white.png", MakePng(1, 1, 0xFFFFFFFF));
  }
  Surface& Paint(const std::string& body, UiSize client, UiRect invalid = {}) {
    BuildInto(window_, "<Window>" + body + "</Window>", client);
    surface_ = std::make_unique<Surface>(client.cx, client.cy, kSentinel);
    // An empty rectangle stands for the whole client area, so Paint cannot be used to try an empty
    // repaint.
    if (invalid.IsEmpty()) invalid = {0, 0, client.cx, client.cy};
    window_.Paint(surface_->canvas, invalid);
    return *surface_;
  }
  Surface& Repaint(UiRect invalid) {
    window_.Paint(surface_->canvas, invalid);
    return *surface_;
  }

  MemoryFiles files_;
  TestWindow window_;
  std::unique_ptr<Surface> surface_;
};

TEST_F(PaintTest, StepsPaintInOrderBkColorBkImageStateImageTextBorder) {
  // The rectangles overlap only in part, so that each step can be seen alone and above the one
  // before: the background image covers the left half, the state image the middle 20 x 20, and the
  // text a few pixels within that.
  Surface& s = Paint(
      "<Button bkcolor=\"#FFFF0000\" bkimage=\"file='halfblue.png' dest='0,0,20,40'\" "
      "normalimage=\"file='green.png' dest='10,10,30,30'\" text=\"W\" textcolor=\"#FF000000\" "
      "bordersize=\"1\" bordercolor=\"#FFFFFFFF\"/>",
      {40, 40});
  EXPECT_EQ(s.At(35, 35), 0xFFFF0000u);               // background colour alone
  // The blue image has alpha 0x80, so it adds 0x80 of blue and leaves 0xFF - 0x80 = 0x7F of the
  // red below. Rounding may shift either by one, hence Near.
  EXPECT_TRUE(Near(s.At(5, 20), 0xFF7F0080u));         // background image blended over it
  EXPECT_EQ(s.At(12, 12), 0xFF00FF00u);                // state image over both
  EXPECT_EQ(s.At(20, 20), 0xFF000000u);                // text over the state image ("W": 18..22, 14..26)
  for (UiPoint p : {UiPoint{0, 0}, UiPoint{39, 20}, UiPoint{20, 39}}) {
    EXPECT_EQ(s.At(p.x, p.y), 0xFFFFFFFFu) << p.x << "," << p.y;  // the border last
  }
}

TEST_F(PaintTest, BorderRoundClipsAllStepsToARoundedRectangle) {
  Surface& s = Paint("<Control bkcolor=\"#FFFFFFFF\" bkimage=\"green.png\" borderround=\"20,20\" "
                     "bordersize=\"1\" bordercolor=\"#FF0000FF\"/>",
                     {40, 40});
  // The colour and the image both span the full rectangle, so a corner still holding the sentinel
  // shows that the rounding clipped them as well as the border.
  for (UiPoint corner : {UiPoint{0, 0}, UiPoint{39, 0}, UiPoint{0, 39}, UiPoint{39, 39}}) {
    EXPECT_EQ(s.At(corner.x, corner.y), kSentinel) << corner.x << "," << corner.y;
  }
  EXPECT_EQ(s.At(20, 20), 0xFF00FF00u);
  EXPECT_EQ(s.At(20, 0), 0xFF0000FFu);  // the round border's straight part
}

// Attributes to try and a list of pixels, each marked true if it must have the border colour and
// false if it must not.
struct BorderCase {
  const char* attributes;
  std::vector<std::pair<UiPoint, bool>> painted;  // pixel, in the border colour
};

TEST_F(PaintTest, BorderKinds) {
  // A single number sets all four sides; four numbers are left, top, right, bottom. The pixel
  // pairs sit on either side of an edge: a left border of 3 covers x 0 to 2, so x 2 is painted and
  // x 3 is not.
  const std::vector<BorderCase> cases = {
      {"bordersize=\"2\"", {{{1, 10}, true}, {{2, 10}, false}, {{38, 10}, true}, {{10, 38}, true}}},
      {"bordersize=\"0,2,0,0\"", {{{10, 1}, true}, {{10, 2}, false}, {{0, 10}, false}, {{10, 39}, false}}},
      {"bordersize=\"3,0,0,1\"", {{{2, 10}, true}, {{3, 10}, false}, {{20, 39}, true}, {{20, 0}, false}}},
      {"bordersize=\"0\"", {{{0, 0}, false}}},
  };
  for (const BorderCase& c : cases) {
    TestWindow w;
    BuildInto(w, std::string("<Window><Control bordercolor=\"#FF0000FF\" ") + c.attributes + "/></Window>", {40, 40});
    Surface s(40, 40);
    w.Paint(s.canvas, {0, 0, 40, 40});
    for (const auto& p : c.painted) {
      EXPECT_EQ(s.At(p.first.x, p.first.y) == 0xFF0000FFu, p.second)
          << c.attributes << " at " << p.first.x << "," << p.first.y;
    }
  }
}

TEST_F(PaintTest, OnlyTheInvalidAreaIsTouched) {
  Surface& s = Paint("<VerticalLayout bkcolor=\"#FFFF0000\"><Label text=\"WWWWWWWW\" bkcolor=\"#FF00FF00\"/>"
                     "</VerticalLayout>",
                     {100, 100}, {10, 10, 30, 30});
  // Every pixel is checked in both directions, painted inside and untouched outside. Right and
  // bottom are exclusive, so 29 is the last painted column and row. The loop stops at the first
  // mismatch to avoid thousands of messages.
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      const bool inside = x >= 10 && x < 30 && y >= 10 && y < 30;
      if (inside != (s.At(x, y) != kSentinel)) {
        ADD_FAILURE() << "pixel " << x << "," << y << (inside ? " not painted" : " painted");
        return;
      }
    }
  }
}

TEST_F(PaintTest, ChildrenAreClippedToTheContainerInnerArea) {
  Surface& s = Paint("<HorizontalLayout inset=\"10,10,10,10\" bkcolor=\"#FF0000FF\">"
                     "<Control width=\"200\" height=\"200\" bkcolor=\"#FFFF0000\"/></HorizontalLayout>",
                     {100, 100});
  // The child is 200 x 200 and would cover everything from 10,10 on. Clipping ends it at 90, so
  // the container's own blue shows again at 95.
  EXPECT_EQ(s.At(50, 50), 0xFFFF0000u);
  EXPECT_EQ(s.At(95, 50), 0xFF0000FFu);
  EXPECT_EQ(s.At(50, 95), 0xFF0000FFu);
  EXPECT_EQ(s.At(5, 5), 0xFF0000FFu);
}

// Counts its paints, to see which children a repaint visits.
class PaintCounter : public CControlUI {
 public:
  void DoPaint(CCanvas& canvas, const UiRect& invalid) override {
    ++paints;
    CControlUI::DoPaint(canvas, invalid);
  }
  int paints = 0;
};

// Makes a PaintCounter for the element name Counter and returns null for other names, which leaves
// those to the builder. The pointers in made are there for reading the counts; the factory does
// not delete the controls.
class CounterFactory : public IDialogBuilderCallback {
 public:
  CControlUI* CreateControl(const std::wstring& name) override {
    if (name != L"Counter") return nullptr;
    made.push_back(new PaintCounter);
    return made.back();
  }
  std::vector<PaintCounter*> made;
};

TEST_F(PaintTest, ContainersSkipChildrenOutsideTheRepaintedArea) {
  CounterFactory f;
  BuildInto(window_, "<Window><HorizontalLayout><Counter/><Counter/></HorizontalLayout></Window>", {100, 50}, &f);
  Surface s(100, 50);
  window_.Paint(s.canvas, {0, 0, 100, 50});
  ASSERT_EQ(f.made.size(), 2u);
  EXPECT_EQ(f.made[0]->paints, 1);
  EXPECT_EQ(f.made[1]->paints, 1);
  // The counters occupy x 0 to 50 and 50 to 100. This area meets only the first, so the second
  // must keep its count of 1.
  window_.Paint(s.canvas, {0, 0, 20, 20});
  EXPECT_EQ(f.made[0]->paints, 2);
  EXPECT_EQ(f.made[1]->paints, 1);
}

TEST_F(PaintTest, HiddenControlsAreNotPainted) {
  // Had the hidden control kept its 50 pixels, the point at y 10 would fall inside them and not be
  // green.
  Surface& s = Paint("<VerticalLayout><Control height=\"50\" bkcolor=\"#FFFF0000\" visible=\"false\"/>"
                     "<Control bkcolor=\"#FF00FF00\"/></VerticalLayout>",
                     {50, 100});
  EXPECT_EQ(s.At(10, 10), 0xFF00FF00u);  // the second control took all the space
}

TEST_F(PaintTest, BackgroundColourWithZeroAlphaPaintsNothing) {
  // Each control is 50 pixels wide, so x 10 looks at the first and x 60 at the second.
  Surface& s = Paint("<HorizontalLayout><Control bkcolor=\"0x00FF0000\"/><Control bkcolor=\"  #80FF0000\"/>"
                     "</HorizontalLayout>",
                     {100, 10});
  EXPECT_EQ(s.At(10, 5), kSentinel);
  EXPECT_NE(s.At(60, 5), kSentinel);  // leading blanks are allowed before a background colour
}

TEST_F(PaintTest, ImagesAreDecodedOnceAndMissesAreLookedUpAgain) {
  Paint("<HorizontalLayout><Control bkimage=\"green.png\"/><Control bkimage=\"green.png\"/>"
        "<Control bkimage=\"absent.png\"/></HorizontalLayout>",
        {90, 10});
  // Two controls share the image, yet it is read once, and the repaint below adds no read.
  EXPECT_EQ(files_.reads[L"green.png"], 1);
  const int missesAfterFirst = files_.reads[L"absent.png"];
  // How often one paint looks for a missing file is left open; what matters is that a later paint
  // looks again, so a miss must not be remembered.
  EXPECT_GE(missesAfterFirst, 1);
  Repaint({0, 0, 90, 10});
  EXPECT_EQ(files_.reads[L"green.png"], 1);
  EXPECT_GT(files_.reads[L"absent.png"], missesAfterFirst);
  // A file that turns up later is drawn by the next repaint.
  files_.Add(L"absent.png", MakePng(1, 1, 0xFF0000FF));
  // The third control spans x 60 to 90, so x 70 lies within it.
  EXPECT_EQ(Repaint({0, 0, 90, 10}).At(70, 5), 0xFF0000FFu);
}

TEST_F(PaintTest, ImagesAreNotLoadedWhileBuilding) {
  CDialogBuilder b;
  std::unique_ptr<CControlUI> root(b.Create(L"<Window><Control bkimage=\"green.png\"/></Window>", nullptr, nullptr,
                                            &window_));
  // Building records the image description only; the file is first read when the control is
  // painted. Using count avoids adding an entry to the map by asking.
  EXPECT_EQ(files_.reads.count(L"green.png"), 0u);
}

TEST_F(PaintTest, ProgressDrawsItsForeImageOverTheFilledWidth) {
  struct Case {
    int value;
    int greenUpTo;  // exclusive
  };
  for (const Case& c : {Case{0, 0}, Case{50, 50}, Case{100, 100}, Case{150, 100}}) {
    TestWindow w;
    // The fore image carries a dest of its own, 5 x 5, which must give way to the filled part of
    // the bar. That is why the pixels are read in row 11, far below it. Value 50 fills x 0 to 49,
    // and 150 is limited to the full 100 pixels.
    BuildInto(w,
              "<Window><Progress name=\"p\" bkimage=\"white.png\" foreimage=\"file='green.png' dest='0,0,5,5'\" "
              "value=\"" + std::to_string(c.value) + "\"/></Window>",
              {100, 12});
    Surface s(100, 12);
    w.Paint(s.canvas, {0, 0, 100, 12});
    for (int x : {0, 49, 50, 99}) {
      EXPECT_EQ(s.At(x, 11), x < c.greenUpTo ? 0xFF00FF00u : 0xFFFFFFFFu) << "value " << c.value << " x " << x;
    }
  }
}

TEST_F(PaintTest, ButtonStateImagesAndTextColours) {
  files_.Add(L"hot.png", MakePng(1, 1, 0xFFFF00FF));
  files_.Add(L"pushed.png", MakePng(1, 1, 0xFF00FFFF));
  // The three text colours differ only in their last digit, which is enough to tell from a glyph
  // pixel which state was drawn.
  Paint("<HorizontalLayout><Button name=\"b\" width=\"40\" text=\"W\" normalimage=\"green.png\" hotimage=\"hot.png\" "
        "pushedimage=\"pushed.png\" textcolor=\"#FF000001\" hottextcolor=\"#FF000002\" pushedtextcolor=\"#FF000003\"/>"
        "<Option name=\"o\" width=\"40\" text=\"W\" normalimage=\"green.png\" selectedimage=\"white.png\" "
        "pushedimage=\"pushed.png\" textcolor=\"#AA000004\"/><Control/></HorizontalLayout>",
        {120, 30});
  // "W" sits at 18..22 x 9..21 inside each 40 x 30 button.
  auto look = [&](int x) { return std::make_pair(surface_->At(x + 2, 2), surface_->At(x + 20, 15)); };
  // The first value is a pixel near the button's corner, which shows the state image; the second
  // lies inside the letter. Both come from the surface, so each pointer event needs a Repaint
  // before the next look.
  EXPECT_EQ(look(0), std::make_pair(0xFF00FF00u, 0xFF000001u));
  window_.OnMouseMove({5, 5});
  Repaint({0, 0, 120, 30});
  EXPECT_EQ(look(0), std::make_pair(0xFFFF00FFu, 0xFF000002u));
  window_.OnMouseDown({5, 5}, MouseButton::Left);
  Repaint({0, 0, 120, 30});
  EXPECT_EQ(look(0), std::make_pair(0xFF00FFFFu, 0xFF000003u));
  window_.OnMouseUp({5, 5}, MouseButton::Left);

  EXPECT_EQ(look(40), std::make_pair(0xFF00FF00u, 0xFF000004u));  // text colour drawn opaque
  window_.OnMouseMove({45, 5});
  window_.OnMouseDown({45, 5}, MouseButton::Left);
  // The option is selected by the button press itself, without waiting for the release, so its
  // selected image already shows here although a pushed image is given.
  Repaint({0, 0, 120, 30});
  EXPECT_EQ(look(40).first, 0xFFFFFFFFu);  // selected; an option never shows a pushed image
}

TEST_F(PaintTest, DisabledLabelAndTextUseTheDisabledColour) {
  Surface& s = Paint("<VerticalLayout><Label text=\"W\" enabled=\"false\" textcolor=\"#FF000001\"/>"
                     "<Text text=\"W\" enabled=\"false\" disabledtextcolor=\"#FF000005\"/><Control/></VerticalLayout>",
                     {100, 100});
  // The label sets only a normal text colour, which a disabled control does not use; it falls back
  // to the default disabled grey. The Text below names its own disabled colour and gets that one.
  EXPECT_EQ(s.At(3, 9), 0xFFA7A6AAu);       // label: one line, left, vertically centred in 18
  EXPECT_EQ(s.At(5, 18 + 5), 0xFF000005u);  // text: padding 2, top-aligned
}

TEST_F(PaintTest, TextLinkUnderThePointerTakesTheHoverColour) {
  Paint("<VerticalLayout><Text name=\"t\" showhtml=\"true\" text=\"{a}WW{/a}\"/><Control/></VerticalLayout>",
        {100, 50});
  // The link colours belong to the window and are set after the tree was built, so the repaint has
  // to read them afresh instead of using values from the first paint.
  window_.SetWindowAttribute(L"linkfontcolor", L"#FF0000AA");
  window_.SetWindowAttribute(L"linkhoverfontcolor", L"#FF00AA00");
  Repaint({0, 0, 100, 50});
  EXPECT_EQ(surface_->At(5, 7), 0xFF0000AAu);
  // The pointer lands on the very pixel that is compared, inside the first letter of the link.
  window_.OnMouseMove({5, 7});
  Repaint({0, 0, 100, 50});
  EXPECT_EQ(surface_->At(5, 7), 0xFF00AA00u);
}

TEST_F(PaintTest, RichEditDrawsWrappedLinesAndTheSelectionBackground) {
  // The blank before the colour is deliberate: text colours, too, have to accept leading blanks.
  Paint("<VerticalLayout><RichEdit name=\"re\" height=\"60\" width=\"40\" textcolor=\" #FF000001\" "
        "text=\"WWWWW WWWWW\"/><Control/></VerticalLayout>",
        {100, 100});
  auto* re = dynamic_cast<CRichEditUI*>(window_.FindControl(L"re"));
  ASSERT_EQ(re->GetLineCount(), 2);  // 5 words of 30 pixels wrap in 40
  EXPECT_EQ(surface_->At(3, 14 + 7), 0xFF000001u);
  // Index 5 is the blank between the words, so the selection begins with the first letter of the
  // second line, whose top is at y 14. Two letters of 6 pixels cover x 0 to 12, which puts x 6
  // inside the selection and x 20 outside.
  re->SetSel(6, 8);
  Repaint({0, 0, 100, 100});
  EXPECT_EQ(surface_->At(6, 14), 0xFFBAE4FFu);    // between glyphs, selected
  EXPECT_EQ(surface_->At(20, 14), kSentinel);      // outside the selection nothing is drawn
}

}  // namespace
}  // namespace DuiLib
