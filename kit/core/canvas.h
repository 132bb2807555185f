// The one drawing surface of the kit: a 32-bit premultiplied pixel buffer with a clip stack.
// Natively the buffer is plain memory; on Windows it is the bits of a DIB section that the host
// blits or hands to UpdateLayeredWindow. Every operation respects the current clip.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/core/bitmap.h"
#include "kit/core/image_desc.h"
#include "kit/core/ui_types.h"

namespace DuiLib {

class CCanvas {
 public:
  // Does not own the pixels; rows are `stridePixels` apart, top-down.
  CCanvas(uint32_t* pixels, int width, int height, int stridePixels);

  int Width() const { return width_; }
  int Height() const { return height_; }
  uint32_t PixelAt(int x, int y) const;  // premultiplied; 0 outside the buffer

  void PushClip(const UiRect& r);                                  // intersected with the current clip
  void PushRoundClip(const UiRect& r, int ellipseW, int ellipseH);  // anti-aliased rounded edge
  void PopClip();                                                   // the base clip is never popped
  UiRect ClipBox() const { return clips_.back().box; }

  void FillRect(const UiRect& r, uint32_t argb);  // straight colour, blended by its alpha
  void DrawBitmap(const Bitmap& bmp, const UiRect& src, const UiRect& dst, uint8_t fade = 255);
  void DrawFrame(const UiRect& r, int width, uint32_t argb);  // outline along r's inside
  void DrawRoundFrame(const UiRect& r, int width, int ellipseW, int ellipseH, uint32_t argb);
  // Paints `argb` through an 8-bit coverage mask (text glyphs) whose top-left lands at x,y.
  void BlendMask(const uint8_t* coverage, int w, int h, int stride, int x, int y, uint32_t argb);

 private:
  // The anti-aliased edge of one rounded clip, over the box it was pushed with. Only the corner
  // squares are partly covered: a pixel whose column or row lies between the arcs is fully
  // inside, so coverage is kept for the corner squares alone.
  struct RoundEdge {
    UiRect box;
    // Per column and per row of box: its index among those that cross an arc, or -1.
    std::vector<int> colSlot, rowSlot;
    int gridWidth = 0;           // columns that cross an arc
    std::vector<uint8_t> grid;   // coverage where such a column meets such a row
    int wholeLeft = 0, wholeRight = 0;  // the columns between the arcs, fully inside on every row
    unsigned At(int x, int y) const;
  };
  // A clip is a box inside the rounded edges rounds_[0, rounds) (the enclosing clips' ones too).
  struct Clip {
    UiRect box;
    size_t rounds = 0;
  };

  uint32_t* Row(int y) { return pixels_ + static_cast<ptrdiff_t>(y) * stride_; }
  // Coverage 0..255 of the current clip at a pixel inside ClipBox().
  unsigned ClipCoverage(int x, int y) const;
  // The columns [left, right) of row y, cut to those the current clip covers whole: there a
  // pixel is set or blended without its coverage.
  void WholeSpan(int y, int& left, int& right) const;
  // Blends a premultiplied colour scaled by coverage/255 over one pixel.
  void Blend(int x, int y, uint32_t premul, unsigned coverage);
  // DrawBitmap of a source part as large as its destination.
  void DrawUnscaled(const Bitmap& bmp, const UiRect& src, const UiRect& dst, const UiRect& area, uint8_t fade);
  // Fills by a coverage function over r (with the clip applied on top).
  template <typename CoverageFn>
  void FillCoverage(const UiRect& r, uint32_t argb, CoverageFn coverageAt);

  uint32_t* pixels_;
  int width_, height_, stride_;
  std::vector<Clip> clips_;
  std::vector<RoundEdge> rounds_;
};

// Coverage 0..255 of pixel (x,y) by the rounded rectangle r with the given ellipse size
// (4x4 supersampling on the corner arcs).
unsigned RoundRectCoverage(const UiRect& r, int ellipseW, int ellipseH, int x, int y);

// Draws one image item into the control rectangle: dest relative to the control and cut back to
// it, source cut back to the image (all 0 = whole image), nine-part corner scaling, xtiled/ytiled
// repetition of the centre, `hole` and `fade`. Nothing is drawn outside the control or the clip.
void DrawImageItem(CCanvas& canvas, const Bitmap& bmp, const ImageDrawItem& item, const UiRect& control);
// Where DrawImageItem puts the item: its dest in the control, cut back to the control's right and
// bottom, or the whole control.
UiRect ImageItemDest(const ImageDrawItem& item, const UiRect& control);

}  // namespace DuiLib
