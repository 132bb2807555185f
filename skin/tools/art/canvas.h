// A tiny floating-point raster for drawing the skin's artwork.
//
// Shapes are signed distance functions (negative inside, in pixels); a pixel's coverage is
// taken from the distance at its centre, which gives exact edges on pixel boundaries and smooth
// anti-aliased edges everywhere else. The canvas stores premultiplied RGBA so that source-over
// compositing and the final conversion to straight-alpha PNG pixels are exact.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace quor::art {

struct Vec2 {
  float x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
float dot(Vec2 a, Vec2 b);
float length(Vec2 a);

// Straight (not premultiplied) colour, channels 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 0;
};
Color rgb(uint32_t hex, float alpha = 1.0f);  // 0xRRGGBB
Color mix(Color from, Color to, float t);
Color withAlpha(Color c, float alpha);

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct Shape {
  std::function<float(Vec2)> distance;
  Box bounds;  // no pixel outside it is touched
};

using Paint = std::function<Color(Vec2)>;
Paint solid(Color c);
struct Stop {
  float at;
  Color color;
};
// Colour along the line from `from` to `to`, clamped at both ends.
Paint linear(Vec2 from, Vec2 to, std::vector<Stop> stops);
Paint radial(Vec2 centre, float radius, std::vector<Stop> stops);

// Shape constructors. Coordinates are in pixels; (0,0) is the top-left corner of the image,
// so a rectangle from 1 to 15 covers pixels 1..14 exactly.
Shape rect(float x0, float y0, float x1, float y1);
Shape roundRect(float x0, float y0, float x1, float y1, float radius);
Shape circle(Vec2 centre, float radius);
Shape segment(Vec2 a, Vec2 b, float width);              // round caps
Shape polyline(std::vector<Vec2> points, float width);   // round caps and joins
Shape arc(Vec2 centre, float radius, float fromRad, float toRad, float width);
Shape polygon(std::vector<Vec2> points);                 // any simple polygon
Shape ring(const Shape& s, float width);                 // band of `width` centred on the edge
Shape inset(const Shape& s, float amount);               // grow (<0) or shrink (>0)
Shape unite(const Shape& a, const Shape& b);
Shape intersect(const Shape& a, const Shape& b);
Shape subtract(const Shape& a, const Shape& b);

// Shapes, paints and masks are given in design units; the canvas holds `scale` pixels per unit,
// so one drawing renders the 1x image and, at scale 2, its 2x copy from the same geometry.
class Canvas {
 public:
  Canvas(int width, int height, int scale = 1);

  int width() const { return width_; }    // in pixels
  int height() const { return height_; }
  int scale() const { return scale_; }

  void fill(const Shape& shape, const Paint& paint);
  void fill(const Shape& shape, Color color) { fill(shape, solid(color)); }
  // Soft light around a shape: full strength on it, fading with a Gaussian-like falloff.
  void glow(const Shape& shape, Color color, float radius);
  // Composites a coverage mask (0..255, row-major) with its top-left corner at pixel (x, y).
  void blendMask(const std::vector<uint8_t>& mask, int maskWidth, int maskHeight, int x, int y,
                 const Paint& paint);

  // Straight-alpha RGBA8. Fully transparent pixels take the colour of their visible
  // neighbours so that a bilinear stretch does not pull dark fringes into the edges.
  std::vector<uint8_t> toRgba8() const;

 private:
  void blend(int x, int y, Color c, float coverage);

  // The design point at the centre of pixel (x, y).
  Vec2 centreOf(int x, int y) const;

  int width_, height_, scale_;
  std::vector<float> premul_;  // r, g, b, a per pixel
};

}  // namespace quor::art
