// Display scale: the rounding of scaled edges and its inverse for pointer input, the choice and
// reduction of images at a scale, and a window at 120, 144 and 192 DPI: device rectangles,
// hit testing, invalidation, images and fonts.
#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "kit/core/accessible.h"
#include "ui_test_support.h"

namespace DuiLib {
namespace {

using namespace testing_support;

TEST(DpiScale, EdgesRoundHalvesUpwards) {
  struct Case {
    int dpi, value, edge;
  };
  const Case cases[] = {
      {120, 670, 838},  {120, 420, 525}, {120, 330, 413}, {120, 150, 188},  {144, 670, 1005},
      {144, 420, 630},  {144, 330, 495}, {144, 150, 225}, {192, 670, 1340}, {192, 150, 300},
      {120, 1, 1},      {120, 2, 3},     {144, 1, 2},     {120, -1, -1},    {120, -2, -2},
      {96, 37, 37},     {96, -5, -5},    {72, 3, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DpiScale(c.dpi).Edge(c.value), c.edge) << c.dpi << " dpi, " << c.value;
  }
}

TEST(DpiScale, RectanglesThatTouchStillTouch) {
  const DpiScale scale(120);
  const UiRect a{0, 0, 25, 10}, b{25, 0, 50, 10};
  EXPECT_EQ(scale.Rect(a).right, scale.Rect(b).left);
  // Sizes follow from the edges: 25 -> 31 and 32 pixels, not 31 twice.
  EXPECT_EQ(scale.Rect(a).Width() + scale.Rect(b).Width(), scale.Edge(50));
}

// A device pixel belongs to a rectangle exactly when its 96-DPI coordinate does, at every scale,
// also across the 0 line and below 1x.
TEST(DpiScale, PointerCoordinatesMapBackOntoTheRectanglesAsPainted) {
  for (int dpi : {72, 96, 120, 144, 168, 192, 240}) {
    const DpiScale scale(dpi);
    for (int px = -60; px < 400; ++px) {
      const int v = scale.ToLogical(px);
      ASSERT_LE(scale.Edge(v), px) << dpi << " dpi, pixel " << px;
      ASSERT_GT(scale.Edge(v + 1), px) << dpi << " dpi, pixel " << px;
    }
  }
}

TEST(DpiScale, CoverGivesTheSmallestLengthThatReachesThePixels) {
  for (int dpi : {72, 120, 144, 192}) {
    const DpiScale scale(dpi);
    for (int px = 0; px < 400; ++px) {
      const int v = scale.Cover(px);
      ASSERT_GE(scale.Edge(v), px) << dpi << " dpi, " << px;
      ASSERT_LT(scale.Edge(v - 1), px) << dpi << " dpi, " << px;
    }
  }
  EXPECT_EQ(DpiScale(120).Cover(838), 670);
  EXPECT_EQ(DpiScale(144).Cover(UiSize{1005, 630}), (UiSize{670, 420}));
}

TEST(DpiScale, LengthsAndFontHeightsNeverVanish) {
  EXPECT_EQ(DpiScale(120).Length(1), 1);
  EXPECT_EQ(DpiScale(144).Length(1), 2);
  EXPECT_EQ(DpiScale(40).Length(1), 1);
  EXPECT_EQ(DpiScale(40).Length(-1), -1);
  EXPECT_EQ(DpiScale(40).Length(0), 0);
  FontSpec font;
  font.size = 13;
  font.bold = true;
  const FontSpec scaled = DpiScale(144).Font(font);
  EXPECT_EQ(scaled.size, 20);  // 19.5
  EXPECT_TRUE(scaled.bold);
  EXPECT_EQ(DpiScale(120).Font(font).size, 16);
  EXPECT_EQ(DpiScale(0).Dpi(), 96) << "no DPI reads as the base DPI";
}

TEST(ScaledImages, TwoTimesNames) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"close.png", L"close@2x.png"},
      {L"install_bg@2x.png", L"install_bg@2x@2x.png"},
      {L"btn.install.detail.png", L"btn.install.detail@2x.png"},
      {L"noextension", L"noextension@2x"},
      {L"skin.v2/close", L"skin.v2/close@2x"},
  };
  for (const auto& c : cases) EXPECT_EQ(TwoTimesName(c.first), c.second);
}

Bitmap Pixels(int w, int h, std::vector<uint32_t> pixels) {
  Bitmap b;
  b.width = w;
  b.height = h;
  b.pixels = std::move(pixels);
  return b;
}

Bitmap Filled(int w, int h, uint32_t premul) {
  return Pixels(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, premul));
}

int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

TEST(ScaledImages, ReductionAveragesByArea) {
  // Four pixels into one: the premultiplied mean, transparent pixels counting.
  const Bitmap quad = Pixels(2, 2, {0xFFFF0000, 0xFF0000FF, 0x00000000, 0xFF00FF00});
  const Bitmap one = ResampleByArea(quad, {0, 0, 2, 2}, 1, 1);
  ASSERT_EQ(one.pixels.size(), 1u);
  EXPECT_NEAR(Channel(one.pixels[0], 24), 191, 1);
  EXPECT_NEAR(Channel(one.pixels[0], 16), 64, 1);
  EXPECT_NEAR(Channel(one.pixels[0], 8), 64, 1);
  EXPECT_NEAR(Channel(one.pixels[0], 0), 64, 1);

  // Three greys into two: each new pixel covers one and a half old ones.
  const Bitmap row = Pixels(3, 1, {0xFF000000, 0xFF606060, 0xFFC0C0C0});
  const Bitmap two = ResampleByArea(row, {0, 0, 3, 1}, 2, 1);
  EXPECT_NEAR(Channel(two.pixels[0], 0), 32, 1);   // (0 + 96 / 2) / 1.5
  EXPECT_NEAR(Channel(two.pixels[1], 0), 160, 1);  // (96 / 2 + 192) / 1.5
  EXPECT_EQ(Channel(two.pixels[1], 24), 255);

  // The same size copies; a region is cut back to the image; nothing gives nothing.
  EXPECT_EQ(ResampleByArea(row, {0, 0, 3, 1}, 3, 1).pixels, row.pixels);
  EXPECT_EQ(ResampleByArea(row, {2, 0, 9, 1}, 1, 1).pixels, std::vector<uint32_t>{0xFFC0C0C0});
  EXPECT_TRUE(ResampleByArea(row, {3, 0, 9, 1}, 1, 1).pixels.empty());
  EXPECT_TRUE(ResampleByArea(row, {0, 0, 3, 1}, 0, 1).pixels.empty());
}

// The part as a paint takes it: from the 2x image where it serves, else from the 1x image.
const Bitmap& PartAt(CScaledImageCache& cache, const UiRect& source, const Bitmap& oneX, const Bitmap* twoX,
                     const DpiScale& scale) {
  const bool fromTwoX = TakesTwoTimes(scale, twoX, {oneX.width, oneX.height});
  return cache.Get(L"a.png", source, fromTwoX ? *twoX : oneX, fromTwoX ? 2 : 1, scale);
}

TEST(ScaledImages, TheTwoTimesImageServesAboveOneTimesWhenItFits) {
  const Bitmap oneX = Filled(2, 1, 0xFFFF0000);
  const Bitmap twoX = Filled(4, 2, 0xFF0000FF);
  const Bitmap wrongTwoX = Filled(5, 2, 0xFF0000FF);
  struct Case {
    int dpi;
    const Bitmap* twoTimes;
    int width, height;
    uint32_t colour;
  };
  const Case cases[] = {
      {192, &twoX, 4, 2, 0xFF0000FF},       // exactly the 2x image
      {144, &twoX, 3, 2, 0xFF0000FF},       // the 2x image reduced
      {120, &twoX, 3, 1, 0xFF0000FF},
      {240, &twoX, 5, 3, 0xFF0000FF},       // the 2x image enlarged
      {144, &wrongTwoX, 3, 2, 0xFFFF0000},  // not twice the 1x image: the 1x image enlarged
      {144, nullptr, 3, 2, 0xFFFF0000},
      {72, &twoX, 2, 1, 0xFFFF0000},        // below 1x the 1x image
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    CScaledImageCache cache;
    const Bitmap& part = PartAt(cache, {0, 0, 2, 1}, oneX, c.twoTimes, DpiScale(c.dpi));
    EXPECT_EQ(part.width, c.width);
    EXPECT_EQ(part.height, c.height);
    for (uint32_t p : part.pixels) EXPECT_EQ(p, c.colour);
  }
  // At 2x the whole 2x image is drawn from where it is, not from a copy.
  CScaledImageCache cache;
  EXPECT_EQ(&PartAt(cache, {0, 0, 2, 1}, oneX, &twoX, DpiScale(192)), &twoX);
  EXPECT_EQ(cache.Size(), 0u);
}

TEST(ScaledImages, APartOfAStripIsTakenFromItsOwnCellAndKept) {
  // Two cells: red and blue, at 1x 2 + 2 pixels wide, at 2x 4 + 4.
  const Bitmap oneX = Pixels(4, 1, {0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF});
  Bitmap twoX = Filled(8, 2, 0xFFFF0000);
  for (int y = 0; y < 2; ++y)
    for (int x = 4; x < 8; ++x) twoX.pixels[y * 8 + x] = 0xFF0000FF;
  CScaledImageCache cache;
  const DpiScale scale(120);
  const Bitmap& blue = cache.Get(L"strip.png", {2, 0, 4, 1}, twoX, 2, scale);
  EXPECT_EQ(blue.width, 2);  // edges 2.5 and 5 -> 3 and 5
  for (uint32_t p : blue.pixels) EXPECT_EQ(p, 0xFF0000FFu) << "no red from the other cell";
  EXPECT_EQ(&cache.Get(L"strip.png", {2, 0, 4, 1}, twoX, 2, scale), &blue);
  EXPECT_EQ(cache.Size(), 1u);
  cache.Get(L"strip.png", {0, 0, 2, 1}, twoX, 2, scale);
  EXPECT_EQ(cache.Size(), 2u);
}

TEST(ScaledImages, ItemsGetDeviceDestAndCornersAndDrawTheWholePart) {
  ImageDrawItem item;
  item.file = L"b.png";
  item.hasDest = true;
  item.dest = {0, 4, 16, 20};
  item.source = {97, 0, 194, 28};
  item.corner = {4, 4, 4, 4};
  item.ytiled = true;
  const ImageDrawItem scaled = ScaleImageItem(item, DpiScale(120));
  EXPECT_EQ(scaled.dest, (UiRect{0, 5, 20, 25}));
  EXPECT_EQ(scaled.corner, (UiRect{5, 5, 5, 5}));
  EXPECT_EQ(scaled.source, UiRect{});
  EXPECT_TRUE(scaled.hasDest && scaled.ytiled);
  EXPECT_EQ(scaled.file, L"b.png");

  const UiSize image{388, 28};
  EXPECT_EQ(SourceRectOf(item, image), (UiRect{97, 0, 194, 28}));
  item.source = {300, 0, 400, 40};
  EXPECT_EQ(SourceRectOf(item, image), (UiRect{300, 0, 388, 28}));
  item.source = {};
  EXPECT_EQ(SourceRectOf(item, image), (UiRect{0, 0, 388, 28}));
}

// A window of two buttons side by side and a label, at a scale.
class ScaledWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    files_.Add(L"red.png", MakePng(4, 4, 0xFFFF0000));
    files_.Add(L"red@2x.png", MakePng(8, 8, 0xFF0000FF));  // blue, to tell them apart
    files_.Add(L"lone.png", MakePng(4, 4, 0xFF00FF00));
  }
  static std::wstring Layout(const std::string& body) {
    return Widen("<Window size=\"40,20\"><HorizontalLayout>" + body + "</HorizontalLayout></Window>");
  }
  void Open(int dpi, const std::string& body) {
    window_->SetDpi(dpi);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(Layout(body), nullptr, nullptr, window_.get());
    window_->AttachDialog(root);
    ASSERT_FALSE(window_->resized.empty());
    window_->SetClientSize(window_->resized.back());
    window_->UpdateLayout();
  }
  Surface& Paint() {
    const UiSize client = window_->GetClientSize();
    surface_ = std::make_unique<Surface>(client.cx, client.cy);
    window_->Paint(surface_->canvas, {0, 0, client.cx, client.cy});
    return *surface_;
  }

  // A new window for another scale.
  void Reset() { window_ = std::make_unique<TestWindow>(); }

  // "strip.png": a strip of three 4x5 states of distinct translucent pixels, with its 2x copy.
  void AddStrip() {
    std::vector<uint32_t> argb;
    for (int i = 0; i < 60; ++i) argb.push_back(static_cast<uint32_t>(0x40 + i * 3) << 24 | 0x0A1420u * (i + 1));
    std::vector<uint32_t> argb2;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 24; ++x) argb2.push_back(argb[static_cast<size_t>(y / 2 * 12 + x / 2)]);
    files_.Add(L"strip.png", MakePng(12, 5, argb));
    files_.Add(L"strip@2x.png", MakePng(24, 10, argb2));
  }

  void WaitForAFileRead() {
    for (int i = 0; i < 5000; ++i) {
      {
        std::lock_guard<std::mutex> lock(files_.readLock);
        if (!files_.reads.empty()) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "no file was read ahead";
  }

  MemoryFiles files_;
  std::unique_ptr<TestWindow> window_ = std::make_unique<TestWindow>();
  std::unique_ptr<Surface> surface_;
};

TEST_F(ScaledWindow, TheWindowSizeAndTheControlsAreScaledEdgeByEdge) {
  Open(120, "<Button name=\"a\" width=\"10\"/><Button name=\"b\" width=\"10\"/><Control/>");
  EXPECT_EQ(window_->resized.back(), (UiSize{50, 25}));
  CControlUI* a = window_->FindControl(L"a");
  CControlUI* b = window_->FindControl(L"b");
  EXPECT_EQ(a->GetPos(), (UiRect{0, 0, 10, 20})) << "the layout stays in 96-DPI units";
  EXPECT_EQ(a->GetDevicePos(), (UiRect{0, 0, 13, 25}));
  EXPECT_EQ(b->GetDevicePos(), (UiRect{13, 0, 25, 25}));
  // Pointer input in device pixels finds the control painted under it, up to the shared edge.
  EXPECT_EQ(window_->FindControl(UiPoint{12, 24}), a);
  EXPECT_EQ(window_->FindControl(UiPoint{13, 0}), b);
  EXPECT_EQ(window_->FindControl(UiPoint{24, 10}), b);
  EXPECT_NE(window_->FindControl(UiPoint{25, 10}), b);
  // A repaint asks for the control's device rectangle.
  window_->invalidated.clear();
  b->SetText(L"x");
  ASSERT_FALSE(window_->invalidated.empty());
  EXPECT_EQ(window_->invalidated.back(), (UiRect{13, 0, 25, 25}));
}

TEST_F(ScaledWindow, BackgroundsAndBordersFillTheDeviceRectangle) {
  Open(144, "<Control width=\"10\"/><Control name=\"c\" width=\"10\" bkcolor=\"#FF102030\" "
            "bordersize=\"1\" bordercolor=\"#FFFFFFFF\"/><Control/>");
  Surface& s = Paint();
  // 10..20 -> 15..30; the border 1 -> 2 pixels wide.
  EXPECT_EQ(s.At(14, 10), 0u);
  EXPECT_EQ(s.At(15, 10), 0xFFFFFFFFu);
  EXPECT_EQ(s.At(16, 10), 0xFFFFFFFFu);
  EXPECT_EQ(s.At(17, 10), 0xFF102030u);
  EXPECT_EQ(s.At(28, 10), 0xFFFFFFFFu);
  EXPECT_EQ(s.At(29, 10), 0xFFFFFFFFu);
  EXPECT_EQ(s.At(30, 10), 0u);
}

TEST_F(ScaledWindow, ImagesComeFromTheirTwoTimesCopyAboveOneTimes) {
  for (int dpi : {96, 120, 144, 192}) {
    SCOPED_TRACE(dpi);
    Reset();
    Open(dpi, "<Control width=\"4\" height=\"4\" bkimage=\"red.png\"/>"
              "<Control width=\"4\" height=\"4\" bkimage=\"lone.png\"/><Control/>");
    Surface& s = Paint();
    const DpiScale scale(dpi);
    EXPECT_EQ(s.At(scale.Edge(4) - 1, scale.Edge(4) - 1), dpi == 96 ? 0xFFFF0000u : 0xFF0000FFu);
    EXPECT_EQ(s.At(scale.Edge(4), 0), 0xFF00FF00u) << "without a 2x copy the 1x image serves";
    EXPECT_EQ(s.At(scale.Edge(8) - 1, scale.Edge(4) - 1), 0xFF00FF00u);
    EXPECT_EQ(s.At(scale.Edge(8), 0), 0u);
  }
}

TEST_F(ScaledWindow, ThePrefetchDecodesTheShownImagesOnceAndNoOneTimesImageTheTwoTimesOneServesFor) {
  // A 1x image whose header is whole and whose pixels are cut off: only its size can be read.
  std::vector<uint8_t> cut = MakePng(4, 4, 0xFFFF0000);
  cut.resize(41);
  files_.Add(L"red.png", cut);
  files_.Add(L"hidden.png", MakePng(4, 4, 0xFFFFFFFF));
  files_.Add(L"hidden@2x.png", MakePng(8, 8, 0xFFFFFFFF));
  Open(192, "<Control width=\"4\" height=\"4\" bkimage=\"red.png\"/>"
            "<Button width=\"4\" height=\"4\" normalimage=\"lone.png\"/>"
            "<Control width=\"4\" visible=\"false\" bkimage=\"hidden.png\"/><Control/>");
  window_->PrefetchImages();
  Surface& s = Paint();
  EXPECT_EQ(s.At(7, 7), 0xFF0000FFu) << "the 2x image, though the 1x one cannot be decoded";
  EXPECT_EQ(s.At(8, 0), 0xFF00FF00u) << "without a 2x copy the 1x image serves";
  Reset();  // the window waits for its prefetch as it goes
  EXPECT_EQ(files_.reads[L"red@2x.png"], 1) << "decoded once, by the prefetch";
  EXPECT_EQ(files_.reads.count(L"hidden@2x.png") + files_.reads.count(L"hidden.png"), 0u)
      << "a hidden control's image waits for its paint";
}

TEST_F(ScaledWindow, AStretchedImageIsResampledOnceAndPaintsAsTheStretchingDrawDoes) {
  // A 6x5 image of distinct translucent pixels, stretched whole over 10x7 units, at each scale:
  // the same pixels at every paint, read once.
  std::vector<uint32_t> argb;
  for (int i = 0; i < 30; ++i) argb.push_back(static_cast<uint32_t>(0x40 + i * 6) << 24 | 0x102030u * (i + 1));
  std::vector<uint32_t> argb2;  // its 2x copy: each pixel twice as wide and high
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) argb2.push_back(argb[static_cast<size_t>(y / 2 * 6 + x / 2)]);
  files_.Add(L"grid.png", MakePng(6, 5, argb));
  files_.Add(L"grid@2x.png", MakePng(12, 10, argb2));
  // Resampled by the paint, or ahead by the prefetch (at 96 and 192 DPI).
  const std::pair<int, bool> runs[] = {{96, false}, {144, false}, {192, false}, {96, true}, {144, true}, {192, true}};
  for (const auto& [dpi, prefetch] : runs) {
    SCOPED_TRACE(::testing::Message() << dpi << (prefetch ? " DPI, prefetched" : " DPI"));
    Reset();
    files_.reads.clear();
    Open(dpi, "<Control width=\"10\" height=\"7\" bkcolor=\"#FF336699\" bkimage=\"grid.png\"/><Control/>");
    if (prefetch) window_->PrefetchImages();
    const std::vector<uint32_t> first = Paint().pixels;
    const std::vector<uint32_t> second = Paint().pixels;
    EXPECT_EQ(first, second);
    EXPECT_EQ(files_.reads[dpi == 96 ? L"grid.png" : L"grid@2x.png"], 1);

    // The same item drawn by stretching the image (at its scale) over the control.
    const DpiScale scale(dpi);
    std::vector<uint8_t> bytes = dpi == 96 ? MakePng(6, 5, argb) : MakePng(12, 10, argb2);
    Bitmap image;
    ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), image));
    const UiRect part = scale.Rect({0, 0, 6, 5});
    const Bitmap scaled =
        dpi == 192 ? image : ResampleByArea(image, {0, 0, image.width, image.height}, part.Width(), part.Height());
    const UiRect control = scale.Rect({0, 0, 10, 7});
    Surface expected(window_->GetClientSize().cx, window_->GetClientSize().cy);
    expected.canvas.FillRect(control, 0xFF336699);
    expected.canvas.DrawBitmap(scaled, {0, 0, scaled.width, scaled.height}, control);
    EXPECT_EQ(first, expected.pixels);
  }
}

TEST_F(ScaledWindow, PartsOfAStripPaintTheSameWhetherThePrefetchOrThePaintMakesThem) {
  // The states are shown stretched, at their own size and as nine parts, at each scale.
  AddStrip();
  const char* layout =
      "<Button width=\"9\" height=\"7\" normalimage=\"file='strip.png' source='4,0,8,5'\"/>"
      "<Button width=\"4\" height=\"5\" normalimage=\"file='strip.png' source='0,0,4,5'\"/>"
      "<Button width=\"11\" height=\"8\" normalimage=\"file='strip.png' source='8,0,12,5' corner='1,1,1,1'\"/>"
      "<Control/>";
  for (int dpi : {96, 144, 192}) {
    SCOPED_TRACE(dpi);
    std::vector<uint32_t> painted[2];
    for (bool prefetch : {false, true}) {
      Reset();
      files_.reads.clear();
      Open(dpi, layout);
      if (prefetch) window_->PrefetchImages();
      painted[prefetch] = Paint().pixels;
      EXPECT_EQ(Paint().pixels, painted[prefetch]);
      EXPECT_EQ(files_.reads[dpi == 96 ? L"strip.png" : L"strip@2x.png"], 1);
    }
    EXPECT_EQ(painted[true], painted[false]);
  }
}

// Before the window exists a worker reads the images its layout shows; the prefetch then makes
// their parts and stretched copies. Whatever came first, the window paints the same and reads
// each image once; a hidden control's image is left alone.
TEST_F(ScaledWindow, ImagesReadBeforeTheWindowExistsPaintAsTheOnesItReadsItself) {
  AddStrip();
  files_.Add(L"hidden.png", MakePng(4, 4, 0xFFFFFFFF));
  const std::string body =
      "<Control width=\"6\" height=\"6\" bkimage=\"red.png\"/>"
      "<Button width=\"9\" height=\"7\" normalimage=\"file='strip.png' source='4,0,8,5'\"/>"
      "<Button width=\"11\" height=\"8\" normalimage=\"file='strip.png' source='8,0,12,5' corner='1,1,1,1'\"/>"
      "<Control width=\"4\" visible=\"false\" bkimage=\"hidden.png\"/><Control/>";
  enum Start { kByThePaint, kByThePrefetch, kAhead, kAheadAndPrefetch, kAheadAtAnotherDpi, kAheadListFailing };
  for (int dpi : {96, 144, 192}) {
    std::vector<uint32_t> expected;
    for (Start start :
         {kByThePaint, kByThePrefetch, kAhead, kAheadAndPrefetch, kAheadAtAnotherDpi, kAheadListFailing}) {
      SCOPED_TRACE(::testing::Message() << dpi << " DPI, way " << start);
      Reset();
      files_.reads.clear();
      if (start >= kAhead) {
        const int aheadDpi = start == kAheadAtAnotherDpi ? (dpi == 96 ? 192 : 96) : dpi;
        const bool fails = start == kAheadListFailing;
        window_->DecodeImagesAhead(
            [fails, body] {
              if (fails) throw std::runtime_error("no layout");
              return ImagesOfLayout(Layout(body), nullptr);
            },
            aheadDpi);
        // The worker marks everything it will read before it reads the first file: from then on
        // the window finds its images being read ahead, as a window made after them does.
        if (!fails) WaitForAFileRead();
      }
      Open(dpi, body);
      if (start == kByThePrefetch || start >= kAheadAndPrefetch) window_->PrefetchImages();
      const std::vector<uint32_t> painted = Paint().pixels;
      if (start == kByThePaint) expected = painted;
      EXPECT_EQ(painted, expected);
      Reset();  // the window waits for its workers as it goes
      if (start == kAheadAtAnotherDpi) continue;  // the other density's files were read besides
      const bool twoTimes = dpi > 96;
      EXPECT_EQ(files_.reads[twoTimes ? L"strip@2x.png" : L"strip.png"], 1);
      EXPECT_EQ(files_.reads[twoTimes ? L"red@2x.png" : L"red.png"], 1);
      EXPECT_EQ(files_.reads.count(L"hidden.png"), 0u);
    }
  }
}

TEST(ImagesOfLayout, ListsTheImagesOfTheShownControlsInTheOrderTheyPaint) {
  MemoryFiles files;
  const std::vector<ImageRequest> images = ImagesOfLayout(
      L"<Window><VerticalLayout bkimage=\"back.png\">"
      L"<Button normalimage=\"file='strip.png' source='0,0,4,5'\" hotimage=\"hot.png\"/>"
      L"<TabLayout selectedid=\"0\"><Control bkimage=\"first.png\"/><Control bkimage=\"second.png\"/></TabLayout>"
      L"<Control visible=\"false\" bkimage=\"hidden.png\"/></VerticalLayout></Window>",
      nullptr);
  std::vector<std::wstring> names;
  for (const ImageRequest& image : images) names.push_back(image.file);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"back.png", L"strip.png", L"first.png"}));
  EXPECT_TRUE(ImagesOfLayout(L"missing.xml", nullptr).empty());
  EXPECT_TRUE(ImagesOfLayout(L"<Window><Control bkimage=", nullptr).empty());
}

TEST_F(ScaledWindow, TheShownTextsAreListedInTheDeviceFontsTheyAreDrawnIn) {
  Open(144, "<Label text=\"ab\"/><Button text=\"cd\"/><Control text=\"not drawn\"/>"
            "<VerticalLayout visible=\"false\"><Label text=\"hidden\"/></VerticalLayout><Control/>");
  const std::vector<ShownText> texts = window_->ListShownTexts();
  ASSERT_EQ(texts.size(), 2u);
  const FontSpec device = DpiScale(144).Font(window_->GetDefaultFont());
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(texts[i].text, i == 0 ? L"ab" : L"cd");
    EXPECT_EQ(texts[i].font.size, device.size);
    EXPECT_EQ(texts[i].font.face, device.face);
  }
}

TEST_F(ScaledWindow, AMissingTwoTimesCopyIsLookedForOncePerScale) {
  Open(144, "<Control width=\"4\" height=\"4\" bkimage=\"lone.png\"/><Control/>");
  Paint();
  auto lookups = [&] {
    int n = 0;
    for (const auto& read : files_.reads)
      if (read.first.find(L"lone@2x.png") != std::wstring::npos) n += read.second;
    return n;
  };
  const int first = lookups();
  EXPECT_GT(first, 0);
  Paint();
  EXPECT_EQ(lookups(), first);
  window_->SetDpi(192);  // a new scale looks again
  Paint();
  EXPECT_GT(lookups(), first);
}

// The stand-in renderer draws each glyph as a box one pixel inside its cell.
int InkRows(const Surface& s, const UiRect& area) {
  int rows = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    bool ink = false;
    for (int x = area.left; x < area.right; ++x) ink = ink || s.At(x, y) == 0xFF000000u;
    rows += ink;
  }
  return rows;
}

TEST_F(ScaledWindow, TextIsDrawnInFontsOfTheScaledHeightWithoutChangingTheLayout) {
  int height96 = 0;
  UiRect pos96;
  for (int dpi : {96, 192}) {
    Reset();
    Open(dpi, "<VerticalLayout><Label name=\"l\" text=\"W\" textcolor=\"#FF000000\"/><Control/>"
              "</VerticalLayout>");
    CControlUI* label = window_->FindControl(L"l");
    const int rows = InkRows(Paint(), label->GetDevicePos());
    if (dpi == 96) {
      height96 = rows;
      pos96 = label->GetPos();
      continue;
    }
    EXPECT_GT(height96, 0);
    EXPECT_GE(rows, 2 * height96 - 1) << "glyphs twice as high";
    EXPECT_EQ(label->GetPos(), pos96) << "the label keeps its 96-DPI place";
  }
}

// The link of html-style text is hit where it is drawn: at 1.5 two 18-pixel glyphs from x 3.
TEST_F(ScaledWindow, LinksAndTooltipsAreWhereTheTextIsDrawn) {
  Open(144, "<VerticalLayout><Text name=\"t\" showhtml=\"true\" tooltip=\"tip\" "
            "text=\"{a}退出{/a}\"/><Control/></VerticalLayout>");
  NotifyLog log;
  window_->AddNotifier(&log);
  Paint();
  CControlUI* text = window_->FindControl(L"t");
  UiRect tool;
  EXPECT_EQ(window_->GetTooltip(UiPoint{37, 5}, &tool), L"tip");
  EXPECT_EQ(tool, text->GetDevicePos());
  // Past the end of the link as it would lie at 96 DPI (x 26), inside it as drawn.
  window_->OnMouseDown(UiPoint{37, 5}, MouseButton::Left);
  window_->OnMouseUp(UiPoint{37, 5}, MouseButton::Left);
  EXPECT_EQ(log.Types().back(), L"link");
  EXPECT_EQ(window_->GetCursor(UiPoint{37, 5}), CursorKind::Hand);
  EXPECT_EQ(window_->GetCursor(UiPoint{40, 5}), CursorKind::Arrow);
  // At 96 DPI the same layout has the link end at 26, also before the next paint.
  window_->SetDpi(96);
  EXPECT_EQ(window_->GetCursor(UiPoint{25, 5}), CursorKind::Hand);
  EXPECT_EQ(window_->GetCursor(UiPoint{37, 5}), CursorKind::Arrow);
}

// Screen readers get the places on the display: a control's and a link's device rectangles.
TEST_F(ScaledWindow, AccessibleLocationsAndHitTestsAreInDevicePixels) {
  Open(144, "<VerticalLayout><Button name=\"b\" height=\"10\" text=\"ok\"/>"
            "<Text name=\"t\" showhtml=\"true\" text=\"{a}退出{/a}\"/><Control/></VerticalLayout>");
  Paint();
  CControlUI* button = window_->FindControl(L"b");
  CControlUI* text = window_->FindControl(L"t");
  EXPECT_EQ(AccRectOf(*window_, {button, -1}), (UiRect{0, 0, 60, 15}));
  EXPECT_EQ(AccHitTest(*window_, UiPoint{59, 14}), (AccItem{button, -1}));
  const UiRect link = AccRectOf(*window_, {text, 0});
  EXPECT_EQ(link.left, 3);
  EXPECT_EQ(link.right, 39);  // two 18-pixel glyphs
  EXPECT_EQ(AccHitTest(*window_, UiPoint{37, link.top + 1}), (AccItem{text, 0}));
}

}  // namespace
}  // namespace DuiLib
