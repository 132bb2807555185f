/*
 * Draws into a 40x30 in-memory pixel buffer through `CCanvas` and compares single pixels read back
 * with `PixelAt`. Each fixture test starts from zeroed, fully transparent pixels, so what a draw
 * touched shows up against 0; a test that draws several cases clears the buffer between them and
 * pops as many clips as it pushed, because the canvas carries both over. Pixels are 32-bit values
 * with alpha on top and premultiplied colour. The last tests encode small PNGs in memory and check
 * what `DecodePng` makes of them.
 */
#include "kit/core/canvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace DuiLib {
namespace {

// All are opaque, so the same value serves as a fill colour with straight alpha and as a
// premultiplied bitmap pixel.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

class CanvasTest : public ::testing::Test {
 protected:
  static constexpr int kW = 40, kH = 30;
  std::vector<uint32_t> pixels = std::vector<uint32_t>(kW * kH, 0);
  // The canvas draws straight into `pixels`, so the vector must be declared before it and must not
  // be resized; `std::fill` clears it and keeps the storage.
  CCanvas canvas{pixels.data(), kW, kH, kW};

  int CountChanged(uint32_t background) const {
    int n = 0;
    for (uint32_t p : pixels) n += p != background;
    return n;
  }
  // Looks at the pixels outside `r` alone. It also passes when nothing was drawn, so pair it with
  // a `PixelAt` check or `CountChanged`.
  bool OnlyInside(const UiRect& r, uint32_t background) const {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (!r.Contains({x, y}) && canvas.PixelAt(x, y) != background) return false;
    return true;
  }
};

Bitmap Solid(int w, int h, uint32_t premul) {
  Bitmap b;
  b.width = w;
  b.height = h;
  b.pixels.assign(static_cast<size_t>(w) * h, premul);
  return b;
}

// A 6x6 image whose nine 2x2 pieces each have their own colour: 0xFF0000<piece number + 1>.
Bitmap NinePieces() {
  Bitmap b = Solid(6, 6, 0);
  // Halving the coordinates gives the piece: pixel (3, 4) lies in row 2, column 1, which is piece
  // 7, so its value is 0xFF000008.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) b.pixels[y * 6 + x] = 0xFF000000u | uint32_t((y / 2) * 3 + x / 2 + 1);
  return b;
}

// Must stay in step with the formula in `NinePieces`. Neighbouring pieces differ by a single step
// of blue, so compare them exactly: `ExpectNear` would take one for the next.
uint32_t PieceColor(int row, int col) { return 0xFF000000u | uint32_t(row * 3 + col + 1); }

// Compares channel by channel, because a rounding step in a high channel would be a huge
// difference between the whole values: 0xFF80007F and 0xFF7F0080 count as near.
void ExpectNear(uint32_t expected, uint32_t actual, int tolerance = 1) {
  for (int shift = 0; shift < 32; shift += 8) {
    int e = (expected >> shift) & 0xFF, a = (actual >> shift) & 0xFF;
    EXPECT_LE(std::abs(e - a), tolerance) << std::hex << "expected " << expected << " got " << actual;
  }
}

TEST_F(CanvasTest, NinePartKeepsCornersAndStretchesEdgesAndCentre) {
  ImageDrawItem item;
  item.corner = {2, 2, 2, 2};
  const UiRect control{5, 5, 25, 17};  // 20 x 12
  DrawImageItem(canvas, NinePieces(), item, control);

  // With corners of 2, the control's columns split into 5-6, 7-22 and 23-24, and its rows into
  // 5-6, 7-14 and 15-16. The probes sit mostly at the ends of these bands, where a border off by
  // one would show.
  struct Probe { int x, y, row, col; } probes[] = {
      {5, 5, 0, 0},   {6, 6, 0, 0},   {7, 5, 0, 1},   {22, 6, 0, 1},  {23, 5, 0, 2},  {24, 6, 0, 2},
      {5, 7, 1, 0},   {6, 14, 1, 0},  {7, 7, 1, 1},   {15, 11, 1, 1}, {22, 14, 1, 1}, {24, 10, 1, 2},
      {5, 15, 2, 0},  {6, 16, 2, 0},  {12, 15, 2, 1}, {23, 16, 2, 2},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(PieceColor(p.row, p.col), canvas.PixelAt(p.x, p.y)) << p.x << "," << p.y;
  EXPECT_TRUE(OnlyInside(control, 0));
}

TEST_F(CanvasTest, DestIsRelativeToTheControlAndCutBackToIt) {
  ImageDrawItem item;
  item.hasDest = true;
  // Offset by the control's origin this becomes 15,7..105,107, and cutting it back to the control
  // leaves 15,7..25,17.
  item.dest = {10, 2, 100, 100};
  const UiRect control{5, 5, 25, 17};
  DrawImageItem(canvas, Solid(4, 4, kRed), item, control);
  EXPECT_EQ(0u, canvas.PixelAt(14, 7));
  EXPECT_EQ(kRed, canvas.PixelAt(15, 7));
  EXPECT_EQ(kRed, canvas.PixelAt(24, 16));
  EXPECT_TRUE(OnlyInside({15, 7, 25, 17}, 0));
}

TEST_F(CanvasTest, SourceIsCutBackToTheImage) {
  // Source 1,0..100,1 of a 3x1 image is columns 1 and 2: green then blue, each half the dest.
  Bitmap b = Solid(3, 1, kRed);
  b.pixels[1] = kGreen;
  b.pixels[2] = kBlue;
  ImageDrawItem item;
  // Two columns over ten pixels is a scale of exactly 5, so the colour change falls between pixels
  // 4 and 5 and no blended pixel disturbs the exact comparison.
  item.source = {1, 0, 100, 1};
  DrawImageItem(canvas, b, item, {0, 0, 10, 2});
  EXPECT_EQ(kGreen, canvas.PixelAt(0, 0));
  EXPECT_EQ(kGreen, canvas.PixelAt(4, 1));
  EXPECT_EQ(kBlue, canvas.PixelAt(5, 0));
  EXPECT_EQ(kBlue, canvas.PixelAt(9, 1));
}

TEST_F(CanvasTest, TilingRepeatsTheCentreAtItsOwnSizeAndCutsTheLastCopy) {
  Bitmap b = Solid(2, 2, kRed);  // red green / blue red
  b.pixels[1] = kGreen;
  b.pixels[2] = kBlue;
  struct Case { bool xt, yt; uint32_t at_3_0, at_4_0, at_0_1, at_0_2, at_4_4; } cases[] = {
      // x tiled: columns repeat, rows are stretched (5 rows from 2: the top 2.5 rows come from row 0).
      {true, false, kGreen, kRed, kRed, 0, kBlue},
      // y tiled: rows repeat, columns stretched.
      {false, true, kGreen, kGreen, kBlue, kRed, kGreen},
      // both: the 2x2 pattern repeats at its own size.
      {true, true, kGreen, kRed, kBlue, kRed, kRed},
  };
  for (const Case& c : cases) {
    // Without this, a case could pass on pixels left by the one before.
    std::fill(pixels.begin(), pixels.end(), 0);
    ImageDrawItem item;
    item.xtiled = c.xt;
    item.ytiled = c.yt;
    DrawImageItem(canvas, b, item, {0, 0, 5, 5});
    SCOPED_TRACE(testing::Message() << "xtiled " << c.xt << " ytiled " << c.yt);
    EXPECT_EQ(c.at_4_0, canvas.PixelAt(4, 0));
    EXPECT_EQ(c.at_0_1, canvas.PixelAt(0, 1));
    EXPECT_EQ(c.at_3_0, canvas.PixelAt(3, 0));
    if (c.at_0_2) {  // 0: a row blended from two source rows
      EXPECT_EQ(c.at_0_2, canvas.PixelAt(0, 2));
    }
    EXPECT_EQ(c.at_4_4, canvas.PixelAt(4, 4));
    EXPECT_TRUE(OnlyInside({0, 0, 5, 5}, 0));
  }
}

TEST_F(CanvasTest, TiledCentreKeepsTheCornersInPlace) {
  // Corners 2 of the 6x6 image, centre tiled across a 20-wide control: 2 px centre copies.
  ImageDrawItem item;
  item.corner = {2, 2, 2, 2};
  item.xtiled = true;
  DrawImageItem(canvas, NinePieces(), item, {0, 0, 20, 10});
  // The centre spans columns 2-17, eight copies of 2 pixels, and the right edge starts at 18. The
  // centre piece has one colour, so this checks where the pieces lie and not the repetition
  // itself.
  EXPECT_EQ(PieceColor(1, 1), canvas.PixelAt(2, 4));
  EXPECT_EQ(PieceColor(1, 1), canvas.PixelAt(17, 7));
  EXPECT_EQ(PieceColor(1, 2), canvas.PixelAt(18, 4));
  EXPECT_EQ(PieceColor(2, 2), canvas.PixelAt(19, 9));
}

TEST_F(CanvasTest, PerPixelAlphaShowsTheBackgroundThrough) {
  canvas.FillRect({0, 0, kW, kH}, kBlue);
  DrawImageItem(canvas, Solid(2, 2, 0x80800000), ImageDrawItem{}, {0, 0, 10, 10});  // red at alpha 128
  // Blue keeps 127/255 of its value under alpha 128, which gives 0x7F; the source's red is already
  // premultiplied and is added as it is.
  ExpectNear(0xFF80007F, canvas.PixelAt(5, 5));
  DrawImageItem(canvas, Solid(2, 2, 0), ImageDrawItem{}, {10, 0, 20, 10});  // fully transparent
  EXPECT_EQ(kBlue, canvas.PixelAt(15, 5));
}

TEST_F(CanvasTest, APartAtItsOwnSizeLandsPixelForPixel) {
  canvas.PushClip({11, 0, kW, kH});
  // The clip hides the first destination column but must not shift the source: (12, 4) still shows
  // source pixel (4, 3). Starting the source at the clip's edge would put piece (1, 1) there.
  canvas.DrawBitmap(NinePieces(), {2, 2, 6, 6}, {10, 3, 14, 7});  // the pieces of rows and columns 1 and 2
  canvas.PopClip();
  EXPECT_EQ(canvas.PixelAt(10, 3), 0u) << "outside the clip";
  EXPECT_EQ(canvas.PixelAt(11, 3), PieceColor(1, 1));
  EXPECT_EQ(canvas.PixelAt(12, 4), PieceColor(1, 2));
  EXPECT_EQ(canvas.PixelAt(11, 5), PieceColor(2, 1));
  EXPECT_EQ(canvas.PixelAt(13, 6), PieceColor(2, 2));
  EXPECT_EQ(canvas.PixelAt(14, 3), 0u);
  EXPECT_EQ(canvas.PixelAt(13, 7), 0u);
}

TEST_F(CanvasTest, FadeScalesTheImage) {
  // The fade scales alpha and colour alike, as premultiplied pixels need: 255 * 128 / 255 = 128 in
  // both the alpha and the red channel.
  canvas.DrawBitmap(Solid(1, 1, kRed), {0, 0, 1, 1}, {0, 0, 4, 4}, 128);
  ExpectNear(0x80800000, canvas.PixelAt(1, 1));
}

TEST_F(CanvasTest, ShrinkingAveragesTheSource) {
  Bitmap b = Solid(2, 1, 0xFF000000);
  b.pixels[1] = 0xFFFFFFFF;
  canvas.DrawBitmap(b, {0, 0, 2, 1}, {0, 0, 1, 1});
  // The mean of 0 and 255 is 127.5, so either neighbouring value is accepted.
  ExpectNear(0xFF808080, canvas.PixelAt(0, 0));
}

TEST_F(CanvasTest, FillBlendsByAlphaAndAlphaZeroDrawsNothing) {
  canvas.FillRect({0, 0, kW, kH}, kBlue);
  // Fill colours carry straight alpha. Read as premultiplied, this value would add white to the
  // background instead of leaving it alone.
  canvas.FillRect({0, 0, kW, kH}, 0x00FFFFFF);
  EXPECT_EQ(0, CountChanged(kBlue));
  canvas.FillRect({0, 0, 10, 10}, 0x80FF0000);
  ExpectNear(0xFF80007F, canvas.PixelAt(3, 3));
  EXPECT_EQ(kBlue, canvas.PixelAt(10, 10));
}

TEST_F(CanvasTest, RoundClipLeavesCornersTransparentWithSoftEdges) {
  // The 8s are the full axes of the corner ellipse, so the radius is 4. Seen from its centre (4,
  // 4), pixel (0, 0) lies wholly beyond the radius, its nearest point being 4.24 away, while pixel
  // (1, 1) reaches from 2.83 to 4.24 and is partly covered.
  canvas.PushRoundClip({0, 0, 20, 20}, 8, 8);
  canvas.FillRect({0, 0, kW, kH}, 0xFFFFFFFF);
  canvas.PopClip();
  for (UiPoint p : {UiPoint{0, 0}, UiPoint{19, 0}, UiPoint{0, 19}, UiPoint{19, 19}})
    EXPECT_EQ(0u, canvas.PixelAt(p.x, p.y)) << p.x << "," << p.y;
  for (UiPoint p : {UiPoint{10, 0}, UiPoint{0, 10}, UiPoint{10, 10}, UiPoint{19, 10}, UiPoint{4, 4}})
    EXPECT_EQ(0xFFFFFFFFu, canvas.PixelAt(p.x, p.y)) << p.x << "," << p.y;
  uint32_t edge = canvas.PixelAt(1, 1) >> 24;
  EXPECT_GT(edge, 0u);
  EXPECT_LT(edge, 255u);
  EXPECT_TRUE(OnlyInside({0, 0, 20, 20}, 0));
}

TEST_F(CanvasTest, NestedClipsCombine) {
  canvas.PushRoundClip({0, 0, 20, 20}, 8, 8);
  canvas.PushClip({0, 0, 10, 30});
  canvas.FillRect({0, 0, kW, kH}, 0xFFFFFFFF);
  canvas.PopClip();
  canvas.PopClip();
  // The plain clip pushed later does not bring the rounded corner back.
  EXPECT_EQ(0u, canvas.PixelAt(0, 0));
  EXPECT_EQ(0xFFFFFFFFu, canvas.PixelAt(9, 10));
  EXPECT_TRUE(OnlyInside({0, 0, 10, 20}, 0));
  // Once both clips are popped, the whole canvas can be drawn on again.
  EXPECT_EQ((UiRect{0, 0, kW, kH}), canvas.ClipBox());
}

// Rounded clips keep their coverage for the corner squares only; every pixel must still get the
// product of each clip's RoundRectCoverage, as a mask over the whole clip would give it.
TEST_F(CanvasTest, RoundClipCoverageIsTheProductOfTheClipsAtEveryPixel) {
  struct Round {
    UiRect r;
    int ellipseW, ellipseH;
  };
  struct Case {
    const char* name;
    std::vector<Round> rounds;  // pushed in order, outermost first
    UiRect inner;               // a plain clip pushed last (empty: none)
  } cases[] = {
      {"one clip", {{{0, 0, kW, kH}, 8, 8}}, {}},
      {"odd size, unequal radii", {{{3, 2, 36, 27}, 13, 6}}, {}},
      {"ellipse larger than the rectangle", {{{5, 5, 20, 14}, 40, 40}}, {}},
      {"beyond the canvas", {{{-10, -8, 30, 25}, 20, 20}}, {}},
      {"nested and overlapping", {{{0, 0, 30, 24}, 10, 10}, {{6, 4, kW, kH}, 9, 12}}, {}},
      {"plain clip inside", {{{2, 1, 38, 29}, 12, 12}}, {0, 0, 9, 30}},
  };
  // Opaque white shows the coverage in its alpha, filled or drawn from an image of its own size
  // (both set the pixels the clip covers whole, and blend only the edges).
  const Bitmap white = Solid(kW, kH, 0xFFFFFFFF);
  const std::pair<const char*, std::function<void()>> painters[] = {
      {"fill", [&] { canvas.FillRect({0, 0, kW, kH}, 0xFFFFFFFF); }},
      {"image", [&] { canvas.DrawBitmap(white, {0, 0, kW, kH}, {0, 0, kW, kH}); }},
  };
  for (const auto& [painter, paint] : painters) {
    for (const Case& c : cases) {
      std::fill(pixels.begin(), pixels.end(), 0);
      UiRect box{0, 0, kW, kH};
      for (const Round& round : c.rounds) {
        canvas.PushRoundClip(round.r, round.ellipseW, round.ellipseH);
        // `box` follows the clips as plain rectangles; outside it the expected coverage is 0,
        // whatever the roundings say.
        box = box.Intersect(round.r);
      }
      if (!c.inner.IsEmpty()) {
        canvas.PushClip(c.inner);
        box = box.Intersect(c.inner);
      }
      paint();
      // The canvas is shared by all the cases, so a clip left behind would narrow the next one.
      for (size_t i = 0; i < c.rounds.size() + (c.inner.IsEmpty() ? 0 : 1); ++i) canvas.PopClip();

      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          unsigned expected = 0;
          if (box.Contains({x, y})) {
            expected = 255;
            for (const Round& round : c.rounds) {
              // Multiplies two 0..255 coverages and divides by 255 with rounding, without a
              // division: 128 * 128 + 128 = 16512, and (16512 + 64) >> 8 = 64. The comparison
              // below is exact, so the canvas has to round the same way.
              const unsigned t = expected * RoundRectCoverage(round.r, round.ellipseW, round.ellipseH, x, y) + 128;
              expected = (t + (t >> 8)) >> 8;
            }
          }
          // An ASSERT ends the test at the first wrong pixel; otherwise one faulty case could
          // report up to 1200 of them.
          ASSERT_EQ(expected, canvas.PixelAt(x, y) >> 24) << painter << ", " << c.name << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(CanvasTest, NothingIsDrawnOutsideTheClip) {
  const UiRect clip{5, 5, 12, 11};
  const std::vector<uint8_t> mask(kW * kH, 255);
  const Bitmap bmp = Solid(3, 3, kRed);
  // `draw` is a plain function pointer, which a lambda converts to only if it captures nothing, so
  // canvas, bitmap and mask come in as parameters. The frames are 8 thick because the clip starts
  // at 5: a frame of 5 or less would not reach into it with its straight sides.
  struct Op { const char* name; void (*draw)(CCanvas&, const Bitmap&, const std::vector<uint8_t>&); } ops[] = {
      {"FillRect", [](CCanvas& c, const Bitmap&, const std::vector<uint8_t>&) { c.FillRect({0, 0, 40, 30}, kRed); }},
      {"DrawBitmap", [](CCanvas& c, const Bitmap& b, const std::vector<uint8_t>&) { c.DrawBitmap(b, {0, 0, 3, 3}, {-5, -5, 50, 50}); }},
      {"DrawImageItem", [](CCanvas& c, const Bitmap& b, const std::vector<uint8_t>&) {
         ImageDrawItem item; item.xtiled = item.ytiled = true; DrawImageItem(c, b, item, {0, 0, 40, 30}); }},
      {"DrawFrame", [](CCanvas& c, const Bitmap&, const std::vector<uint8_t>&) { c.DrawFrame({0, 0, 40, 30}, 8, kRed); }},
      {"DrawRoundFrame", [](CCanvas& c, const Bitmap&, const std::vector<uint8_t>&) { c.DrawRoundFrame({0, 0, 40, 30}, 8, 10, 10, kRed); }},
      {"BlendMask", [](CCanvas& c, const Bitmap&, const std::vector<uint8_t>& m) { c.BlendMask(m.data(), 40, 30, 40, 0, 0, kRed); }},
  };
  for (const Op& op : ops) {
    std::fill(pixels.begin(), pixels.end(), 0);
    canvas.PushClip(clip);
    op.draw(canvas, bmp, mask);
    canvas.PopClip();
    EXPECT_TRUE(OnlyInside(clip, 0)) << op.name;
    // An operation that drew nothing at all would pass the check above.
    EXPECT_GT(CountChanged(0), 0) << op.name;
  }
}

TEST_F(CanvasTest, FramesRunAlongTheInsideAndBlendCornersOnce) {
  canvas.DrawFrame({2, 2, 12, 12}, 2, 0x80FF0000);
  // Blending the half-transparent colour twice would raise the corner's alpha from 0x80 to about
  // 0xC0.
  EXPECT_EQ(canvas.PixelAt(2, 2), canvas.PixelAt(7, 2));  // corner not blended twice
  EXPECT_EQ(0x80u, canvas.PixelAt(3, 3) >> 24);
  EXPECT_EQ(0u, canvas.PixelAt(4, 4));
  EXPECT_EQ(0u, canvas.PixelAt(1, 1));
  EXPECT_EQ(0x80u, canvas.PixelAt(11, 11) >> 24);
  EXPECT_EQ(0u, canvas.PixelAt(12, 12));

  std::fill(pixels.begin(), pixels.end(), 0);
  canvas.DrawRoundFrame({0, 0, 20, 20}, 1, 10, 10, kRed);
  // The rounded frame leaves the tip of the corner empty, unlike the square one above.
  EXPECT_EQ(0u, canvas.PixelAt(0, 0));
  EXPECT_EQ(kRed, canvas.PixelAt(10, 0));
  EXPECT_EQ(kRed, canvas.PixelAt(19, 10));
  EXPECT_EQ(0u, canvas.PixelAt(10, 10));
}

TEST(BlendMask, CoverageScalesTheColour) {
  std::vector<uint32_t> px(4, 0);
  CCanvas c(px.data(), 4, 1, 4);
  const uint8_t cover[4] = {0, 64, 128, 255};
  // The colour is opaque white, so each pixel ends up with its coverage in all four channels: 64
  // gives 0x40404040.
  c.BlendMask(cover, 4, 1, 4, 0, 0, 0xFFFFFFFF);
  EXPECT_EQ(0u, px[0]);
  ExpectNear(0x40404040, px[1]);
  ExpectNear(0x80808080, px[2]);
  EXPECT_EQ(0xFFFFFFFFu, px[3]);
}

// `data` must hold w * h * comp bytes, with rows packed without padding. The encoder takes a C
// callback, so the lambda captures nothing and reaches `out` through the context pointer.
std::vector<uint8_t> EncodePng(int w, int h, int comp, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  stbi_write_png_to_func(
      [](void* ctx, void* bytes, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        v->insert(v->end(), static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
      },
      &out, w, h, comp, data.data(), w * comp);
  return out;
}

TEST(DecodePng, RgbaIsPremultipliedAndRgbIsOpaque) {
  Bitmap b;
  std::vector<uint8_t> rgba = EncodePng(2, 1, 4, {255, 0, 0, 128, 10, 20, 30, 0});
  ASSERT_TRUE(DecodePng(rgba.data(), rgba.size(), b));
  ASSERT_EQ(2, b.width);
  ASSERT_EQ(1, b.height);
  // Red becomes 255 * 128 / 255 = 0x80. In the second pixel alpha 0 wipes out the colour, so
  // nothing of 10, 20, 30 remains.
  EXPECT_EQ(0x80800000u, b.pixels[0]);
  EXPECT_EQ(0u, b.pixels[1]);

  // One pixel wide and two high, so the order of the rows is checked too; `b` still holds the
  // previous image, which the decode has to replace.
  std::vector<uint8_t> rgb = EncodePng(1, 2, 3, {1, 2, 3, 4, 5, 6});
  ASSERT_TRUE(DecodePng(rgb.data(), rgb.size(), b));
  EXPECT_EQ(0xFF010203u, b.pixels[0]);
  EXPECT_EQ(0xFF040506u, b.pixels[1]);
}

TEST(DecodePng, BadDataFailsAndLeavesTheBitmapAlone) {
  Bitmap b;
  // A marker: the width must still be 7 after all three failed decodes.
  b.width = 7;
  std::vector<uint8_t> png = EncodePng(1, 1, 4, {1, 2, 3, 4});
  // Half the file keeps the PNG signature, so this fails as a truncated image, whereas the text
  // below is no image from its first byte.
  png.resize(png.size() / 2);
  EXPECT_FALSE(DecodePng(png.data(), png.size(), b));
  const uint8_t junk[] = "not an image";
  EXPECT_FALSE(DecodePng(junk, sizeof junk, b));
  EXPECT_FALSE(DecodePng(nullptr, 0, b));
  EXPECT_EQ(7, b.width);
}

}  // namespace
}  // namespace DuiLib
