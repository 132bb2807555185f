// The brand column: its isometric background picture, the product logo and the publisher mark.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "art/drawings.h"

namespace quor::art {
namespace {

constexpr float kPi = 3.14159265358979f;

const Color kDeep = rgb(0x0A2463);      // the night blue at the top of the picture
const Color kCyan = rgb(0x6FE4FF);      // links, nodes and status lights
const Color kLedGreen = rgb(0x6CFFC4);

// ---- The background scene --------------------------------------------------------------
//
// The picture is designed on a 132 x 300 grid and drawn at 1x, 2x and 3x. The installer
// stretches the 2x copy over the 200 x 420 brand column, which overlays the logo at rows
// 21..73 of the grid, the product name at 73..91 and the publisher mark at 266..283: those
// bands stay plain gradient so that the overlays read well.

struct Iso {
  float scale;  // image pixels per grid unit
  Vec2 origin;  // grid position of the iso point (0, 0, 0)
  float unit;   // grid units per iso unit

  Vec2 at(float x, float y, float z) const {
    const float cos30 = 0.8660254f;
    Vec2 grid{origin.x + (x - y) * cos30 * unit, origin.y + ((x + y) * 0.5f - z) * unit};
    return grid * scale;
  }
};

struct IsoBox {
  float x0, y0, z0, x1, y1, z1;
};

struct Faces {
  Color top, left, right;
};

// Small deterministic generator for the scattered particles.
class Lcg {
 public:
  explicit Lcg(uint32_t seed) : state_(seed) {}
  float next() {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) / 16777216.0f;
  }

 private:
  uint32_t state_;
};

// A point on a face of constant y (the lit left face) or of constant x (the shaded right face).
Vec2 onLeftFace(const Iso& iso, const IsoBox& b, float x, float z) { return iso.at(x, b.y1, z); }
Vec2 onRightFace(const Iso& iso, const IsoBox& b, float y, float z) { return iso.at(b.x1, y, z); }

Shape leftFacePanel(const Iso& iso, const IsoBox& b, float xa, float xb, float za, float zb) {
  return polygon({onLeftFace(iso, b, xa, za), onLeftFace(iso, b, xb, za),
                  onLeftFace(iso, b, xb, zb), onLeftFace(iso, b, xa, zb)});
}

// Draws a box: its silhouette first in the darkest colour, so that the shared edges of the
// faces blend into a dark seam instead of letting the background show through; then the faces
// and a thin rim of light along the top's front edges.
void drawBox(Canvas& c, const Iso& iso, const IsoBox& b, const Faces& f) {
  c.fill(polygon({iso.at(b.x0, b.y0, b.z1), iso.at(b.x1, b.y0, b.z1), iso.at(b.x1, b.y0, b.z0),
                  iso.at(b.x1, b.y1, b.z0), iso.at(b.x0, b.y1, b.z0), iso.at(b.x0, b.y1, b.z1)}),
         f.right);
  c.fill(polygon({iso.at(b.x1, b.y0, b.z1), iso.at(b.x1, b.y1, b.z1), iso.at(b.x1, b.y1, b.z0),
                  iso.at(b.x1, b.y0, b.z0)}),
         linear(iso.at(b.x1, b.y0, b.z1), iso.at(b.x1, b.y0, b.z0),
                {{0, f.right}, {1, mix(f.right, kDeep, 0.35f)}}));
  c.fill(polygon({iso.at(b.x0, b.y1, b.z1), iso.at(b.x1, b.y1, b.z1), iso.at(b.x1, b.y1, b.z0),
                  iso.at(b.x0, b.y1, b.z0)}),
         linear(iso.at(b.x0, b.y1, b.z1), iso.at(b.x0, b.y1, b.z0),
                {{0, f.left}, {1, mix(f.left, kDeep, 0.3f)}}));
  c.fill(polygon({iso.at(b.x0, b.y0, b.z1), iso.at(b.x1, b.y0, b.z1), iso.at(b.x1, b.y1, b.z1),
                  iso.at(b.x0, b.y1, b.z1)}),
         f.top);
  float rim = 0.45f * iso.scale;
  c.fill(polyline({iso.at(b.x0, b.y1, b.z1), iso.at(b.x1, b.y1, b.z1), iso.at(b.x1, b.y0, b.z1)},
                  rim),
         rgb(0xE4F2FF, 0.85f));
}

// A glowing point: wide soft light, then a bright core.
void node(Canvas& c, Vec2 at, float s, float size = 1) {
  c.glow(circle(at, 0.6f * s * size), withAlpha(kCyan, 0.55f), 4.5f * s * size);
  c.fill(circle(at, 1.1f * s * size), rgb(0xE8FBFF));
}

// A line of light: a soft halo around a thin bright core.
void lightLine(Canvas& c, std::vector<Vec2> points, float s, float strength = 1) {
  Shape core = polyline(points, 0.7f * s);
  c.glow(core, withAlpha(kCyan, 0.32f * strength), 3.2f * s);
  c.fill(core, withAlpha(rgb(0xA8F0FF), 0.95f * strength));
}

void background(Canvas& c, float s) {
  const float w = 132 * s, h = 300 * s;
  c.fill(rect(0, 0, w, h), linear({0, 0}, {0, h},
                                  {{0, kDeep},
                                   {0.35f, rgb(0x0D3384)},
                                   {0.7f, rgb(0x1249AE)},
                                   {1, rgb(0x1553BE)}}));
  // Light gathered behind the machines.
  c.fill(rect(0, 0, w, h), radial(Vec2{66, 190} * s, 96 * s,
                                  {{0, rgb(0x3D8BFF, 0.42f)},
                                   {0.55f, rgb(0x2F74F0, 0.14f)},
                                   {1, rgb(0x2F74F0, 0)}}));
}

// A faint isometric grid over the floor, fading out before the calm bands above and below.
void floorGrid(Canvas& c, const Iso& iso, float s) {
  Paint fade = [s](Vec2 p) {
    float y = p.y / s;
    float up = std::min(1.0f, std::max(0.0f, (y - 110) / 60));
    float down = std::min(1.0f, std::max(0.0f, (262 - y) / 36));
    return rgb(0xBFDCFF, 0.10f * up * down);
  };
  for (int i = -14; i <= 20; ++i) {
    c.fill(segment(iso.at(static_cast<float>(i), -14, 0), iso.at(static_cast<float>(i), 20, 0),
                   0.5f * s),
           fade);
    c.fill(segment(iso.at(-14, static_cast<float>(i), 0), iso.at(20, static_cast<float>(i), 0),
                   0.5f * s),
           fade);
  }
}

void particles(Canvas& c, float s) {
  Lcg random(20240611u);
  for (int i = 0; i < 38; ++i) {
    Vec2 at{4 + 124 * random.next(), 100 + 160 * random.next()};
    float r = 0.35f + 0.6f * random.next();
    float a = 0.18f + 0.4f * random.next();
    c.fill(circle(at * s, r * s), rgb(0xCFE6FF, a));
  }
}

void platform(Canvas& c, const Iso& iso, float s) {
  const float n = 6, depth = 0.45f;
  Vec2 back = iso.at(0, 0, 0), right = iso.at(n, 0, 0), front = iso.at(n, n, 0),
       left = iso.at(0, n, 0);
  Vec2 down = iso.at(0, 0, -depth) - iso.at(0, 0, 0);
  c.glow(polygon({back, right, front, left}), rgb(0x4B9BFF, 0.25f), 14 * s);
  c.fill(polygon({left, front, front + down, left + down}), rgb(0x1C56BE));
  c.fill(polygon({front, right, right + down, front + down}), rgb(0x143F97));
  c.fill(polygon({back, right, front, left}),
         linear(back, front, {{0, rgb(0x2A6EE0, 0.75f)}, {1, rgb(0x3F86F2, 0.85f)}}));
  for (int i = 1; i < n; ++i) {
    float f = static_cast<float>(i);
    c.fill(segment(iso.at(f, 0, 0), iso.at(f, n, 0), 0.45f * s), rgb(0xCBE4FF, 0.16f));
    c.fill(segment(iso.at(0, f, 0), iso.at(n, f, 0), 0.45f * s), rgb(0xCBE4FF, 0.16f));
  }
  Shape rim = polyline({left, front, right}, 0.6f * s);
  c.glow(rim, withAlpha(kCyan, 0.35f), 3 * s);
  c.fill(rim, rgb(0xB9EEFF, 0.9f));
  c.fill(polyline({left, back, right}, 0.45f * s), rgb(0xB9EEFF, 0.35f));
}

// Traces on the floor between the machines, with glowing junctions.
void floorLinks(Canvas& c, const Iso& iso, float s) {
  const float z = 0.02f;
  lightLine(c, {iso.at(1.5f, 2.5f, z), iso.at(1.5f, 3.2f, z), iso.at(3.4f, 3.2f, z),
                iso.at(3.4f, 3.6f, z)},
            s);
  lightLine(c, {iso.at(4.0f, 2.1f, z), iso.at(4.0f, 3.6f, z)}, s);
  lightLine(c, {iso.at(1.6f, 4.45f, z), iso.at(2.6f, 4.45f, z)}, s);
  lightLine(c, {iso.at(0.4f, 3.2f, z), iso.at(1.5f, 3.2f, z)}, s, 0.7f);
  lightLine(c, {iso.at(4.0f, 2.8f, z), iso.at(5.6f, 2.8f, z)}, s, 0.7f);
  node(c, iso.at(1.5f, 3.2f, z), s);
  node(c, iso.at(3.4f, 3.2f, z), s, 0.8f);
  node(c, iso.at(4.0f, 2.8f, z), s, 0.8f);
  node(c, iso.at(0.4f, 3.2f, z), s, 0.7f);
  node(c, iso.at(5.6f, 2.8f, z), s, 0.7f);
}

const Faces kServerFaces{rgb(0xA6D1FF), rgb(0x4A92F4), rgb(0x2561CF)};

// A rack server: a tall box with one slot per unit on its lit face, each with two status
// lights, and vents on its shaded face.
void rackServer(Canvas& c, const Iso& iso, const IsoBox& b, float s) {
  drawBox(c, iso, b, kServerFaces);
  int units = static_cast<int>(b.z1 - b.z0);
  for (int u = 0; u < units; ++u) {
    float z = b.z0 + u + 0.5f;
    c.fill(leftFacePanel(iso, b, b.x0 + 0.18f, b.x1 - 0.18f, z - 0.3f, z + 0.3f),
           rgb(0x1F5BC8, 0.55f));
    c.fill(leftFacePanel(iso, b, b.x0 + 0.18f, b.x1 - 0.18f, z + 0.26f, z + 0.3f),
           rgb(0xBFE0FF, 0.35f));
    for (int k = 0; k < 3; ++k) {
      float x0 = b.x0 + 0.75f + k * 0.22f;
      c.fill(leftFacePanel(iso, b, x0, x0 + 0.12f, z - 0.16f, z + 0.16f), rgb(0x174AA6, 0.7f));
    }
    Vec2 led = onLeftFace(iso, b, b.x0 + 0.34f, z);
    c.glow(circle(led, 0.3f * s), withAlpha(kCyan, 0.6f), 2.2f * s);
    c.fill(circle(led, 0.75f * s), rgb(0xD8FBFF));
    Vec2 led2 = onLeftFace(iso, b, b.x0 + 0.56f, z);
    c.fill(circle(led2, 0.6f * s), (u % 2 == 0) ? kLedGreen : rgb(0x8FD3FF));
    for (int k = 0; k < 3; ++k) {
      float y = b.y0 + 0.3f + k * ((b.y1 - b.y0 - 0.6f) / 2);
      c.fill(segment(onRightFace(iso, b, y, z - 0.22f), onRightFace(iso, b, y, z + 0.22f),
                     0.45f * s),
             rgb(0x123C8F, 0.6f));
    }
  }
}

// The client workstation: a low box whose lit face is a glowing screen.
void workstation(Canvas& c, const Iso& iso, const IsoBox& b, float s) {
  drawBox(c, iso, b, kServerFaces);
  Shape screen = leftFacePanel(iso, b, b.x0 + 0.18f, b.x1 - 0.18f, b.z0 + 0.22f, b.z1 - 0.18f);
  c.glow(screen, rgb(0x8CEBFF, 0.25f), 3 * s);
  c.fill(screen, linear(onLeftFace(iso, b, b.x0, b.z1), onLeftFace(iso, b, b.x1, b.z0),
                        {{0, rgb(0xD9FAFF)}, {1, rgb(0x74D3FF)}}));
  for (int k = 0; k < 3; ++k) {
    float z = b.z1 - 0.42f - k * 0.22f;
    float x1 = b.x0 + 0.45f + (k == 1 ? 0.55f : 0.8f);
    c.fill(segment(onLeftFace(iso, b, b.x0 + 0.4f, z), onLeftFace(iso, b, x1, z), 0.5f * s),
           rgb(0x2A78D8, 0.7f));
  }
}

// The router: a flat box with status lights and two antennas with glowing tips; the back
// antenna stands behind the box, the front one before it.
void antenna(Canvas& c, const Iso& iso, const IsoBox& b, float y, float s) {
  Vec2 tip = iso.at(b.x0 + 0.2f, y, b.z1 + 1.1f);
  c.fill(segment(iso.at(b.x0 + 0.2f, y, b.z1), tip, 0.6f * s), rgb(0xB4D8FF));
  node(c, tip, s, 0.6f);
}

void router(Canvas& c, const Iso& iso, const IsoBox& b, float s) {
  antenna(c, iso, b, b.y0 + 0.25f, s);
  drawBox(c, iso, b, kServerFaces);
  antenna(c, iso, b, b.y1 - 0.25f, s);
  for (int k = 0; k < 4; ++k) {
    Vec2 led = onLeftFace(iso, b, b.x0 + 0.25f + k * 0.2f, (b.z0 + b.z1) / 2);
    c.fill(circle(led, 0.5f * s), k == 3 ? kLedGreen : rgb(0xD8FBFF));
  }
}

// The remote connection: a dashed arc of light from the workstation up to a server.
void tunnel(Canvas& c, Vec2 from, Vec2 to, Vec2 bend, float s) {
  const int steps = 40;
  std::vector<Vec2> curve;
  for (int i = 0; i <= steps; ++i) {
    float t = static_cast<float>(i) / steps, u = 1 - t;
    curve.push_back(from * (u * u) + bend * (2 * u * t) + to * (t * t));
  }
  c.glow(polyline(curve, 0.5f * s), withAlpha(kCyan, 0.18f), 3 * s);
  for (int i = 0; i + 2 <= steps; i += 3)
    c.fill(polyline({curve[i], curve[i + 1], curve[i + 2]}, 0.7f * s), rgb(0xC6F4FF, 0.95f));
  node(c, from, s, 0.75f);
  node(c, to, s, 0.75f);
}

// Appends a circular arc of the given radius from the last point of `points` to `to`, the
// shorter way round, turning anticlockwise on screen (or clockwise with `clockwise`).
void appendArc(std::vector<Vec2>& points, Vec2 to, float radius, bool clockwise) {
  Vec2 from = points.back();
  Vec2 half = (from - to) * 0.5f;
  float h2 = dot(half, half);
  float offset = std::sqrt(std::max(0.0f, radius * radius / h2 - 1)) * (clockwise ? 1.0f : -1.0f);
  Vec2 centre = (from + to) * 0.5f + Vec2{half.y, -half.x} * offset;
  float a0 = std::atan2(from.y - centre.y, from.x - centre.x);
  float a1 = std::atan2(to.y - centre.y, to.x - centre.x);
  float sweep = a1 - a0;
  if (clockwise && sweep < 0) sweep += 2 * kPi;
  if (!clockwise && sweep > 0) sweep -= 2 * kPi;
  const int steps = 24;
  for (int i = 1; i <= steps; ++i) {
    float a = a0 + sweep * i / steps;
    points.push_back(centre + Vec2{std::cos(a), std::sin(a)} * radius);
  }
}

}  // namespace

void drawBrandBackground(Canvas& c, float s) {
  background(c, s);
  Iso iso{s, {66, 166}, 11};
  floorGrid(c, iso, s);
  particles(c, s);
  platform(c, iso, s);
  floorLinks(c, iso, s);
  const IsoBox rackA{0.7f, 0.9f, 0, 2.3f, 2.5f, 5};
  const IsoBox rackB{3.2f, 0.7f, 0, 4.8f, 2.1f, 3};
  const IsoBox routerBox{0.6f, 3.9f, 0, 1.6f, 4.9f, 0.55f};
  const IsoBox station{2.6f, 3.6f, 0, 4.2f, 5.0f, 1.3f};
  rackServer(c, iso, rackA, s);
  rackServer(c, iso, rackB, s);
  router(c, iso, routerBox, s);
  workstation(c, iso, station, s);
  Vec2 stationTop = iso.at(3.4f, 4.3f, 1.3f);
  tunnel(c, stationTop, iso.at(1.5f, 1.7f, 5), iso.at(-0.2f, 5.0f, 6.6f), s);
  tunnel(c, stationTop, iso.at(4.0f, 1.4f, 3), iso.at(5.2f, 3.6f, 4.6f), s);
}

// ---- Logo ------------------------------------------------------------------------------

void drawLogo(Canvas& c) {
  c.fill(roundRect(0, 0, 72, 72, 16),
         linear({0, 0}, {72, 72}, {{0, rgb(0x4FA6FF)}, {1, rgb(0x1966FE)}}));
  // A faint light rim lifts the tile off the blue picture behind it.
  c.fill(ring(inset(roundRect(0, 0, 72, 72, 16), 0.5f), 1), rgb(0xFFFFFF, 0.22f));

  // The chain-link sign: two hooked links, drawn on a 24-unit grid with round ends.
  const float k = 1.85f;
  auto at = [&](float x, float y) { return Vec2{36 + (x - 12) * k, 36 + (y - 12) * k}; };
  std::vector<Vec2> upper{at(10, 13)};
  appendArc(upper, at(17.54f, 13.54f), 5 * k, false);
  upper.push_back(at(20.54f, 10.54f));
  appendArc(upper, at(13.47f, 3.47f), 5 * k, false);
  upper.push_back(at(11.75f, 5.18f));
  std::vector<Vec2> lower{at(14, 11)};
  appendArc(lower, at(6.46f, 10.46f), 5 * k, false);
  lower.push_back(at(3.46f, 13.46f));
  appendArc(lower, at(10.53f, 20.53f), 5 * k, false);
  lower.push_back(at(12.24f, 18.82f));
  const float stroke = 2.1f * k;
  Shape sign = unite(polyline(upper, stroke), polyline(lower, stroke));
  Shape shadow{[d = sign.distance](Vec2 p) { return d(p - Vec2{0, 1.5f}); }, sign.bounds};
  c.fill(shadow, rgb(0x0B3C9E, 0.22f));
  c.fill(sign, palette::kWhite);
}

// ---- Publisher mark --------------------------------------------------------------------

void drawWordmark(Canvas& c, const Font& font) {
  const std::u32string name = U"澜岫科技";
  const float em = 16;
  const float markWidth = 20, gap = 6;
  float textWidth = font.advance(name, em);
  float left = std::floor((100 - (markWidth + gap + textWidth)) / 2);
  Color white = palette::kWhite;
  // The mark: a peak over a wave, for the publisher's name (澜 waves, 岫 a mountain).
  c.fill(polyline({{left + 1, 12}, {left + 7, 4.5f}, {left + 10.5f, 8.5f}, {left + 13, 6},
                   {left + 19, 12}},
                  1.8f),
         white);
  std::vector<Vec2> wave;
  for (int i = 0; i <= 24; ++i) {
    float t = i / 24.0f;
    wave.push_back({left + 1 + 18 * t, 17 + 1.6f * std::sin(t * 2 * kPi)});
  }
  c.fill(polyline(wave, 1.6f), white);
  font.draw(c, name, left + markWidth + gap, 18, em, solid(white), 0.6f);
}

}  // namespace quor::art
