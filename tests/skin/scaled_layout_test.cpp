// Both layouts at display scales 1.25, 1.5 and 2: the layout keeps its 96-DPI rectangles, the
// controls land on those rectangles scaled edge by edge, pointer input finds them there, and
// images are drawn from their 2x copies at the scaled places.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "kit/core/container.h"
#include "kit/core/controls.h"
#include "kit/core/resources.h"
#include "kit/core/scaled_image.h"
#include "tests/skin/shipped_placements.h"
#include "tests/skin/skin_test_support.h"

namespace {

using namespace DuiLib;
using skin_test::BuildWindow;
using skin_test::Near;
using skin_test::Over;
using shipped_layouts::Placement;
using skin_test::TestWindow;

// A display setting with the client sizes both windows must have under it, in device pixels.
struct Scale {
  int dpi;
  UiSize main, popup;
};

// Each size is the 96-DPI one times dpi / 96, with halves rounded up. At 120 the factor is 1.25:
// 670 x 420 gives 837.5 x 525, so 838 x 525, and 330 x 150 gives 412.5 x 187.5, so 413 x 188.
const Scale kScales[] = {
    {120, {838, 525}, {413, 188}},
    {144, {1005, 630}, {495, 225}},
    {192, {1340, 840}, {660, 300}},
};

class ScaledLayouts : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(skin_test::InstallSkinArchive()) << QUOR_SKIN_ZIP_FILE; }
  void TearDown() override { CResourceManager::Reset(); }

  template <size_t N>
  static void ExpectScaledPlacements(const TestWindow& window, const Placement (&table)[N]) {
    const DpiScale& scale = window.pm.GetDpiScale();
    for (const Placement& p : table) {
      SCOPED_TRACE(WideToUtf8(p.name));
      const CControlUI* control = window.Find(p.name);
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(control->GetPos(), p.rect) << "the layout pass keeps 96-DPI units";
      EXPECT_EQ(control->GetDevicePos(), scale.Rect(p.rect));
    }
  }

  // The control under the middle of the scaled rectangle and under its last pixel.
  static void ExpectFoundAtScaledPlace(const TestWindow& window, const wchar_t* name) {
    SCOPED_TRACE(WideToUtf8(name));
    const CControlUI* control = window.Find(name);
    ASSERT_NE(control, nullptr);
    const UiRect r = control->GetDevicePos();
    EXPECT_EQ(window.pm.FindControl(UiPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2}), control);
    EXPECT_EQ(window.pm.FindControl(UiPoint{r.right - 1, r.bottom - 1}), control);
    // Right and bottom are exclusive: right - 1 is the last column that belongs to the control,
    // and right is the first that must not hit it.
    EXPECT_NE(window.pm.FindControl(UiPoint{r.right, r.bottom - 1}), control);
  }
};

TEST_F(ScaledLayouts, MainWindowControlsLandOnTheirScaledRectangles) {
  for (const Scale& s : kScales) {
    SCOPED_TRACE(s.dpi);
    auto window = BuildWindow(L"install.xml", true, s.dpi);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->pm.GetClientSize(), s.main);
    ExpectScaledPlacements(*window, shipped_layouts::kMainWindow);
    for (const wchar_t* name : {L"checkbox.install.server", L"checkbox.install.client",
                                L"installbtn", L"checkbox.accept", L"closebtn"}) {
      ExpectFoundAtScaledPlace(*window, name);
    }
  }
}

TEST_F(ScaledLayouts, PopupControlsLandOnTheirScaledRectangles) {
  for (const Scale& s : kScales) {
    SCOPED_TRACE(s.dpi);
    auto window = BuildWindow(L"PopUpMsgWnd.xml", false, s.dpi);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->pm.GetClientSize(), s.popup);
    ExpectScaledPlacements(*window, shipped_layouts::kPopup);
    ExpectFoundAtScaledPlace(*window, L"btnok");
    ExpectFoundAtScaledPlace(*window, L"btnclose");
  }
}

TEST_F(ScaledLayouts, TheAgreementScrollBarKeepsItsPlaceInTheBox) {
  for (const Scale& s : kScales) {
    SCOPED_TRACE(s.dpi);
    auto window = BuildWindow(L"install.xml", true, s.dpi);
    ASSERT_NE(window, nullptr);
    // The agreement is on page 4, but the window opens on page 1. The page must be selected and
    // laid out again before the scroll bar's position means anything.
    window->FindAs<CTabLayoutUI>(L"tab.main")->SelectItem(4);
    window->Layout();
    auto* agreement = window->FindAs<CRichEditUI>(L"edit.copyright");
    ASSERT_NE(agreement, nullptr);
    CScrollBarUI* bar = agreement->GetVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    const DpiScale& scale = window->pm.GetDpiScale();
    // The width stays 10 in layout units at every scale; at 192 it covers 20 device pixels.
    EXPECT_EQ(bar->GetPos().Width(), 10);
    EXPECT_EQ(bar->GetDevicePos(), scale.Rect(bar->GetPos()));
    // The track is kept in device pixels, unlike GetPos, so it can be compared with pointer
    // positions directly.
    EXPECT_EQ(bar->GetTrackRect(), bar->GetDevicePos());
    // A range above zero means the text is taller than its box, so there is something to scroll.
    EXPECT_GT(bar->GetScrollRange(), 0);
    EXPECT_GT(agreement->GetLineCount(), 101);
  }
}

// At 1.5 the accept box's 16 x 16 image, dest 0,3,16,19 in its 16 x 22 control at 327,362, is
// the 2x image reduced to 24 x 24, drawn at 491,548; nothing else changes.
TEST_F(ScaledLayouts, TheAcceptCheckboxIsDrawnFromItsTwoTimesImageAtTheScaledPlace) {
  auto with = BuildWindow(L"install.xml", true, 144);
  auto without = BuildWindow(L"install.xml", true, 144);
  ASSERT_TRUE(with && without);
  auto* bare = without->FindAs<COptionUI>(L"checkbox.accept");
  bare->SetAttribute(L"normalimage", L"");
  bare->SetAttribute(L"selectedimage", L"");
  const std::vector<uint32_t> a = with->Paint(), b = without->Paint();

  const Bitmap* twoTimes = with->pm.GetImage(L"selected@2x.png");
  ASSERT_NE(twoTimes, nullptr);
  ASSERT_EQ(twoTimes->width, 32);
  const Bitmap image = ResampleByArea(*twoTimes, {0, 0, 32, 32}, 24, 24);

  const UiSize client = with->pm.GetClientSize();
  const int left = 491, top = 548;
  int differing = 0;
  for (int y = 0; y < client.cy; ++y) {
    for (int x = 0; x < client.cx; ++x) {
      const size_t at = static_cast<size_t>(y) * client.cx + x;
      const bool inImage = x >= left && x < left + 24 && y >= top && y < top + 24;
      if (inImage) {
        const uint32_t expected = Over(image.pixels[(y - top) * 24 + (x - left)], b[at]);
        EXPECT_TRUE(Near(a[at], expected)) << "at " << x << "," << y;
      } else if (a[at] != b[at]) {
        ++differing;
      }
    }
  }
  EXPECT_EQ(differing, 0) << "pixels outside 491,548,515,572 changed";
}

}  // namespace
