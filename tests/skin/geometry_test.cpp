// The layouts through the kit's real layout and paint passes (with the stand-in text renderer):
// where the controls land in the 670 x 420 main window and the 330 x 150 popup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "kit/core/container.h"
#include "kit/core/controls.h"
#include "kit/core/resources.h"
#include "tests/skin/shipped_placements.h"
#include "tests/skin/skin_test_support.h"

namespace {

using namespace DuiLib;
using skin_test::BuildWindow;
using skin_test::Near;
using skin_test::Over;
using shipped_layouts::Placement;
using skin_test::TestWindow;

class Geometry : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(skin_test::InstallSkinArchive()) << QUOR_SKIN_ZIP_FILE; }
  void TearDown() override { CResourceManager::Reset(); }

  template <size_t N>
  static void ExpectPlacements(const TestWindow& window, const Placement (&table)[N]) {
    for (const Placement& p : table) {
      const CControlUI* control = window.Find(p.name);
      ASSERT_NE(control, nullptr) << WideToUtf8(p.name);
      EXPECT_EQ(control->GetPos(), p.rect) << WideToUtf8(p.name);
    }
  }
};


TEST_F(Geometry, MainWindowPlacesTheWizardControls) {
  auto window = BuildWindow(L"install.xml", true);
  ASSERT_NE(window, nullptr);
  ExpectPlacements(*window, shipped_layouts::kMainWindow);
}

TEST_F(Geometry, PopupPlacesItsControls) {
  auto window = BuildWindow(L"PopUpMsgWnd.xml", false);
  ASSERT_NE(window, nullptr);
  ExpectPlacements(*window, shipped_layouts::kPopup);
}

TEST_F(Geometry, ShownYesNoRowSharesTheSpaceBelowTheGapWithTheOkRow) {
  auto window = BuildWindow(L"PopUpMsgWnd.xml", false);
  ASSERT_NE(window, nullptr);
  CControlUI* yesno = window->Find(L"container.yesno");
  CControlUI* ok = window->Find(L"container.ok");
  ASSERT_TRUE(yesno && ok);
  ASSERT_FALSE(yesno->IsVisible());

  yesno->SetVisible(true);
  // GetPos reports the result of the last layout pass, so the row needs a new one after it is
  // shown.
  window->Layout();
  const UiRect a = yesno->GetPos(), b = ok->GetPos();
  EXPECT_EQ(a.top, 107);
  EXPECT_EQ(a.bottom, b.top);
  EXPECT_EQ(b.bottom, 150);
  // The rows share the 43 pixels from 107 to 150. An odd height cannot be halved, so one may be 22
  // high and the other 21.
  EXPECT_LE(std::abs(a.Height() - b.Height()), 1) << a << " / " << b;
  EXPECT_EQ(a.left, 0);
  EXPECT_EQ(a.right, 330);
  // The yes and no buttons now stand in their row, 50 pixels apart, centred.
  const UiRect yes = window->Find(L"btnyes")->GetPos(), no = window->Find(L"btnno")->GetPos();
  EXPECT_EQ(yes.top, a.top);
  EXPECT_EQ(yes.Width(), 70);
  EXPECT_EQ(no.left - yes.right, 50);
  EXPECT_EQ(yes.left, 330 - no.right);
}

TEST_F(Geometry, AcceptCheckboxImageIsDrawnThreePixelsBelowTheControlTop) {
  auto with = BuildWindow(L"install.xml", true);
  auto without = BuildWindow(L"install.xml", true);
  ASSERT_TRUE(with && without);
  // The same window without the checkbox's images is the ground the image is drawn over.
  auto* bare = without->FindAs<COptionUI>(L"checkbox.accept");
  bare->SetAttribute(L"normalimage", L"");
  bare->SetAttribute(L"selectedimage", L"");
  const std::vector<uint32_t> a = with->Paint(), b = without->Paint();

  const Bitmap* image = with->pm.GetImage(L"selected.png");
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->width, 16);
  ASSERT_EQ(image->height, 16);

  const int width = 670, left = 327, top = 365;
  int differing = 0;
  for (int y = 0; y < 420; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t at = static_cast<size_t>(y) * width + x;
      const bool inImage = x >= left && x < left + 16 && y >= top && y < top + 16;
      if (inImage) {
        const uint32_t expected = Over(image->pixels[(y - top) * 16 + (x - left)], b[at]);
        EXPECT_TRUE(Near(a[at], expected)) << "at " << x << "," << y;
      } else if (a[at] != b[at]) {
        ++differing;
      }
    }
  }
  EXPECT_EQ(differing, 0) << "pixels outside 327,365,343,381 changed";
}

TEST_F(Geometry, DisabledLightButtonShowsItsNormalImageAndGreyText) {
  auto window = BuildWindow(L"install.xml", true);
  ASSERT_NE(window, nullptr);
  window->FindAs<CTabLayoutUI>(L"tab.install")->SelectItem(1);
  window->Layout();
  const std::vector<uint32_t> pixels = window->Paint();
  auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 670 + x]; };

  // The enabled "btn.install.path" shows the same normal cell: their left edges look alike.
  const UiRect small = window->Find(L"btn.install.small")->GetPos();
  const UiRect path = window->Find(L"btn.install.path")->GetPos();
  // Equal sizes make the same offset fall on the same spot of both buttons.
  ASSERT_EQ(small.Width(), path.Width());
  ASSERT_EQ(small.Height(), path.Height());
  for (int y = 0; y < small.Height(); ++y) {
    // Eight columns at the left edge are enough to compare the image and stay away from the
    // middle, where the captions may differ.
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(at(small.left + x, small.top + y), at(path.left + x, path.top + y)) << x << "," << y;
    }
  }
  // Its caption is drawn in the window's disabled-text colour.
  int grey = 0;
  for (int y = small.top; y < small.bottom; ++y) {
    // The comparison adds 0 or 1. Smoothed glyph edges blend into other colours, so the test asks
    // for some exact matches and not for a number.
    for (int x = small.left; x < small.right; ++x) grey += at(x, y) == 0xFFA7A6AAu;
  }
  EXPECT_GT(grey, 0);
}

TEST_F(Geometry, AgreementBoxShowsItsFirstLineWithANarrowScrollBar) {
  auto window = BuildWindow(L"install.xml", true);
  ASSERT_NE(window, nullptr);
  window->FindAs<CTabLayoutUI>(L"tab.main")->SelectItem(4);
  window->Layout();
  auto* agreement = window->FindAs<CRichEditUI>(L"edit.copyright");
  ASSERT_NE(agreement, nullptr);
  EXPECT_EQ(agreement->GetScrollPos(), 0);
  // The text has 101 lines by its own line breaks, so a higher count can come from wrapping alone.
  EXPECT_GT(agreement->GetLineCount(), 101) << "long paragraphs wrap";

  CScrollBarUI* bar = agreement->GetVerticalScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsVisible());
  EXPECT_EQ(bar->GetPos().Width(), 10);
  EXPECT_EQ(bar->GetScrollPos(), 0);
  // No arrow buttons: the track runs the bar's whole height.
  EXPECT_EQ(bar->GetTrackRect(), bar->GetPos());
  // Inside the rich edit's inset, at its right edge.
  const UiRect box = agreement->GetPos();
  EXPECT_EQ(bar->GetPos().right, box.right - 2);
  EXPECT_EQ(bar->GetPos().top, box.top + 1);
  EXPECT_EQ(bar->GetPos().bottom, box.bottom - 2);
}

}  // namespace
