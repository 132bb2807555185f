/*
 * Builds artwork from signed distance functions and composites it into a float raster. The shape
 * constructors return a distance closure plus a box limiting which pixels are visited, and the
 * combining functions wrap copies of their operands' closures. Canvas::fill, glow and blendMask
 * turn distances or mask bytes into coverage, take a colour, and hand both to blend, which writes
 * premultiplied source-over pixels. Each drawing goes over what is already there, so call order
 * decides what shows on top. toRgba8 converts a copy and leaves the raster unchanged.
 */
#include "art/canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quor::art {
namespace {

constexpr float kPi = 3.14159265358979f;

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

Vec2 absolute(Vec2 v) { return {std::fabs(v.x), std::fabs(v.y)}; }

Box grow(Box b, float by) { return {b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by}; }

Box boundsOf(const std::vector<Vec2>& points) {
  // The box grows from the first point, so the list must not be empty.
  Box b{points[0].x, points[0].y, points[0].x, points[0].y};
  for (Vec2 p : points) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 pa = p - a, ba = b - a;
  float len2 = dot(ba, ba);
  // h is the position of the nearest point along a-b, held to 0..1 so that points past an end
  // measure to that end, which is what makes caps round. For a (0,0), b (10,0), p (13,4), h is 1.3
  // cut to 1 and the distance is 5. A zero-length segment takes h = 0 and measures to a.
  float h = len2 > 0 ? clamp01(dot(pa, ba) / len2) : 0.0f;
  return length(pa - ba * h);
}

// Needs at least one stop, sorted by position. Earlier iterations have ruled out t at or below the
// previous stop, so two stops at one position give a hard edge rather than a blend.
Color sampleStops(const std::vector<Stop>& stops, float t) {
  if (t <= stops.front().at) return stops.front().color;
  for (size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].at) {
      float span = stops[i].at - stops[i - 1].at;
      return mix(stops[i - 1].color, stops[i].color, span > 0 ? (t - stops[i - 1].at) / span : 1);
    }
  }
  return stops.back().color;
}

// Clamping comes first so the cast cannot wrap; 0.5 becomes 127.5 and rounds to 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }

}  // namespace

float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float length(Vec2 a) { return std::sqrt(dot(a, a)); }

Color rgb(uint32_t hex, float alpha) {
  return {((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f, (hex & 0xFF) / 255.0f,
          alpha};
}

Color mix(Color from, Color to, float t) {
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
          from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

Color withAlpha(Color c, float alpha) { return {c.r, c.g, c.b, alpha}; }

Paint solid(Color c) {
  return [c](Vec2) { return c; };
}

Paint linear(Vec2 from, Vec2 to, std::vector<Stop> stops) {
  Vec2 axis = to - from;
  float len2 = dot(axis, axis);
  // Projecting onto the axis and dividing by its squared length gives 0 at `from` and 1 at `to`:
  // from (0,0) to (200,0), the point (50,7) gives 50 * 200 / 40000 = 0.25. The stops are captured
  // by value, so the paint may outlive this call.
  return [=](Vec2 p) { return sampleStops(stops, dot(p - from, axis) / len2); };
}

Paint radial(Vec2 centre, float radius, std::vector<Stop> stops) {
  return [=](Vec2 p) { return sampleStops(stops, length(p - centre) / radius); };
}

Shape rect(float x0, float y0, float x1, float y1) {
  Vec2 c{(x0 + x1) / 2, (y0 + y1) / 2}, half{(x1 - x0) / 2, (y1 - y0) / 2};
  return {[=](Vec2 p) {
            // Folding p into one quadrant leaves q as the signed distance past each pair of sides.
            // Outside, the positive parts give the distance to the side or corner; inside, the
            // larger negative part is the nearest side. For a 10 x 4 rectangle at the origin,
            // (5,1) gives q = (-5,-1) and a distance of -1.
            Vec2 q = absolute(p - c) - half;
            Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
            return length(outside) + std::min(std::max(q.x, q.y), 0.0f);
          },
          {x0, y0, x1, y1}};
}

Shape roundRect(float x0, float y0, float x1, float y1, float radius) {
  Vec2 c{(x0 + x1) / 2, (y0 + y1) / 2};
  // The same formula as rect on a box smaller by the radius, whose edge is then pushed out by the
  // radius to round the corners. The radius should not exceed half the shorter side, or `inner`
  // turns negative.
  Vec2 inner{(x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius};
  return {[=](Vec2 p) {
            Vec2 q = absolute(p - c) - inner;
            Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
            return length(outside) + std::min(std::max(q.x, q.y), 0.0f) - radius;
          },
          {x0, y0, x1, y1}};
}

Shape circle(Vec2 centre, float radius) {
  return {[=](Vec2 p) { return length(p - centre) - radius; },
          {centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius}};
}

Shape segment(Vec2 a, Vec2 b, float width) { return polyline({a, b}, width); }

Shape polyline(std::vector<Vec2> points, float width) {
  // The box must be taken before the points are moved into the closure below.
  Box bounds = grow(boundsOf(points), width / 2);
  return {[points = std::move(points), width](Vec2 p) {
            // Starting from the first point makes a one-point list draw as a round dot.
            float d = length(p - points[0]);
            for (size_t i = 1; i < points.size(); ++i)
              d = std::min(d, segmentDistance(p, points[i - 1], points[i]));
            return d - width / 2;
          },
          bounds};
}

Shape arc(Vec2 centre, float radius, float fromRad, float toRad, float width) {
  Vec2 a = centre + Vec2{std::cos(fromRad), std::sin(fromRad)} * radius;
  Vec2 b = centre + Vec2{std::cos(toRad), std::sin(toRad)} * radius;
  float span = toRad - fromRad;
  // The box holds the full circle whatever the angles; this costs extra pixel visits but cuts
  // nothing off.
  Box bounds = grow({centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius},
                    width / 2);
  return {[=](Vec2 p) {
            Vec2 v = p - centre;
            float angle = std::atan2(v.y, v.x) - fromRad;
            // Wraps the angle into one turn counted from fromRad, so an arc may cross the jump in
            // atan2 at pi. With fromRad = 3 and a direction of -3, the difference -6 becomes about
            // 0.28. toRad must not be less than fromRad.
            angle -= 2 * kPi * std::floor(angle / (2 * kPi));
            // Within the span the nearest point is on the curve; elsewhere it is one of the two
            // ends, which gives round caps.
            float d = angle <= span ? std::fabs(length(v) - radius)
                                    : std::min(length(p - a), length(p - b));
            return d - width / 2;
          },
          bounds};
}

Shape polygon(std::vector<Vec2> points) {
  Box bounds = boundsOf(points);
  return {[points = std::move(points)](Vec2 p) {
            float d2 = dot(p - points[0], p - points[0]);
            // Starts as outside; each edge crossed by a horizontal ray from p flips the sign, so
            // an odd number of crossings means inside.
            float sign = 1;
            for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
              Vec2 e = points[j] - points[i], w = p - points[i];
              Vec2 nearest = w - e * clamp01(dot(w, e) / dot(e, e));
              d2 = std::min(d2, dot(nearest, nearest));
              // One end of the comparison is inclusive and the other strict, so a vertex exactly
              // level with p is not counted for both edges that meet there.
              bool above = p.y >= points[i].y, below = p.y < points[j].y;
              bool left = e.x * w.y > e.y * w.x;
              if ((above && below && left) || (!above && !below && !left)) sign = -sign;
            }
            return sign * std::sqrt(d2);
          },
          bounds};
}

Shape ring(const Shape& s, float width) {
  // The absolute value makes the old edge the middle of the band: width 2 covers distances from -1
  // to 1.
  return {[d = s.distance, width](Vec2 p) { return std::fabs(d(p)) - width / 2; },
          grow(s.bounds, width / 2)};
}

Shape inset(const Shape& s, float amount) {
  return {[d = s.distance, amount](Vec2 p) { return d(p) + amount; }, grow(s.bounds, -amount)};
}

Shape unite(const Shape& a, const Shape& b) {
  return {[da = a.distance, db = b.distance](Vec2 p) { return std::min(da(p), db(p)); },
          {std::min(a.bounds.x0, b.bounds.x0), std::min(a.bounds.y0, b.bounds.y0),
           std::max(a.bounds.x1, b.bounds.x1), std::max(a.bounds.y1, b.bounds.y1)}};
}

Shape intersect(const Shape& a, const Shape& b) {
  // The maximum is negative only where both shapes are. Away from the edge it can understate the
  // true distance, for instance beyond a corner, which matters to glow. Shapes that lie apart may
  // give an inverted box, but the distance is then positive everywhere.
  return {[da = a.distance, db = b.distance](Vec2 p) { return std::max(da(p), db(p)); },
          {std::max(a.bounds.x0, b.bounds.x0), std::max(a.bounds.y0, b.bounds.y0),
           std::min(a.bounds.x1, b.bounds.x1), std::min(a.bounds.y1, b.bounds.y1)}};
}

Shape subtract(const Shape& a, const Shape& b) {
  // Negating b's distance swaps its inside and outside. The result cannot reach beyond a, so a's
  // box is enough.
  return {[da = a.distance, db = b.distance](Vec2 p) { return std::max(da(p), -db(p)); },
          a.bounds};
}

Canvas::Canvas(int width, int height, int scale)
    : width_(width * scale),
      height_(height * scale),
      scale_(scale),
      premul_(static_cast<size_t>(width_) * height_ * 4, 0.0f) {}

Vec2 Canvas::centreOf(int x, int y) const {
  const float s = static_cast<float>(scale_);
  // At scale 2, pixels 0 and 1 have their centres at 0.25 and 0.75 units.
  return {(x + 0.5f) / s, (y + 0.5f) / s};
}

// Does no range check: callers must clip x and y to the canvas first.
void Canvas::blend(int x, int y, Color c, float coverage) {
  float a = c.a * coverage;
  if (a <= 0) return;
  float* px = &premul_[(static_cast<size_t>(y) * width_ + x) * 4];
  float keep = 1 - a;
  px[0] = c.r * a + px[0] * keep;
  px[1] = c.g * a + px[1] * keep;
  px[2] = c.b * a + px[2] * keep;
  px[3] = a + px[3] * keep;
}

void Canvas::fill(const Shape& shape, const Paint& paint) {
  // One pixel of margin: a pixel whose centre lies half a pixel outside still gets coverage 0.
  const float s = static_cast<float>(scale_);
  // Clipping to the canvas here is what lets blend index without a check.
  int x0 = std::max(0, static_cast<int>(std::floor(shape.bounds.x0 * s)) - 1);
  int y0 = std::max(0, static_cast<int>(std::floor(shape.bounds.y0 * s)) - 1);
  int x1 = std::min(width_, static_cast<int>(std::ceil(shape.bounds.x1 * s)) + 1);
  int y1 = std::min(height_, static_cast<int>(std::ceil(shape.bounds.y1 * s)) + 1);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      // At scale 2, a centre 0.1 units outside the edge is 0.2 pixels away and gets coverage 0.3;
      // a centre exactly on the edge gets 0.5.
      Vec2 centre = centreOf(x, y);
      // Distances are in design units: a pixel is 1/scale of one.
      float coverage = clamp01(0.5f - shape.distance(centre) * s);
      if (coverage > 0) blend(x, y, paint(centre), coverage);
    }
  }
}

void Canvas::glow(const Shape& shape, Color color, float radius) {
  Box b = grow(shape.bounds, radius);
  const float s = static_cast<float>(scale_);
  int x0 = std::max(0, static_cast<int>(std::floor(b.x0 * s)));
  int y0 = std::max(0, static_cast<int>(std::floor(b.y0 * s)));
  int x1 = std::min(width_, static_cast<int>(std::ceil(b.x1 * s)));
  int y1 = std::min(height_, static_cast<int>(std::ceil(b.y1 * s)));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      // Points inside the shape count as distance 0 and get the full colour, so a glow drawn after
      // its shape covers it. Strength falls with the cube of the remaining distance: halfway out
      // it is 0.125. The radius is in design units and must be positive.
      float t = std::max(0.0f, shape.distance(centreOf(x, y))) / radius;
      if (t < 1) blend(x, y, color, (1 - t) * (1 - t) * (1 - t));
    }
  }
}

void Canvas::blendMask(const std::vector<uint8_t>& mask, int maskWidth, int maskHeight, int x,
                       int y, const Paint& paint) {
  for (int my = 0; my < maskHeight; ++my) {
    for (int mx = 0; mx < maskWidth; ++mx) {
      int px = x + mx, py = y + my;
      uint8_t m = mask[static_cast<size_t>(my) * maskWidth + mx];
      // The mask may hang over any side of the canvas; pixels outside are dropped one by one.
      if (m == 0 || px < 0 || py < 0 || px >= width_ || py >= height_) continue;
      // The mask is placed in pixels, but the paint still expects design units, hence centreOf.
      blend(px, py, paint(centreOf(px, py)), m / 255.0f);
    }
  }
}

std::vector<uint8_t> Canvas::toRgba8() const {
  std::vector<uint8_t> out(premul_.size());
  for (size_t i = 0; i < premul_.size(); i += 4) {
    uint8_t alpha = toByte(premul_[i + 3]);
    out[i + 3] = alpha;
    // Alpha that rounds to 0 counts as transparent, which also keeps the division below away from
    // zero.
    if (alpha == 0) continue;
    for (int c = 0; c < 3; ++c) out[i + c] = toByte(premul_[i + c] / premul_[i + 3]);
  }
  // Bleed the visible colours one pixel outwards into the transparent ground.
  std::vector<uint8_t> bled = out;
  // Reads `out` and writes `bled`, so colour spreads exactly one pixel and does not depend on scan
  // order. Only colour is written; alpha stays 0.
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
      if (out[i + 3] != 0) continue;
      int sum[3] = {0, 0, 0}, count = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
          size_t n = (static_cast<size_t>(ny) * width_ + nx) * 4;
          if (out[n + 3] == 0) continue;
          for (int c = 0; c < 3; ++c) sum[c] += out[n + c];
          ++count;
        }
      }
      if (count == 0) continue;
      // Adding half the count rounds to nearest: a sum of 5 over 2 neighbours gives 3, not 2.
      for (int c = 0; c < 3; ++c) bled[i + c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
    }
  }
  return bled;
}

}  // namespace quor::art
