// Figures drawn from a small skeleton. A pose (joint angles) is built in body space (x to the
// figure's right, y up, z forward, feet at the origin), turned to one of the eight directions
// and projected with the ground tilted towards the viewer. Every body part is a capsule or a
// ball with a material; the parts of one part layer (body, trousers, shirt, hair, weapon) are
// painted into that layer's picture, hidden where a nearer part of the body stands in front of
// them, so that the layers stack into one figure whichever direction it faces.
//
// Image numbers: a composed figure's library of image group g holds, for each direction d,
// the group's frames k at d * (frames of the group) + k; the animation definitions name
// g * 500 + that number. Single-sprite monsters hold 12 frames per direction the same way.
//
// Every figure picture puts the feet 24 pixels below the character's pixel anchor, so that the
// figure stands in the middle of its cell. Dyed clothes are painted in pure greens whose green
// channel carries the shading.
#include "figure_assets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "formats/animation_writers.h"
#include "formats/image_writers.h"
#include "paint.h"

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kCanvasW = 96, kCanvasH = 96;
constexpr int kFootX = 48, kFootY = 80;  // where the feet stand on the drawing canvas
constexpr int kFootBelowAnchor = 24;

// ---- pictures and libraries ----------------------------------------------------------------

// A pixel of a colour; dyed colours keep only their green channel (the recolourable areas),
// every other colour is kept off pure green so that it is never recoloured.
uint16_t Pix(Colour c, bool dye) {
  if (dye) {
    const int g = std::clamp(c.g >> 3, 2, 31);
    return static_cast<uint16_t>(g << 5);
  }
  uint16_t p = ToPixel(c);
  if ((p & 0x7C1F) == 0) p |= 1;  // red and blue both 0 would read as a dye area
  return p;
}

// The smallest picture holding the canvas's content, with the pivot that keeps the canvas
// point (ax, ay) at the drawing position plus (0, below).
formats::LibraryPicture Trimmed(const Canvas& c, int ax, int ay, int below) {
  int x0 = c.Width(), y0 = c.Height(), x1 = -1, y1 = -1;
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x)
      if (c.Get(x, y) != 0)
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  formats::LibraryPicture p;
  if (x1 < 0) {  // nothing drawn for this frame
    p.width = 4, p.height = 4;
    p.samples.assign(16, 0);
    return p;
  }
  p.width = x1 - x0 + 1;
  p.height = y1 - y0 + 1;
  p.pivot_x = x0 - ax;
  p.pivot_y = y0 - ay + below;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) p.samples.push_back(c.Get(x, y));
  return p;
}

// An image library: through an exact palette ("QLN0", half the size) when the pictures use at
// most 255 colours besides transparent, else with 16-bit pixels. Palette entries are the 5-bit
// channels times 8, which the reader turns back into the very same pixels.
std::vector<uint8_t> Library(std::vector<formats::LibraryPicture> pics) {
  std::map<uint16_t, uint16_t> index{{0, 0}};
  for (const auto& p : pics)
    for (uint16_t s : p.samples)
      if (index.emplace(s, 0).second && index.size() > 256) return formats::WriteQln1(pics);
  std::array<formats::Rgb, 256> palette{};
  uint16_t next = 0;
  for (auto& [pixel, i] : index) {
    i = next++;
    palette[i] = {static_cast<uint8_t>(((pixel >> 10) & 31) * 8),
                  static_cast<uint8_t>(((pixel >> 5) & 31) * 8),
                  static_cast<uint8_t>((pixel & 31) * 8)};
  }
  for (auto& p : pics)
    for (uint16_t& s : p.samples) s = index[s];
  return formats::WriteQln0(pics, palette);
}

// ---- the skeleton ----------------------------------------------------------------------------

struct V3 {
  double x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }

struct Screen {
  double x, y, depth;  // depth grows towards the viewer
};

// The view of a figure facing direction d (0 up the screen, clockwise).
struct View {
  double heading;
  explicit View(int d) : heading(d * kPi / 4) {}
  Screen operator()(V3 p) const {
    const double fx = std::sin(heading), fd = -std::cos(heading);  // forward on the ground
    const double rx = std::cos(heading), rd = std::sin(heading);   // the figure's right
    const double gx = p.x * rx + p.z * fx, gd = p.x * rd + p.z * fd;
    return {kFootX + gx, kFootY - p.y + gd * 0.45, gd};
  }
};

struct Material {
  Colour colour;
  bool dye = false;
};

// One painted part: a capsule from a to b (radii ra, rb; a ball when a = b) or a polygon.
struct Prim {
  int slot = 0;
  double depth = 0;
  Screen a{}, b{};
  double ra = 1, rb = 1;
  Material m;
  std::vector<double> poly;  // screen x, y pairs; used when not empty
  bool recolour = false;     // paints only over what its slot already holds (belts, trims)
};

// Ball and capsule pixels shaded from the top left in three tones with a darker rim.
double Tone(double nx, double ny, double r) {
  const double len = std::sqrt(nx * nx + ny * ny);
  if (r > 1.4 && len > 0.8) return 0.62;
  const double light = -(nx * 0.6 + ny * 0.8);
  return light > 0.2 ? 1.14 : light < -0.3 ? 0.78 : 0.95;
}

bool InPolygon(const std::vector<double>& xy, double px, double py) {
  bool in = false;
  const size_t n = xy.size() / 2;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// Paints the parts of one slot in depth order. The body slot records its depth per pixel;
// the other slots leave out pixels where the body stands nearer.
void Paint(std::vector<Prim> prims, int slot, Canvas& c, std::vector<double>& body_depth) {
  std::stable_sort(prims.begin(), prims.end(),
                   [](const Prim& l, const Prim& r) { return l.depth < r.depth; });
  const bool is_body = slot == 0;
  for (const Prim& p : prims) {
    if (p.slot != slot) continue;
    double minx, maxx, miny, maxy;
    if (!p.poly.empty()) {
      minx = maxx = p.poly[0], miny = maxy = p.poly[1];
      for (size_t i = 0; i < p.poly.size(); i += 2)
        minx = std::min(minx, p.poly[i]), maxx = std::max(maxx, p.poly[i]),
        miny = std::min(miny, p.poly[i + 1]), maxy = std::max(maxy, p.poly[i + 1]);
    } else {
      const double r = std::max(p.ra, p.rb);
      minx = std::min(p.a.x, p.b.x) - r, maxx = std::max(p.a.x, p.b.x) + r;
      miny = std::min(p.a.y, p.b.y) - r, maxy = std::max(p.a.y, p.b.y) + r;
    }
    for (int y = static_cast<int>(std::floor(miny)); y <= static_cast<int>(std::ceil(maxy)); ++y)
      for (int x = static_cast<int>(std::floor(minx)); x <= static_cast<int>(std::ceil(maxx));
           ++x) {
        if (x < 0 || y < 0 || x >= c.Width() || y >= c.Height()) continue;
        const double px = x + 0.5, py = y + 0.5;
        double tone;
        if (!p.poly.empty()) {
          if (!InPolygon(p.poly, px, py)) continue;
          tone = InPolygon(p.poly, px - 1.2, py - 1.2) ? 0.95 : 1.14;
        } else {
          const double dx = p.b.x - p.a.x, dy = p.b.y - p.a.y, len2 = dx * dx + dy * dy;
          const double t =
              len2 > 1e-9 ? std::clamp(((px - p.a.x) * dx + (py - p.a.y) * dy) / len2, 0.0, 1.0)
                          : 0;
          const double cx = p.a.x + dx * t, cy = p.a.y + dy * t, r = p.ra + (p.rb - p.ra) * t;
          const double nx = (px - cx) / r, ny = (py - cy) / r;
          if (nx * nx + ny * ny > 1) continue;
          tone = Tone(nx, ny, r);
        }
        const size_t i = static_cast<size_t>(y) * c.Width() + x;
        if (p.recolour && c.Get(x, y) == 0) continue;
        if (is_body) {
          body_depth[i] = p.depth;
        } else if (p.depth < body_depth[i] - 0.6) {
          continue;  // behind a nearer part of the body
        }
        c.Set(x, y, Pix(p.m.colour.Scaled(tone), p.m.dye));
      }
  }
}

// ---- people --------------------------------------------------------------------------------

// Joint angles in radians. Arm pitch 0 hangs down, pi/2 points forward, pi straight up.
struct Pose {
  double walk = 0, stride = 0;  // walk phase and leg swing
  double bob = 0;               // lift of the whole figure
  double breathe = 0;           // lift of the shoulders
  double lean = 0, twist = 0, head_turn = 0;
  double r_arm = 0.12, r_elbow = 0.25, r_abduct = 0.3;
  double l_arm = 0.12, l_elbow = 0.25, l_abduct = 0.14;
  double l_leg = 0, r_leg = 0;  // extra leg pitch (lunges)
  double crouch = 0;            // 0 standing .. 1 seated on the ground
  double fall = 0;              // 0 standing .. 1 lying on the back
  double weapon = 2.5;          // weapon pitch relative to the forearm
  bool two_hands = false;       // the left hand joins the right on the grip
};

// Frames of each image group (per direction) and what they show.
//  group 0: 0 stand, 1 breathe, 2-7 walk, 8-11 look around, 12-16 swing, 17-20 thrust,
//           21-23 sit down, 24-27 fall dead, 28-31 wave, 32-36 cast
//  group 2: 0-8 two-handed overhead blow
//  group 3: 0-1 guard stance, 2-7 walk on guard
//  group 4: 0-4 kneel behind a raised guard
constexpr int kGroups[] = {0, 2, 3, 4};
int FramesOf(int group) { return group == 0 ? 37 : group == 2 ? 9 : group == 3 ? 8 : 5; }

Pose PersonPose(int group, int k) {
  Pose p;
  auto walk = [&](int step, double stride) {
    p.walk = step * 2 * kPi / 6;
    p.stride = stride;
    p.bob = 0.8 * std::abs(std::cos(p.walk));
    p.r_arm += 0.45 * std::sin(p.walk) * stride / 0.5;
    p.l_arm -= 0.45 * std::sin(p.walk) * stride / 0.5;
  };
  auto guard = [&] {
    p.crouch = 0.12;
    p.r_arm = 0.9, p.r_elbow = 0.9, p.weapon = 0.8;
    p.l_arm = 0.7, p.l_elbow = 1.3;
  };
  if (group == 0) {
    if (k == 1) p.breathe = 0.7;
    if (k >= 2 && k <= 7) walk(k - 2, 0.5);
    if (k >= 8 && k <= 11) {
      const double turns[] = {0.5, 0.9, -0.5, -0.9};
      p.head_turn = turns[k - 8];
      p.twist = turns[k - 8] * 0.2;
      p.l_arm = 0.3, p.l_abduct = 0.35;
    }
    if (k >= 12 && k <= 16) {
      const int i = k - 12;
      const double arm[] = {2.5, 2.9, 1.9, 1.0, 0.5}, elbow[] = {0.8, 0.5, 0.2, 0.1, 0.3};
      const double twist[] = {-0.35, -0.45, 0, 0.35, 0.3}, lean[] = {0, -0.05, 0.15, 0.25, 0.15};
      p.r_arm = arm[i], p.r_elbow = elbow[i], p.twist = twist[i], p.lean = lean[i], p.weapon = 1.25;
      p.l_arm = 0.5 - 0.2 * i, p.l_abduct = 0.4;
      p.l_leg = 0.1 * i, p.r_leg = -0.06 * i;
    }
    if (k >= 17 && k <= 20) {
      const int i = k - 17;
      const double arm[] = {0.6, 1.2, 1.55, 1.0}, elbow[] = {1.4, 0.8, 0.05, 0.6},
                   weapon[] = {1.5, 0.4, 0.0, 0.6};
      const double lean[] = {0, 0.1, 0.25, 0.1}, l_leg[] = {0, 0.3, 0.5, 0.2},
                   r_leg[] = {0, -0.2, -0.35, -0.1};
      p.r_arm = arm[i], p.r_elbow = elbow[i], p.weapon = weapon[i], p.lean = lean[i];
      p.l_leg = l_leg[i], p.r_leg = r_leg[i];
      p.l_arm = -0.3, p.l_abduct = 0.3;
    }
    if (k >= 21 && k <= 23) {
      p.crouch = (k - 20) / 3.0;
      p.l_arm = p.r_arm = 0.25 + 0.4 * p.crouch;
      p.weapon = 1.5;
    }
    if (k >= 24 && k <= 27) {
      const double fall[] = {0.15, 0.45, 0.8, 1.0};
      p.fall = fall[k - 24];
      p.r_arm = p.l_arm = 0.4 + 1.6 * p.fall;
      p.r_abduct = p.l_abduct = 0.2 + 0.5 * p.fall;
      p.l_leg = 0.25 * p.fall;
    }
    if (k >= 28 && k <= 31) {
      const int i = k - 28;
      const double abduct[] = {0.3, 0.6, 0.2, 0.6};
      p.l_arm = 2.6 + (i ? 0.3 : 0), p.l_abduct = abduct[i], p.l_elbow = 0.3;
    }
    if (k >= 32 && k <= 36) {
      const double arm[] = {0.8, 1.6, 2.2, 2.5, 1.3};
      p.r_arm = p.l_arm = arm[k - 32];
      p.r_elbow = p.l_elbow = 0.15;
      p.r_abduct = p.l_abduct = 0.25;
      p.lean = -0.08 * (k - 32 < 4 ? k - 32 : 1);
      p.weapon = 2.2;
    }
  } else if (group == 2) {
    const double arm[] = {1.2, 2.2, 2.9, 3.1, 2.6, 1.6, 0.9, 0.7, 0.9};
    const double lean[] = {0, -0.1, -0.15, -0.15, 0, 0.25, 0.35, 0.3, 0.15};
    p.r_arm = p.l_arm = arm[k];
    p.r_elbow = p.l_elbow = 0.3;
    p.r_abduct = p.l_abduct = 0.05;
    p.lean = lean[k];
    p.crouch = k >= 5 ? 0.14 : 0;
    p.weapon = 1.0;
    p.two_hands = true;
  } else if (group == 3) {
    guard();
    if (k == 1) p.breathe = 0.6;
    if (k >= 2) walk(k - 2, 0.35), p.r_arm = 0.9, p.l_arm = 0.7;
  } else {
    const double t = k / 4.0;
    p.crouch = 0.1 + 0.35 * t;
    p.r_arm = 0.5 + 1.4 * t, p.r_elbow = 1.2 + 0.3 * t, p.weapon = 0.7 + 0.5 * t;
    p.l_arm = 0.4 + 1.1 * t, p.l_elbow = 1.3;
  }
  return p;
}

// The part families: 0 broad-shouldered, 1 slighter with wider hips.
struct Build {
  double shoulder, hip, height, torso_r;
};
Build BuildOf(int family) {
  return family == 0 ? Build{5.0, 3.0, 1.0, 4.2} : Build{4.2, 3.4, 0.95, 3.8};
}

// Slots of a person's picture and the part layer each one is.
enum Slot {
  kBody = 0,
  kLegs = 1,
  kTorso = 2,
  kHair = 3,
  kWeapon = 4,
  kGloves = 5,
  kCape = 6,
  kShield = 7,
  kHat = 8,
  kPads = 9,
  kLastSlot = kPads
};
constexpr int kSlotLayer[] = {0, 1, 2, 4, 9, 3, 5, 6, 7, 8};

struct Look {
  int family, body, legs, torso, hair, weapon;  // sprite numbers, 0 = none
  int gloves = 0, cape = 0, shield = 0, hat = 0, pads = 0;
};

// Every part of one frame of a person, with the materials of `look`.
std::vector<Prim> PersonParts(const Pose& p, int d, const Look& look) {
  const Build b = BuildOf(look.family);
  const View view(d);
  const double s = b.height;
  // Whole-body rotations: falling onto the back (about x) after the per-part geometry.
  const double fall = p.fall * kPi / 2 * 0.95;
  auto world = [&](V3 v) {
    V3 r{v.x, v.y * std::cos(fall) + v.z * std::sin(fall),
         -v.y * std::sin(fall) + v.z * std::cos(fall)};
    r.y += p.bob + p.fall * 3.0;  // a lying body rests on its back, not below the ground
    return view(r);
  };
  auto twist = [&](V3 v, double a) {
    return V3{v.x * std::cos(a) + v.z * std::sin(a), v.y, -v.x * std::sin(a) + v.z * std::cos(a)};
  };
  auto limb = [](double pitch, double abduct, double side) {
    return V3{side * std::sin(abduct), -std::cos(pitch) * std::cos(abduct),
              std::sin(pitch) * std::cos(abduct)};
  };

  const double c = p.crouch;
  const V3 hip{0, (23 - 19 * c) * s, 0};
  const V3 neck = hip + V3{0, std::cos(p.lean), std::sin(p.lean)} * (15 * s) + V3{0, p.breathe, 0};
  const V3 head = neck + V3{0, std::cos(p.lean), std::sin(p.lean)} * (5.5 * s);
  const double head_r = 5.2 * s;

  std::vector<Prim> out;
  auto capsule = [&](int slot, V3 a, V3 z, double ra, double rz, Material m, double bias = 0,
                     bool recolour = false) {
    Prim pr;
    pr.recolour = recolour;
    pr.slot = slot;
    pr.a = world(a), pr.b = world(z);
    pr.ra = ra, pr.rb = rz, pr.m = m;
    pr.depth = (pr.a.depth + pr.b.depth) / 2 + bias;
    out.push_back(pr);
  };

  const Colour skins[] = {Colour(236, 192, 154), Colour(168, 114, 80)};
  const Material skin{skins[(look.body + 1) % 2]};
  const Material shoe{Colour(84, 56, 36)};
  const Material under{Colour(214, 206, 186)};
  const Material green{Colour(0, 184, 0), true};
  const Material leather{Colour(128, 84, 48)};
  const Material mail{Colour(150, 156, 168)};

  // Legs and feet.
  struct LegJoints {
    V3 hip, knee, ankle, toe;
  };
  LegJoints legs[2];
  for (int i = 0; i < 2; ++i) {
    const double side = i == 0 ? 1 : -1;  // 0 right, 1 left
    const double swing =
        (i == 0 ? -1 : 1) * p.stride * std::sin(p.walk) + (i == 0 ? p.r_leg : p.l_leg);
    const double q = swing + c * (kPi / 2 + 0.45);
    const double bend = 0.15 + c * 2.6 +
                        (p.stride > 0 ? 0.45 * std::max(0.0, std::cos(p.walk + (i ? kPi : 0))) : 0);
    legs[i].hip = hip + V3{side * b.hip, 0, 0};
    legs[i].knee = legs[i].hip + limb(q, 0.02, side) * (11 * s);
    legs[i].ankle = legs[i].knee + limb(q - bend, 0, side) * (11 * s);
    legs[i].toe = legs[i].ankle + V3{0, -0.5, 3.2};
    capsule(kBody, legs[i].hip, legs[i].knee, 2.4, 2.0, skin);
    capsule(kBody, legs[i].knee, legs[i].ankle, 2.0, 1.6, skin);
    capsule(kBody, legs[i].ankle, legs[i].toe, 1.7, 1.5, shoe, 0.2);
  }
  // Torso, neck and head.
  capsule(kBody, hip, neck, b.torso_r * 0.95, b.torso_r, under);
  capsule(kBody, neck, head, 1.6, 1.6, skin);
  Prim face;
  face.slot = kBody;
  face.a = face.b = world(head);
  face.ra = face.rb = head_r;
  face.m = skin;
  face.depth = face.a.depth;
  out.push_back(face);
  // Eyes on the side of the head that faces the viewer.
  for (int i = 0; i < 2; ++i) {
    const V3 eye = head + twist(V3{(i ? -1.9 : 1.9) * s, 0.3, head_r * 0.92}, p.head_turn);
    const Screen e = world(eye);
    if (e.depth < face.depth + 0.4) continue;
    Prim pr;
    pr.slot = kBody, pr.a = pr.b = e, pr.ra = pr.rb = 0.8, pr.m = Material{Colour(44, 30, 28)};
    pr.depth = face.depth + 0.05;
    out.push_back(pr);
  }

  // Arms.
  V3 hands[2];
  double forearm_pitch[2];
  for (int i = 0; i < 2; ++i) {
    const double side = i == 0 ? 1 : -1;
    const double pitch = i == 0 ? p.r_arm : p.l_arm, elbow_bend = i == 0 ? p.r_elbow : p.l_elbow;
    const double abduct = i == 0 ? p.r_abduct : p.l_abduct;
    const V3 shoulder = neck + twist(V3{side * b.shoulder, -1.6, 0}, p.twist);
    const V3 elbow = shoulder + twist(limb(pitch, abduct, side), p.twist) * (8.5 * s);
    V3 hand = elbow + twist(limb(pitch + elbow_bend, abduct * 0.5, side), p.twist) * (8 * s);
    if (i == 1 && p.two_hands)
      hand = hands[0] + twist(limb(p.r_arm + p.r_elbow + p.weapon, 0, 0), p.twist) * -2.5;
    hands[i] = hand;
    forearm_pitch[i] = pitch + elbow_bend;
    capsule(kBody, shoulder, elbow, 1.9, 1.7, skin);
    capsule(kBody, elbow, hand, 1.7, 1.5, skin);
    capsule(kBody, hand, hand, 1.9, 1.9, skin, 0.1);
    // Sleeves of the shirt layer.
    if (look.torso == 1)
      capsule(kTorso, shoulder, shoulder + (elbow + shoulder * -1) * 0.6, 2.5, 2.3, green);
    if (look.torso == 2) capsule(kTorso, shoulder, elbow + V3{0, 0, 0}, 2.6, 2.3, green);
  }

  // Trousers (family 1 number 2 is a skirt).
  if (look.legs > 0) {
    const bool skirt = look.family == 1 && look.legs == 2;
    for (int i = 0; i < 2 && !skirt; ++i) {
      capsule(kLegs, legs[i].hip, legs[i].knee, 2.9, 2.5, green);
      const V3 cuff =
          legs[i].knee + (legs[i].ankle + legs[i].knee * -1) * (look.legs == 2 ? 1.0 : 0.8);
      capsule(kLegs, legs[i].knee, cuff, 2.5, 2.2, look.legs == 2 ? leather : green);
    }
    capsule(kLegs, hip + V3{0, 1.2, 0}, hip, b.hip + 2.4, b.hip + 2.2, green);
    if (skirt) {
      const V3 hem = (legs[0].knee + legs[1].knee) * 0.5 + V3{0, -2, 0};
      capsule(kLegs, hip + V3{0, 1.5, 0}, hem, b.hip + 2.2, b.hip + 4.8, green);
    }
  }
  // Shirt: 1 a dyed tunic with a belt, 2 mail with a dyed tabard.
  if (look.torso > 0) {
    const Material body_m = look.torso == 1 ? green : mail;
    capsule(kTorso, hip + V3{0, -1.5, 0}, neck, b.torso_r + 0.8, b.torso_r + 0.7, body_m);
    // The belt: a band round the waist, across and from front to back.
    const double w = b.torso_r + 1.2;
    capsule(kTorso, hip + V3{-w, 1.2, 0}, hip + V3{w, 1.2, 0}, 1.1, 1.1, leather, 10, true);
    capsule(kTorso, hip + V3{0, 1.2, -w}, hip + V3{0, 1.2, w}, 1.1, 1.1, leather, 10, true);
    if (look.torso == 2) {
      const V3 front{0, 0, b.torso_r * 0.85};
      capsule(kTorso, hip + front + V3{0, -2, 0}, neck + front + V3{0, -2.5, 0}, 2.3, 2.6, green,
              0.6);
    }
  }
  // Hair: a cap over the back and top of the head, a fringe, and per style a tail or a bun.
  if (look.hair > 0) {
    const Colour hair_colours[2][2] = {{Colour(96, 60, 32), Colour(222, 184, 106)},
                                       {Colour(168, 64, 36), Colour(46, 40, 46)}};
    const Material hair{hair_colours[look.family][look.hair - 1]};
    const V3 back = twist(V3{0, 1.3, -1.2}, p.head_turn);
    capsule(kHair, head + back, head + back, head_r + 0.9, head_r + 0.9, hair, -0.8);
    const V3 fringe = twist(V3{0, 3.2, 2.6}, p.head_turn);
    capsule(kHair, head + fringe, head + fringe, 3.4, 3.4, hair, 0.5);
    if (look.family == 1 && look.hair == 1)
      capsule(kHair, head + twist(V3{0, 0, -3.5}, p.head_turn), neck + V3{0, -7, -3.5}, 3.8, 3.0,
              hair, -1.0);
    if (look.family == 1 && look.hair == 2)
      capsule(kHair, head + twist(V3{0, 3, -5}, p.head_turn),
              head + twist(V3{0, 3, -5}, p.head_turn), 2.8, 2.8, hair, -1.0);
    if (look.family == 0 && look.hair == 2)
      capsule(kHair, head + twist(V3{0, -1, -3}, p.head_turn),
              head + twist(V3{0, -5, -3.5}, p.head_turn), 4.5, 4.0, hair, -1.0);
  }
  // Weapon in the right hand: 1 sword, 2 axe.
  if (look.weapon > 0) {
    // Held tilted outwards with the arm, so that it shows beside the body from behind too.
    const V3 dir = twist(limb(forearm_pitch[0] + p.weapon, 1.5 * p.r_abduct, 1), p.twist);
    const V3 grip = hands[0];
    const double bias = 0.3;
    if (look.weapon == 1) {
      const V3 guard = grip + dir * 2.2;
      const V3 across = twist(V3{1, 0, 0}, p.twist) * 2.6;
      capsule(kWeapon, grip + dir * -2.2, guard, 0.9, 0.9, Material{Colour(90, 58, 36)}, bias);
      capsule(kWeapon, guard + across * -1, guard + across, 0.9, 0.9,
              Material{Colour(200, 164, 64)}, bias + 0.05);
      capsule(kWeapon, guard, guard + dir * 15, 1.25, 0.7, Material{Colour(206, 212, 224)}, bias);
    } else {
      const V3 top = grip + dir * 13;
      capsule(kWeapon, grip + dir * -3, top, 0.9, 0.9, Material{Colour(134, 92, 52)}, bias);
      // The head: a wedge beside the top of the haft, towards the front of the swing.
      const V3 front = twist(limb(forearm_pitch[0] + p.weapon + kPi / 2, 0, 0), p.twist);
      const Screen s0 = world(top + dir * 1.5), s1 = world(top + dir * -3.5);
      const Screen e0 = world(top + dir * 3.5 + front * 6),
                   e1 = world(top + dir * -5.5 + front * 6);
      Prim head_p;
      head_p.slot = kWeapon;
      head_p.poly = {s0.x, s0.y, e0.x, e0.y, e1.x, e1.y, s1.x, s1.y};
      head_p.m = Material{Colour(160, 166, 178)};
      head_p.depth = (s0.depth + e0.depth) / 2 + bias + 0.05;
      out.push_back(head_p);
    }
  }
  auto shoulder_of = [&](int i) {
    return neck + twist(V3{(i == 0 ? 1 : -1) * b.shoulder, -1.6, 0}, p.twist);
  };
  const Material steel{Colour(160, 166, 178)};
  // Gloves: 1 leather, 2 steel gauntlets.
  if (look.gloves > 0)
    for (int i = 0; i < 2; ++i)
      capsule(kGloves, hands[i], hands[i], 2.3, 2.3, look.gloves == 1 ? leather : steel, 0.2);
  // A dyed cape from the shoulders down the back (2 reaches the calves), with its collar
  // showing across the shoulders from the front.
  if (look.cape > 0) {
    const double back = -(b.torso_r + 0.9);
    const V3 top = neck + twist(V3{0, -1.5, back}, p.twist);
    const V3 hem = hip + twist(V3{0, look.cape == 1 ? -4.0 : -13.0, back - 1.5}, p.twist);
    capsule(kCape, top, hem, b.shoulder + 1.0, b.shoulder + 3.0, green);
    capsule(kCape, shoulder_of(0) + twist(V3{0, 0.6, -0.4}, p.twist),
            shoulder_of(1) + twist(V3{0, 0.6, -0.4}, p.twist), 1.6, 1.6, green, 0.6);
  }
  // A shield on the left forearm, held out from the body: 1 round and wooden, 2 a steel kite.
  if (look.shield > 0) {
    const V3 centre = hands[1] + twist(V3{-2.5, 3.0, 1.5}, p.twist);
    if (look.shield == 1) {
      capsule(kShield, centre, centre, 5.6, 5.6, Material{Colour(92, 60, 36)}, 0.4);
      capsule(kShield, centre, centre, 4.6, 4.6, Material{Colour(140, 96, 56)}, 0.5);
      capsule(kShield, centre, centre, 1.4, 1.4, steel, 0.6);
    } else {
      capsule(kShield, centre + V3{0, 3.5, 0}, centre + V3{0, -5.0, 0}, 5.0, 1.2, steel, 0.4);
      capsule(kShield, centre + V3{0, 2.5, 0}, centre + V3{0, -3.5, 0}, 1.0, 0.6,
              Material{Colour(170, 40, 40)}, 0.5);
    }
  }
  // Headwear: 1 an iron helmet, 2 a wide straw hat.
  if (look.hat > 0) {
    const V3 crown = head + V3{0, 1.4, 0};
    if (look.hat == 1) {
      capsule(kHat, crown, crown, head_r + 0.9, head_r + 0.9, steel, 0.8);
      capsule(kHat, head + twist(V3{0, 1.0, head_r}, p.head_turn),
              head + twist(V3{0, -2.0, head_r + 0.6}, p.head_turn), 0.9, 0.9, steel, 1.2);
    } else {
      const Material straw{Colour(220, 190, 110)};
      capsule(kHat, head + twist(V3{-8.5, 3.2, 0}, p.head_turn),
              head + twist(V3{8.5, 3.2, 0}, p.head_turn), 1.4, 1.4, straw, 0.8);
      capsule(kHat, head + V3{0, 4.2, 0}, head + V3{0, 4.2, 0}, 4.2, 4.2, straw, 0.9);
    }
  }
  // Shoulder pieces: 1 iron, 2 leather.
  if (look.pads > 0)
    for (int i = 0; i < 2; ++i)
      capsule(kPads, shoulder_of(i) + V3{0, 0.8, 0}, shoulder_of(i) + V3{0, 0.8, 0}, 3.0, 3.0,
              look.pads == 1 ? steel : leather, 0.7);
  return out;
}

// The tip of the weapon of a pose, for the swing trails.
Screen WeaponTip(const Pose& p, int d, int family, int weapon) {
  Look look{family, 1, 0, 0, 0, weapon};
  const std::vector<Prim> prims = PersonParts(p, d, look);
  for (auto it = prims.rbegin(); it != prims.rend(); ++it)
    if (it->slot == kWeapon && it->poly.empty()) return it->b;
  return {kFootX, kFootY, 0};
}

Canvas PaintSlot(const std::vector<Prim>& prims, int slot) {
  Canvas body(kCanvasW, kCanvasH), c(kCanvasW, kCanvasH);
  std::vector<double> depth(static_cast<size_t>(kCanvasW) * kCanvasH, -1e9);
  Paint(prims, kBody, body, depth);
  if (slot == kBody) {
    body.Outline(Colour(40, 26, 20));
    return body;
  }
  Paint(prims, slot, c, depth);
  c.Outline(Colour(36, 28, 24));
  return c;
}

// The shadow under a person: a flat ellipse around the feet (wider once lying).
Canvas PersonShadow(const Pose& p, int d) {
  Canvas c(kCanvasW, kCanvasH);
  const View view(d);
  const Screen mid = view(V3{0, 0, -p.fall * 12});
  c.ShadowEllipse(mid.x + 2, mid.y, 9 + p.fall * 6, 3.5 + p.fall * 2.5);
  return c;
}

// ---- monsters ------------------------------------------------------------------------------

// 12 frames per direction: 0-1 idle, 2-5 move, 6-8 attack, 9-11 die.
constexpr int kMonsterFrames = 12;

// The slime: a green-blue blob that squashes and stretches, with eyes on its front.
void Slime(int d, int k, Canvas& c, Canvas& glow) {
  const View view(d);
  double sx = 1, sy = 1, lunge = 0, melt = 0;
  if (k == 1) sx = 1.06, sy = 0.94;
  if (k >= 2 && k <= 5) {
    const double t = std::sin((k - 2) * kPi / 2);
    sx = 1 - 0.12 * t, sy = 1 + 0.18 * t;
  }
  if (k >= 6 && k <= 8) {
    const double sq[] = {0.8, 1.25, 1.0};
    sy = sq[k - 6], sx = 2 - sq[k - 6], lunge = (k - 6 == 1) ? 5 : 0;
  }
  if (k >= 9) melt = (k - 8) / 3.0, sy = 1 - 0.6 * melt, sx = 1 + 0.5 * melt;
  const Screen base = view(V3{0, 0, lunge});
  c.ShadowEllipse(base.x + 2, base.y + 1, 13 * sx, 4.5);
  const double rx = 11 * sx, ry = 10 * sy;
  const double cx = base.x, cy = base.y - ry + 1;
  c.ShadedEllipse(cx, cy, rx, ry, Colour(70, 170, 150), 0.45);
  for (int y = 0; y < c.Height(); ++y)  // a darker core seen through the jelly
    for (int x = 0; x < c.Width(); ++x) {
      const double dx = (x - cx) / (rx * 0.45), dy = (y - cy - ry * 0.2) / (ry * 0.4);
      if (c.Get(x, y) > 31 && dx * dx + dy * dy < 1) c.Plot(x, y, Colour(40, 120, 110));
    }
  c.Outline(Colour(20, 60, 56));
  glow.FillEllipse(cx - rx * 0.4, cy - ry * 0.45, rx * 0.22, ry * 0.16, Colour(230, 255, 250));
  if (melt < 1) {
    for (int i = 0; i < 2; ++i) {
      const Screen e = view(V3{(i ? -4.0 : 4.0) * sx, ry * 1.15, 8.5 * sx + lunge});
      if (e.depth < -2) continue;  // facing away: no eyes
      c.FillEllipse(e.x, e.y, 1.8, 2.4, Colour(245, 245, 235));
      c.FillEllipse(e.x + std::sin(view.heading) * 0.6, e.y + 0.4, 0.9, 1.3, Colour(20, 24, 30));
      glow.Plot(static_cast<int>(e.x), static_cast<int>(e.y - 1), Colour(255, 255, 255));
    }
  }
}

// The wolf: a four-legged beast, body, head with snout and ears, a bushy tail.
void Wolf(int d, int k, Canvas& c, Canvas& glow) {
  const View view(d);
  double phase = 0, stride = 0, lunge = 0, jaw = 0, roll = 0;
  if (k == 1) jaw = 0.2;
  if (k >= 2 && k <= 5) phase = (k - 2) * kPi / 2, stride = 0.55;
  if (k >= 6 && k <= 8) {
    const double l[] = {-2, 6, 2}, j[] = {0.3, 1.0, 0.4};
    lunge = l[k - 6], jaw = j[k - 6];
  }
  if (k >= 9) roll = (k - 8) / 3.0 * kPi / 2 * 0.95;
  auto world = [&](V3 v) {
    V3 r{v.x * std::cos(roll) - v.y * std::sin(roll), v.x * std::sin(roll) + v.y * std::cos(roll),
         v.z + lunge};
    r.y += roll * 3.5;
    return view(r);
  };
  std::vector<Prim> prims;
  auto capsule = [&](V3 a, V3 z, double ra, double rz, Colour col, double bias = 0) {
    Prim p;
    p.slot = kBody, p.a = world(a), p.b = world(z), p.ra = ra, p.rb = rz, p.m = Material{col};
    p.depth = (p.a.depth + p.b.depth) / 2 + bias;
    prims.push_back(p);
  };
  const Colour fur(122, 118, 116), dark(84, 80, 80), belly(170, 164, 156);
  for (int i = 0; i < 4; ++i) {
    const double side = i % 2 ? -1 : 1, z = i < 2 ? 7 : -7;
    const double q = stride * std::sin(phase + (i == 0 || i == 3 ? 0 : kPi));
    const V3 top{side * 3.2, 10, z}, knee = top + V3{0, -5.5 * std::cos(q), 5.5 * std::sin(q)};
    capsule(top, knee, 2.2, 1.7, side > 0 ? fur : dark);
    capsule(knee, knee + V3{0, -5, 0.8}, 1.6, 1.4, side > 0 ? fur : dark);
  }
  capsule({0, 12, -8}, {0, 13, 7}, 5.2, 5.8, fur);
  capsule({0, 10.5, -6}, {0, 11, 5}, 3.6, 4.0, belly, -0.5);
  const V3 head{0, 17 - jaw * 2, 12};
  capsule(head, head, 4.2, 4.2, fur, 0.2);
  capsule(head + V3{0, -0.5, 1}, head + V3{0, -1.5 - jaw, 6.5}, 2.6, 1.7, belly, 0.3);
  capsule(head + V3{0, -2.5, 1}, head + V3{0, -3.0 - 2.5 * jaw, 5.5}, 1.4, 1.1, dark, 0.25);
  for (int i = 0; i < 2; ++i)
    capsule(head + V3{i ? -2.2 : 2.2, 3, -0.5}, head + V3{i ? -2.6 : 2.6, 6.5, -1}, 1.4, 0.5, dark,
            0.1);
  const double wag = std::sin(phase) * 1.5;
  capsule({0, 14, -11}, {wag, 11, -17}, 2.4, 1.6, dark);
  std::vector<double> depth(static_cast<size_t>(kCanvasW) * kCanvasH, -1e9);
  Paint(prims, kBody, c, depth);
  c.Grain(0.08, 2, 41);
  c.Outline(Colour(30, 28, 28));
  const Screen base = world(V3{0, 0, 0});
  Canvas shadow(kCanvasW, kCanvasH);
  shadow.ShadowEllipse(base.x + 2, base.y + 1, 12 + std::abs(std::sin(view.heading)) * 6, 5);
  shadow.Paste(c, 0, 0);
  c = shadow;
  for (int i = 0; i < 2; ++i) {  // eyes glow red
    const Screen e = world(head + V3{i ? -1.8 : 1.8, 1.2, 3.3});
    if (e.depth < world(head).depth - 0.5 || roll > 1.2) continue;
    c.Plot(static_cast<int>(e.x), static_cast<int>(e.y), Colour(250, 200, 60));
    glow.FillEllipse(e.x + 0.5, e.y + 0.5, 1.6, 1.2, Colour(255, 90, 40));
  }
}

// ---- animation definitions -----------------------------------------------------------------

struct Clip {
  int group = 0;
  std::vector<int> frames;
  int time = 10;
  bool moves = false;  // offsets walk in from the cell behind
};

void AddRows(std::vector<formats::AnimationRow>& rows, const std::string& action, const Clip& clip,
             int frames_per_direction_of(int)) {
  static const int kStep[8][2] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                  {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};
  for (int d = 0; d < 8; ++d) {
    formats::AnimationRow r;
    r.name = action + " " + std::to_string(d);
    r.action = action;
    r.direction = "DR_" + std::to_string(d);
    const int n = static_cast<int>(clip.frames.size());
    r.frame = std::to_string(n);
    r.frame_time = clip.time;
    for (int i = 0; i < n; ++i) {
      r.images.push_back(clip.group * 500 + d * frames_per_direction_of(clip.group) +
                         clip.frames[static_cast<size_t>(i)]);
      const double left = clip.moves ? static_cast<double>(n - 1 - i) / n : 0;
      r.offset_x.push_back(static_cast<int>(std::lround(-kStep[d][0] * 32 * left)));
      r.offset_y.push_back(static_cast<int>(std::lround(-kStep[d][1] * 24 * left)));
    }
    rows.push_back(std::move(r));
  }
}

std::vector<int> Range(int first, int last) {
  std::vector<int> v;
  for (int i = first; first <= last ? i <= last : i >= last; i += first <= last ? 1 : -1)
    v.push_back(i);
  return v;
}

// Every action the scene can ask for, in all eight directions.
std::vector<formats::AnimationRow> PersonAnimations() {
  std::vector<formats::AnimationRow> rows;
  auto add = [&](const std::string& a, Clip c) { AddRows(rows, a, c, FramesOf); };
  const Clip stand{0, {0, 1}, 30}, look{0, Range(8, 11), 15}, walk{0, Range(2, 7), 7, true};
  const Clip guard{3, {0, 1}, 30}, guard_look{3, {0, 1, 0, 1}, 15},
      guard_walk{3, Range(2, 7), 7, true};
  const Clip seated{0, {23}, 40}, lying{0, {27}, 40};
  for (int v = 0; v <= 9; ++v) {  // variant v is chosen by state v of state-dependent figures
    const std::string n = v ? std::to_string(v) : "";
    const bool on_guard = v == 1 || v == 4 || v == 5;
    Clip move_seated = walk, move_dead = lying;
    move_dead.moves = true;
    add("TURN" + n, v == 2 ? seated : v == 3 ? lying : on_guard ? guard : stand);
    add("MOVE" + n, v == 2 ? move_seated : v == 3 ? move_dead : on_guard ? guard_walk : walk);
    add("TURNNING" + n, v == 2     ? Clip{0, {23, 23}, 30}
                        : v == 3   ? lying
                        : on_guard ? guard_look
                                   : look);
    add("HIT" + n, v % 2 ? Clip{0, Range(17, 20), 8} : Clip{0, Range(12, 16), 7});
  }
  add("DIE", {0, Range(24, 27), 12});
  add("STRUCTED", {0, {24, 24, 0}, 8});
  add("SEATDOWN", {0, Range(21, 23), 10});
  add("STANDUP", {0, Range(23, 21), 10});
  add("HELLO", {0, {28, 29, 30, 31, 30, 31}, 12});
  for (const char* a : {"HIT10", "HIT10R", "HIT11", "HIT11R"}) add(a, {2, Range(0, 8), 6});
  add("SHIT1", {4, Range(0, 4), 8});
  add("SHIT1R", {4, Range(0, 4), 8});
  add("SHIT2", {4, Range(0, 2), 8});
  add("SHIT2R", {4, Range(0, 2), 8});
  add("SHIT3", {4, Range(2, 4), 8});
  add("SHIT3R", {4, Range(2, 4), 8});
  add("SHIT4", {4, Range(4, 0), 8});
  add("SHIT4R", {4, Range(4, 0), 8});
  return rows;
}

int MonsterFramesOf(int) { return kMonsterFrames; }

std::vector<formats::AnimationRow> MonsterAnimations() {
  std::vector<formats::AnimationRow> rows;
  auto add = [&](const std::string& a, Clip c) { AddRows(rows, a, c, MonsterFramesOf); };
  const Clip idle{0, {0, 1}, 30}, move{0, Range(2, 5), 9, true}, bite{0, Range(6, 8), 9},
      dead{0, {11}, 40};
  for (int v = 0; v <= 9; ++v) {
    const std::string n = v ? std::to_string(v) : "";
    Clip drag = dead;
    drag.moves = true;
    add("TURN" + n, v == 3 ? dead : idle);
    add("MOVE" + n, v == 3 ? drag : move);
    add("TURNNING" + n, v == 3 ? dead : Clip{0, {0, 1, 0, 1}, 15});
    add("HIT" + n, bite);
  }
  add("DIE", {0, Range(9, 11), 12});
  add("STRUCTED", {0, {9, 0}, 8});
  add("SEATDOWN", idle);
  add("STANDUP", idle);
  add("HELLO", idle);
  for (const char* a : {"HIT10", "HIT10R", "HIT11", "HIT11R", "SHIT1", "SHIT1R", "SHIT2", "SHIT2R",
                        "SHIT3", "SHIT3R", "SHIT4", "SHIT4R"})
    add(a, bite);
  return rows;
}

// ---- scenery that moves and flying magic -----------------------------------------------------

// x1: a wooden gate that swings open (6 frames); x2: a brazier whose fire flickers (6 frames).
std::vector<formats::LibraryPicture> Gate() {
  std::vector<formats::LibraryPicture> out;
  for (int f = 0; f < 6; ++f) {
    Canvas c(kCanvasW, kCanvasH);
    const double open = f / 5.0 * kPi / 2 * 0.9;
    c.ShadowEllipse(kFootX + 4, kFootY + 1, 20, 4);
    for (int side : {-1, 1})
      c.FillRect(kFootX + side * 18 - 2, kFootY - 38, 5, 40, Colour(96, 70, 48));
    // The leaf turns about its hinge on the left post.
    const double w = 32 * std::cos(open), lift = 32 * std::sin(open) * 0.45;
    const double hx = kFootX - 16, top = kFootY - 32;
    c.FillPolygon({hx, top, hx + w, top + lift, hx + w, top + lift + 30, hx, top + 30},
                  Colour(150, 104, 60));
    for (int i = 1; i < 4; ++i) {
      const double x = hx + w * i / 4;
      c.Line(x, top + lift * i / 4, x, top + lift * i / 4 + 30, Colour(110, 74, 42));
    }
    c.Line(hx, top + 5, hx + w, top + 5 + lift, Colour(70, 70, 76));
    c.Line(hx, top + 24, hx + w, top + 24 + lift, Colour(70, 70, 76));
    c.Outline(Colour(40, 28, 18));
    out.push_back(Trimmed(c, kFootX, kFootY, 0));
  }
  return out;
}

std::vector<formats::LibraryPicture> Brazier() {
  std::vector<formats::LibraryPicture> out;
  for (int f = 0; f < 6; ++f) {
    Canvas c(kCanvasW, kCanvasH);
    c.ShadowEllipse(kFootX + 3, kFootY + 1, 10, 3);
    c.Line(kFootX - 6, kFootY, kFootX, kFootY - 14, Colour(70, 66, 64));
    c.Line(kFootX + 6, kFootY, kFootX, kFootY - 14, Colour(70, 66, 64));
    c.ShadedEllipse(kFootX, kFootY - 17, 9, 4, Colour(110, 100, 92), 0.4);
    const double sway = std::sin(f * kPi / 3) * 2;
    c.FillPolygon({kFootX - 7.0, kFootY - 18.0, kFootX + sway, kFootY - 40.0 - f % 2 * 3,
                   kFootX + 7.0, kFootY - 18.0},
                  Colour(236, 112, 32));
    c.FillPolygon({kFootX - 4.0, kFootY - 18.0, kFootX - sway * 0.5,
                   kFootY - 31.0 - (f + 1) % 2 * 2, kFootX + 4.0, kFootY - 18.0},
                  Colour(252, 196, 60));
    c.FillEllipse(kFootX, kFootY - 20, 3, 2, Colour(255, 246, 190));
    c.Outline(Colour(50, 30, 20));
    out.push_back(Trimmed(c, kFootX, kFootY, 0));
  }
  return out;
}

// 8 directions x 10 steps: a glowing head with a tail streaming behind it, its centre at the
// drawing position.
std::vector<formats::LibraryPicture> Missile(Colour core, Colour rim, bool shard) {
  std::vector<formats::LibraryPicture> out;
  for (int d = 0; d < 8; ++d)
    for (int step = 0; step < 10; ++step) {
      Canvas c(48, 48);
      const double a = d * kPi / 4, ux = std::sin(a), uy = -std::cos(a);
      for (int i = 8; i >= 0; --i) {  // the tail, fading
        const double t = i * 1.9, r = (shard ? 3.2 : 4.5) * (1 - i / 11.0);
        const double wob = shard ? 0 : std::sin(step * 0.9 + i) * 0.9;
        c.FillEllipse(24 - ux * t - uy * wob, 24 - uy * t + ux * wob, r, r,
                      rim.Mixed(Colour(60, 20, 10), i / 10.0));
      }
      if (shard) {
        c.FillPolygon({24 + ux * 9, 24 + uy * 9, 24 - uy * 3.5, 24 + ux * 3.5, 24 - ux * 5,
                       24 - uy * 5, 24 + uy * 3.5, 24 - ux * 3.5},
                      core);
        c.Line(24 - ux * 4, 24 - uy * 4, 24 + ux * 8, 24 + uy * 8, Colour(255, 255, 255));
      } else {
        const double pulse = 4.5 + std::sin(step * kPi / 5) * 0.8;
        c.FillEllipse(24, 24, pulse + 1.5, pulse + 1.5, rim);
        c.FillEllipse(24, 24, pulse, pulse, core);
        c.FillEllipse(23, 23, pulse * 0.4, pulse * 0.4, Colour(255, 255, 230));
      }
      formats::LibraryPicture p = Trimmed(c, 24, 24, 0);
      out.push_back(p);
    }
  return out;
}

}  // namespace

const FigureCatalogue& Figures() {
  static const FigureCatalogue kCatalogue = [] {
    FigureCatalogue c;
    c.groups = {std::begin(kGroups), std::end(kGroups)};
    c.parts = {{0, {1, 2}, false}, {1, {1, 2}, true}, {2, {1, 2}, true},  {3, {1, 2}, false},
               {4, {1, 2}, false}, {5, {1, 2}, true}, {6, {1, 2}, false}, {7, {1, 2}, false},
               {8, {1, 2}, false}, {9, {1, 2}, false}};
    c.monsters = {1, 2};
    c.swings = {"_101.qln", "_201.qln"};
    c.dynamic_objects = {1, 2};
    c.magic = {1, 2};
    return c;
  }();
  return kCatalogue;
}

void WriteFigures(Output& out) {
  const FigureCatalogue& cat = Figures();
  out.Write(std::to_string(cat.person_set) + ".qld",
            formats::WriteAnimationDefinition(PersonAnimations()));
  out.Write(std::to_string(cat.monster_set) + ".qld",
            formats::WriteAnimationDefinition(MonsterAnimations()));

  // Composed figures: every part layer of both families in every group, and the shadows.
  for (int family = 0; family < 2; ++family) {
    const char first = family ? 'n' : 'a';
    for (int g : cat.groups) {
      std::vector<Pose> poses;
      for (int d = 0; d < 8; ++d)
        for (int k = 0; k < FramesOf(g); ++k) poses.push_back(PersonPose(g, k));
      for (int slot = kBody; slot <= kLastSlot; ++slot)
        for (int number : {1, 2}) {
          Look look{family, slot == kBody ? number : 1, 0, 0, 0, 0};
          if (slot == kLegs) look.legs = number;
          if (slot == kTorso) look.torso = number;
          if (slot == kHair) look.hair = number;
          if (slot == kWeapon) look.weapon = number;
          if (slot == kGloves) look.gloves = number;
          if (slot == kCape) look.cape = number;
          if (slot == kShield) look.shield = number;
          if (slot == kHat) look.hat = number;
          if (slot == kPads) look.pads = number;
          std::vector<formats::LibraryPicture> pics;
          for (size_t i = 0; i < poses.size(); ++i) {
            const int d = static_cast<int>(i) / FramesOf(g);
            pics.push_back(Trimmed(PaintSlot(PersonParts(poses[i], d, look), slot), kFootX, kFootY,
                                   kFootBelowAnchor));
          }
          const std::string name = std::string(1, static_cast<char>(first + kSlotLayer[slot])) +
                                   std::to_string(number) + std::to_string(g) + ".qln";
          out.Write(".\\sprite\\" + name, Library(std::move(pics)));
        }
      std::vector<formats::LibraryPicture> shadows;
      for (size_t i = 0; i < poses.size(); ++i)
        shadows.push_back(Trimmed(PersonShadow(poses[i], static_cast<int>(i) / FramesOf(g)), kFootX,
                                  kFootY, kFootBelowAnchor));
      const std::vector<uint8_t> shadow_lib = Library(std::move(shadows));
      for (int number : {1, 2})
        out.Write(".\\sprite\\" + std::to_string(family) + std::to_string(number) +
                      std::to_string(g) + ".qln",
                  shadow_lib);
    }
  }

  // Swing trails of the group 0 blows: the weapon tip's path over the last frames.
  for (size_t w = 0; w < cat.swings.size(); ++w) {
    std::vector<formats::LibraryPicture> pics;
    const Colour trail = w == 0 ? Colour(200, 230, 255) : Colour(255, 200, 120);
    for (int d = 0; d < 8; ++d)
      for (int k = 0; k < FramesOf(0); ++k) {
        Canvas c(kCanvasW, kCanvasH);
        const bool swing = k >= 12 && k <= 16, thrust = k >= 17 && k <= 20;
        const int first = swing ? 12 : 17;
        if ((swing || thrust) && k > first) {
          for (int j = std::max(first, k - 2); j < k; ++j) {
            const Screen a = WeaponTip(PersonPose(0, j), d, 0, static_cast<int>(w) + 1);
            const Screen b = WeaponTip(PersonPose(0, j + 1), d, 0, static_cast<int>(w) + 1);
            for (int s = 0; s <= 12; ++s) {
              const double t = s / 12.0, r = 1.0 + 1.6 * t * (j - k + 3) / 2.0;
              c.FillEllipse(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, r, r,
                            trail.Scaled(0.75 + 0.25 * t));
            }
          }
        }
        pics.push_back(Trimmed(c, kFootX, kFootY, kFootBelowAnchor));
      }
    out.Write(".\\sprite\\" + cat.swings[w], Library(std::move(pics)));
  }

  // Monsters and their glow overlays.
  for (int m : cat.monsters) {
    std::vector<formats::LibraryPicture> body, glow;
    for (int d = 0; d < 8; ++d)
      for (int k = 0; k < kMonsterFrames; ++k) {
        Canvas c(kCanvasW, kCanvasH), g(kCanvasW, kCanvasH);
        if (m == 1)
          Slime(d, k, c, g);
        else
          Wolf(d, k, c, g);
        body.push_back(Trimmed(c, kFootX, kFootY, kFootBelowAnchor));
        glow.push_back(Trimmed(g, kFootX, kFootY, kFootBelowAnchor));
      }
    out.Write(".\\sprite\\z" + std::to_string(m) + ".qln", Library(std::move(body)));
    out.Write(".\\sprite\\z" + std::to_string(m) + "m.qln", Library(std::move(glow)));
  }

  out.Write(".\\sprite\\x1.qln", Library(Gate()));
  out.Write(".\\sprite\\x2.qln", Library(Brazier()));
  out.Write(".\\sprite\\y1.qln",
            Library(Missile(Colour(255, 200, 80), Colour(230, 90, 30), false)));
  out.Write(".\\sprite\\y2.qln",
            Library(Missile(Colour(200, 236, 255), Colour(90, 150, 230), true)));
}

}  // namespace assetgen
