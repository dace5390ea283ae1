// The buildings of the demo: each kind its own silhouette, built from parts (houses, towers,
// walls, tents, horns, stones) in several materials, with the side colour on roofs, banners and
// glowing parts. Model units: a map cell is 12 of them once the files are scaled up.
#include <cmath>

#include "tools/modeltool/ModelTool.h"

namespace modeltool {

namespace {

constexpr float PI = 3.14159265f;

// The palette the buildings share.
constexpr Vec3 kStone{0.62f, 0.6f, 0.55f};
constexpr Vec3 kDarkStone{0.4f, 0.39f, 0.37f};
constexpr Vec3 kPlaster{0.86f, 0.8f, 0.66f};
constexpr Vec3 kTimber{0.42f, 0.28f, 0.16f};
constexpr Vec3 kThatch{0.72f, 0.6f, 0.32f};
constexpr Vec3 kTiles{0.58f, 0.26f, 0.17f};
constexpr Vec3 kFlesh{0.34f, 0.11f, 0.15f};
constexpr Vec3 kHorn{0.82f, 0.76f, 0.64f};
constexpr Vec3 kPit{0.07f, 0.03f, 0.05f};
constexpr Vec3 kField{0.42f, 0.58f, 0.2f};
constexpr Vec3 kWheat{0.82f, 0.7f, 0.3f};
constexpr Vec3 kFire{1.0f, 0.7f, 0.2f};
// The side-colour part shows its texture at full strength.
constexpr Vec3 kSideShade{0.95f, 0.95f, 0.95f};
// Without a side texture (a shadow volume's source) the part is a plain red.
constexpr Vec3 kPlainSide{0.75f, 0.15f, 0.12f};

// Where the parts of one building go.
struct Builder {
  Mesh& mesh;
  Random rnd;
  int detail;
  Stage stage;
  float top;  // the height the shading reaches its full brightness

  // Whether a part has shaped itself by the stage; a kind whose parts never ask stands unfinished
  // as a whole (unfinished()).
  mutable bool asked = false;

  int seg() const { return detail == 0 ? 10 : detail == 1 ? 7 : 5; }
  bool whole() const {
    asked = true;
    return stage == Stage::Whole;
  }
  // Walls rise to this share of their height while the building goes up or lies in ruins.
  float rise() const {
    asked = true;
    return stage == Stage::Rising ? 0.45f : stage == Stage::Ruined ? 0.7f : 1.0f;
  }

  // The material of a colour, made on first use; material 0 is the side part.
  Material& of(Vec3 colour) {
    for (size_t i = 1; i < mesh.materials.size(); ++i) {
      const Vec3& d = mesh.materials[i].diffuse;
      if (d.x == colour.x && d.y == colour.y && d.z == colour.z) return mesh.materials[i];
    }
    return mesh.materials[static_cast<size_t>(mesh.material(colour))];
  }
  Material& side() { return mesh.materials[0]; }
  Vec3 side_colour() const { return mesh.materials[0].texture.empty() ? kPlainSide : kSideShade; }

  // The vertex counts of every material, so that the parts added after can be turned as one.
  std::vector<size_t> mark() const {
    std::vector<size_t> sizes;
    for (const Material& m : mesh.materials) sizes.push_back(m.vertices.size());
    return sizes;
  }
  // Turns every vertex added since the mark about the vertical through `about`, and moves it by
  // `to`.
  void turn_since(const std::vector<size_t>& from, float angle, Vec3 about, Vec3 to = {0, 0, 0}) {
    const float c = std::cos(angle), s = std::sin(angle);
    for (size_t i = 0; i < mesh.materials.size(); ++i)
      for (size_t v = i < from.size() ? from[i] : 0; v < mesh.materials[i].vertices.size(); ++v) {
        Vertex& x = mesh.materials[i].vertices[v];
        const float px = x.pos.x - about.x, py = x.pos.y - about.y;
        x.pos = {about.x + px * c - py * s + to.x, about.y + px * s + py * c + to.y, x.pos.z + to.z};
        const float nx = x.normal.x, ny = x.normal.y;
        x.normal = {nx * c - ny * s, nx * s + ny * c, x.normal.z};
      }
  }
  void sway_since(const std::vector<size_t>& from) {
    for (size_t i = 0; i < mesh.materials.size(); ++i)
      for (size_t v = i < from.size() ? from[i] : 0; v < mesh.materials[i].vertices.size(); ++v)
        mesh.materials[i].vertices[v].bone = 1;
  }

  // Thin poles and boards about a box that is going up.
  void scaffold(Vec3 centre, Vec3 half, float height) {
    Material& wood = of(kTimber);
    const float x[2] = {centre.x - half.x - 0.5f, centre.x + half.x + 0.5f};
    const float y[2] = {centre.y - half.y - 0.5f, centre.y + half.y + 0.5f};
    for (float px : x)
      for (float py : y) add_box(wood, {px, py, centre.z}, {0.15f, 0.15f, height / 2}, kTimber, top);
    for (float level : {height * 0.4f, height * 0.8f})
      for (float py : y) add_box(wood, {centre.x, py, centre.z + level}, {half.x + 0.6f, 0.12f, 0.1f}, kTimber, top);
  }

  // Everything above the ground brought down to the stage's share of its height (the normals
  // turned to match), and while it rises, scaffolding about it to its full height: how a
  // building whose parts keep one shape shows that it is going up or has fallen.
  void unfinished() {
    float lo_x = 1e30f, hi_x = -1e30f, lo_y = 1e30f, hi_y = -1e30f, hi_z = 0.0f;
    for (const Material& m : mesh.materials)
      for (const Vertex& v : m.vertices) {
        lo_x = std::fmin(lo_x, v.pos.x), hi_x = std::fmax(hi_x, v.pos.x);
        lo_y = std::fmin(lo_y, v.pos.y), hi_y = std::fmax(hi_y, v.pos.y);
        hi_z = std::fmax(hi_z, v.pos.z);
      }
    if (lo_x > hi_x) return;
    const float k = rise();
    for (Material& m : mesh.materials)
      for (Vertex& v : m.vertices) {
        if (v.pos.z <= 0.0f) continue;
        v.pos.z *= k;
        const Vec3 n{v.normal.x, v.normal.y, v.normal.z / k};
        const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (len > 0.0f) v.normal = {n.x / len, n.y / len, n.z / len};
      }
    if (stage == Stage::Rising)
      scaffold({(lo_x + hi_x) / 2, (lo_y + hi_y) / 2, 0}, {(hi_x - lo_x) / 2, (hi_y - lo_y) / 2, 0}, hi_z);
  }

  // A cottage: plastered walls on a timber sill, a door, the roof in tiles, thatch or the side
  // colour; turned by `angle` about its own centre.
  void house(Vec3 at, float w, float d, float wall, float angle, int roof) {
    const auto from = mark();
    const Vec3 centre{0, 0, at.z};
    const float h = wall * rise();
    add_box(of(kTimber), centre, {w / 2 + 0.1f, d / 2 + 0.1f, 0.3f}, kTimber, top);
    add_box(of(kPlaster), centre, {w / 2, d / 2, h / 2}, kPlaster, top);
    if (detail == 0) add_box(of(kPit), {0, -d / 2 - 0.05f, at.z}, {0.45f, 0.1f, std::fmin(1.0f, h / 2)}, kPit, top);
    if (whole()) {
      Material& m = roof == 0 ? of(kTiles) : roof == 1 ? of(kThatch) : side();
      const Vec3 colour = roof == 0 ? kTiles : roof == 1 ? kThatch : side_colour();
      add_roof(m, centre, {w / 2 + 0.4f, d / 2 + 0.4f, 0}, at.z + wall, at.z + wall + 0.5f * d + 0.8f, colour, top);
    } else {
      // Being built or fallen, a cloth in the side colour hangs over the wall: whose it is.
      if (stage == Stage::Rising) scaffold(centre, {w / 2, d / 2, 0}, wall);
      add_box(side(), {0, -d / 2 - 0.1f, at.z + h * 0.4f}, {w * 0.3f, 0.1f, h * 0.3f}, side_colour(), top);
    }
    turn_since(from, angle, {0, 0, 0}, {at.x, at.y, 0});
  }

  // A round tower with a conical roof in the side colour.
  void tower(Vec3 base, float r, float h) {
    const float built = h * rise();
    add_column(of(kStone), base, r, r * 0.92f, built, seg(), kStone, top);
    if (whole()) {
      add_column(of(kDarkStone), {base.x, base.y, base.z + built}, r * 1.12f, r * 1.12f, 0.6f, seg(), kDarkStone, top);
      add_column(side(), {base.x, base.y, base.z + built + 0.6f}, r * 1.3f, 0.0f, r * 1.9f, seg(), side_colour(), top);
    } else {
      if (stage == Stage::Rising) scaffold(base, {r, r, 0}, h);
      add_box(side(), {base.x, base.y - r - 0.1f, base.z + built * 0.4f}, {r * 0.6f, 0.1f, built * 0.3f}, side_colour(),
              top);
    }
  }

  // A stretch of wall from a to b on the ground, with merlons along its top when near.
  void wall(Vec3 a, Vec3 b, float height, float thick) {
    const auto from = mark();
    const float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
    const float h = height * rise();
    add_box(of(kStone), {0, 0, 0}, {len / 2, thick / 2, h / 2}, kStone, top);
    if (detail == 0 && whole())
      for (float x = -len / 2 + 0.6f; x < len / 2 - 0.3f; x += 1.6f)
        add_box(of(kStone), {x, -thick / 2 + 0.2f, h}, {0.35f, 0.2f, 0.4f}, kStone, top);
    turn_since(from, std::atan2(dy, dx), {0, 0, 0}, {(a.x + b.x) / 2, (a.y + b.y) / 2, 0});
  }

  // A pole with a cloth in the side colour at its top, two vanes at right angles so that it
  // shows from any heading; `sways` puts the cloth on the swaying bone.
  void banner(Vec3 foot, float height, bool sways) {
    add_column(of(kTimber), foot, 0.15f, 0.12f, height, 4, kTimber, top);
    const auto from = mark();
    const float z = foot.z + height - 2.4f;
    add_box(side(), {foot.x + 1.55f, foot.y, z}, {1.4f, 0.12f, 1.1f}, side_colour(), top);
    add_box(side(), {foot.x, foot.y + 1.55f, z}, {0.12f, 1.4f, 1.1f}, side_colour(), top);
    if (sways) sway_since(from);
  }

  // A ring of posts with a rail, open toward -y for a gate.
  void palisade(float radius, float height, int posts) {
    Material& wood = of(kTimber);
    for (int i = 0; i < posts; ++i) {
      const float a = 2 * PI * (i + 0.5f) / posts - PI / 2;
      if (std::fabs(std::remainder(a + PI / 2, 2 * PI)) < PI / posts * 1.2f) continue;  // the gate
      add_column(wood, {radius * std::cos(a), radius * std::sin(a), 0}, 0.45f, 0.25f, height * rise(), 4, kTimber, top);
    }
  }

  // A horn or spike, curving out from the centre as it rises.
  void horn(Vec3 base, float r, float h, Vec3 colour, Material& m) {
    const float a = std::atan2(base.y, base.x);
    const size_t from = m.vertices.size();
    add_column(m, base, r, 0.0f, h, detail == 0 ? 6 : 4, colour, top, 0);
    // Lean it outward: each vertex moves out by the square of its share of the height.
    for (size_t v = from; v < m.vertices.size(); ++v) {
      Vertex& x = m.vertices[v];
      const float up = (x.pos.z - base.z) / h;
      x.pos.x += std::cos(a) * up * up * h * 0.35f;
      x.pos.y += std::sin(a) * up * up * h * 0.35f;
    }
  }
};

void hamlet(Builder& b) {
  b.palisade(12.5f, 3.2f, b.detail == 0 ? 40 : b.detail == 1 ? 26 : 16);
  const int count = b.detail == 2 ? 4 : 6;
  for (int i = 0; i < count; ++i) {
    const float a = 2 * PI * i / count + 0.5f + 0.25f * b.rnd.next();
    const float r = 7.0f + 1.2f * b.rnd.next();
    // Two of the roofs (the hall's and the next) show who holds the village.
    b.house({r * std::cos(a), r * std::sin(a), 0}, 4.6f + 1.6f * b.rnd.next(), 3.6f, 3.0f, a + PI / 2,
            i < 2 ? 2 : i % 2);
  }
  add_column(b.of(kStone), {0, 0, 0}, 1.2f, 1.2f, 1.1f, b.seg(), kStone, b.top);
  if (b.detail == 0) add_column(b.of(kPit), {0, 0, 0.2f}, 0.9f, 0.9f, 1.0f, b.seg(), kPit, b.top);
  b.banner({2.2f, -1.0f, 0}, 9.0f, true);
}

// A town (four towers) or a city (six, a donjon and a second ring of houses).
void fortress(Builder& b, bool city) {
  const float s = city ? 12.5f : 9.5f;
  const std::vector<Vec3> corners =
      city ? std::vector<Vec3>{{-s, -s, 0}, {0, -s - 1.5f, 0}, {s, -s, 0}, {s, s, 0}, {0, s + 1.5f, 0}, {-s, s, 0}}
           : std::vector<Vec3>{{-s, -s, 0}, {s, -s, 0}, {s, s, 0}, {-s, s, 0}};
  for (size_t i = 0; i < corners.size(); ++i) {
    b.wall(corners[i], corners[(i + 1) % corners.size()], city ? 6.5f : 5.5f, 1.4f);
    b.tower(corners[i], city ? 2.6f : 2.2f, city ? 13.0f : 11.0f);
  }
  // The gate in the front wall: a dark opening under a gatehouse.
  add_box(b.of(kDarkStone), {0, -s - (city ? 1.5f : 0) - 0.3f, 0}, {2.2f, 1.4f, 3.8f * b.rise()}, kDarkStone, b.top);
  if (b.detail == 0) add_box(b.of(kPit), {0, -s - (city ? 1.5f : 0) - 1.75f, 0}, {1.3f, 0.1f, 1.6f}, kPit, b.top);
  // The keep, its roof in the side colour.
  const float k = city ? 4.5f : 3.6f, kh = (city ? 15.0f : 12.0f) * b.rise();
  add_box(b.of(kStone), {0, 1, 0}, {k, k, kh / 2}, kStone, b.top);
  if (b.whole()) {
    add_roof(b.side(), {0, 1, 0}, {k + 0.5f, k + 0.5f, 0}, kh, kh + k + 1.5f, b.side_colour(), b.top);
  } else if (b.stage == Stage::Rising) {
    b.scaffold({0, 1, 0}, {k, k, 0}, kh / b.rise());
  }
  if (city) b.tower({-5.5f, 6.5f, 0}, 2.8f, 19.0f);
  const int houses = b.detail == 2 ? 2 : city ? 6 : 4;
  for (int i = 0; i < houses; ++i) {
    const float x = (i % 2 ? 1 : -1) * (k + 3.2f), y = -s + 4.5f + (i / 2) * 4.5f;
    b.house({x, y, 0}, 3.6f, 3.0f, 2.6f, i % 2 ? PI / 2 : -PI / 2, i % 3 == 0 ? 2 : 0);
  }
  b.banner({k - 0.5f, 1 - k + 0.5f, kh}, 6.0f, true);
}

// A lair: horns about a glowing pit on a mound of dark flesh; a great lair is wider, with more
// horns and three spires.
void lair(Builder& b, bool great) {
  const float r = great ? 12.0f : 9.5f;
  add_ball(b.of(kFlesh), {0, 0, -1.0f}, {r, r, great ? 5.0f : 4.0f}, b.detail == 0 ? 7 : 4, b.seg() + 2, kFlesh, b.top,
           b.rnd, 0.3f);
  add_ball(b.of(kPit), {0, 0, 2.2f}, {r * 0.45f, r * 0.45f, 1.2f}, 3, b.seg() + 2, kPit, b.top, b.rnd, 0.0f);
  // The pit glows in the side colour.
  add_ball(b.side(), {0, 0, 2.6f}, {r * 0.34f, r * 0.34f, 0.9f}, 3, b.seg() + 2, b.side_colour(), b.top, b.rnd, 0.05f);
  const int horns = b.detail == 2 ? 6 : great ? 12 : 9;
  for (int i = 0; i < horns; ++i) {
    const float a = 2 * PI * i / horns + 0.2f * b.rnd.next();
    const float d = r * (0.62f + 0.12f * b.rnd.next());
    b.horn({d * std::cos(a), d * std::sin(a), 1.5f}, 1.1f, (7.0f + 5.0f * b.rnd.next()) * b.rise(), kHorn, b.of(kHorn));
  }
  if (great)
    for (int i = 0; i < 3; ++i) {
      const float a = 2 * PI * i / 3 + PI / 2;
      add_column(b.of(kFlesh), {r * 0.8f * std::cos(a), r * 0.8f * std::sin(a), 0}, 2.2f, 0.0f, 20.0f * b.rise(),
                 b.seg(), {0.22f, 0.06f, 0.1f}, b.top);
    }
  // A shard rising from the pit, in the side colour, sways.
  const auto from = b.mark();
  add_column(b.side(), {0, 0, 2.0f}, 1.0f, 0.0f, (great ? 11.0f : 8.0f) * b.rise(), 5, b.side_colour(), b.top);
  b.sway_since(from);
}

// A portal: steps, two pillars with horns and an arch of stones about a rift in the side colour.
void gate(Builder& b) {
  add_box(b.of(kDarkStone), {0, 0, 0}, {7.5f, 3.5f, 0.5f}, kDarkStone, b.top);
  add_box(b.of(kDarkStone), {0, 0, 1}, {6.2f, 2.4f, 0.4f}, kDarkStone, b.top);
  for (int side = -1; side <= 1; side += 2) {
    add_box(b.of(kStone), {5.0f * side, 0, 1.8f}, {1.1f, 1.3f, 3.6f}, kStone, b.top);
    if (b.detail < 2) b.horn({5.6f * side, 0, 9.0f}, 0.7f, 4.5f, kHorn, b.of(kHorn));
  }
  const int stones = b.detail == 0 ? 9 : 6;
  for (int i = 0; i < stones; ++i) {
    const float a = PI * (i + 0.5f) / stones;
    const auto from = b.mark();
    add_box(b.of(kStone), {0, 0, -0.9f}, {1.2f, 1.2f, 0.9f}, kStone, b.top);
    // The stones' centres follow the half circle of radius 5 over the pillars.
    b.turn_since(from, 0, {0, 0, 0}, {5.0f * std::cos(a), 0, 9.0f + 5.0f * std::sin(a)});
  }
  add_ball(b.side(), {0, 0, 7.0f}, {3.8f, 0.35f, 5.6f}, b.detail == 0 ? 8 : 4, b.seg() + 2, b.side_colour(), b.top,
           b.rnd, 0.05f);
}

// Mercenaries: tents in the side colour inside a fence, about a fire.
void camp(Builder& b) {
  b.palisade(11.0f, 2.2f, b.detail == 0 ? 30 : b.detail == 1 ? 20 : 12);
  const int tents = b.detail == 2 ? 3 : 5;
  for (int i = 0; i < tents; ++i) {
    const float a = 2 * PI * i / tents + 0.3f;
    const auto from = b.mark();
    const float w = 3.2f + b.rnd.next(), d = 2.8f;
    add_roof(i % 2 ? b.of(kPlaster) : b.side(), {0, 0, 0}, {w / 2, d / 2, 0}, 0.2f, 3.2f,
             i % 2 ? kPlaster : b.side_colour(), b.top);
    add_box(b.of(kPit), {-w / 2 - 0.02f, 0, 0}, {0.05f, 0.5f, 0.9f}, kPit, b.top);
    b.turn_since(from, a, {0, 0, 0}, {6.5f * std::cos(a), 6.5f * std::sin(a), 0});
  }
  for (int i = 0; i < 5; ++i) {
    const float a = 2 * PI * i / 5;
    add_column(b.of(kTimber), {1.2f * std::cos(a), 1.2f * std::sin(a), 0}, 0.25f, 0.1f, 1.5f, 4, kTimber, b.top,
               -0.6f * std::cos(a));
  }
  add_column(b.of(kFire), {0, 0, 0.3f}, 0.9f, 0.0f, 2.0f, 5, kFire, b.top);
  b.banner({3.0f, 2.0f, 0}, 8.0f, true);
}

// A strategic point: a ring of standing stones about a beacon whose flame is the side colour.
void stone_circle(Builder& b) {
  const int stones = b.detail == 2 ? 6 : 9;
  for (int i = 0; i < stones; ++i) {
    const float a = 2 * PI * i / stones;
    const auto from = b.mark();
    add_box(b.of(kStone), {0, 0, 0}, {0.6f, 1.1f, 1.8f + 0.6f * b.rnd.next()}, kStone, b.top);
    if (i % 3 == 0 && b.detail == 0) add_box(b.of(kStone), {0, 0, 4.0f}, {0.7f, 2.6f, 0.35f}, kStone, b.top);
    b.turn_since(from, a, {0, 0, 0}, {8.5f * std::cos(a), 8.5f * std::sin(a), 0});
  }
  add_column(b.of(kDarkStone), {0, 0, 0}, 1.8f, 1.2f, 6.0f, b.seg(), kDarkStone, b.top);
  add_column(b.of(kDarkStone), {0, 0, 6.0f}, 1.3f, 2.0f, 1.0f, b.seg(), kDarkStone, b.top);
  add_column(b.side(), {0, 0, 7.0f}, 1.7f, 0.0f, 4.0f, b.seg(), b.side_colour(), b.top);
}

// A demon stone: a tapered obelisk banded with runes and crowned with a glow, both in the side
// colour, on broken rocks.
void obelisk(Builder& b) {
  add_column(b.of(kDarkStone), {0, 0, 0}, 2.0f, 0.8f, 10.0f, 4, {0.3f, 0.3f, 0.38f}, b.top);
  for (float z : {3.0f, 6.5f}) {
    const float r = 2.0f - 1.2f * z / 10.0f + 0.12f;
    add_column(b.side(), {0, 0, z}, r, r - 0.1f, 0.6f, 4, b.side_colour(), b.top);
  }
  add_ball(b.side(), {0, 0, 10.8f}, {0.9f, 0.9f, 0.9f}, 4, b.seg(), b.side_colour(), b.top, b.rnd, 0.0f);
  for (int i = 0; i < (b.detail == 2 ? 2 : 4); ++i) {
    const float a = 2 * PI * i / 4 + 0.4f;
    add_ball(b.of(kStone), {3.0f * std::cos(a), 3.0f * std::sin(a), 0.3f}, {0.9f, 0.8f, 0.7f}, 3, 5, kStone, b.top,
             b.rnd, 0.4f);
  }
}

// The sites about a city: each a small building of its own kind with a side-colour roof.
void site(Builder& b, Kind kind) {
  switch (kind) {
    case Kind::Farm: {
      b.house({-3.0f, 1.0f, 0}, 5.0f, 4.0f, 3.2f, 0, 2);
      for (int row = 0; row < (b.detail == 2 ? 2 : 4); ++row)
        add_box(b.of(row % 2 ? kWheat : kField), {3.5f, -4.0f + 1.6f * row, 0}, {2.6f, 0.6f, 0.3f},
                row % 2 ? kWheat : kField, b.top);
      break;
    }
    case Kind::Mine: {
      add_ball(b.of(kDarkStone), {0, 2.0f, 0}, {6.0f, 4.5f, 4.5f}, b.detail == 0 ? 6 : 4, b.seg(), kDarkStone, b.top,
               b.rnd, 0.45f);
      add_box(b.of(kPit), {0, -2.2f, 0}, {1.4f, 0.2f, 1.6f}, kPit, b.top);
      for (int side = -1; side <= 1; side += 2)
        add_box(b.of(kTimber), {1.6f * side, -2.4f, 0}, {0.25f, 0.25f, 1.8f}, kTimber, b.top);
      add_box(b.side(), {0, -2.4f, 3.6f}, {2.1f, 0.35f, 0.35f}, b.side_colour(), b.top);
      add_box(b.of(kTimber), {3.5f, -4.0f, 0.3f}, {1.0f, 0.7f, 0.5f}, kTimber, b.top);
      break;
    }
    case Kind::Temple: {
      add_box(b.of(kStone), {0, 0, 0}, {6.0f, 4.5f, 0.4f}, kStone, b.top);
      add_box(b.of(kStone), {0, 0, 0.8f}, {5.2f, 3.7f, 0.3f}, kStone, b.top);
      for (int i = 0; i < 4; ++i)
        for (int side = -1; side <= 1; side += 2)
          add_column(b.of(kPlaster), {-3.9f + 2.6f * i, 2.8f * side, 1.4f}, 0.45f, 0.4f, 5.0f, b.seg(), kPlaster,
                     b.top);
      add_box(b.of(kPlaster), {0, 0, 6.4f}, {5.0f, 3.4f, 0.35f}, kPlaster, b.top);
      add_roof(b.side(), {0, 0, 0}, {5.2f, 3.6f, 0}, 7.1f, 9.0f, b.side_colour(), b.top);
      break;
    }
    case Kind::Forge: {
      b.house({0, 0, 0}, 5.5f, 4.0f, 3.0f, 0, 2);
      // The chimney goes up with the walls; its fire burns once the forge stands.
      add_box(b.of(kDarkStone), {2.0f, 1.0f, 0}, {0.7f, 0.7f, 4.2f * b.rise()}, kDarkStone, b.top);
      add_box(b.of(kDarkStone), {-1.0f, -3.6f, 0}, {0.7f, 0.35f, 0.5f}, kDarkStone, b.top);
      if (b.whole()) add_column(b.of(kFire), {2.0f, 1.0f, 8.4f}, 0.4f, 0.0f, 0.8f, 4, kFire, b.top);
      break;
    }
    case Kind::Barracks: {
      b.house({0, 1.0f, 0}, 9.0f, 4.2f, 3.2f, 0, 2);
      for (int i = 0; i < 3; ++i)
        add_column(b.of(kTimber), {-4.0f + 1.0f * i, -3.0f, 0}, 0.12f, 0.12f, 3.0f, 4, kTimber, b.top, 0.3f);
      b.banner({4.5f, -2.8f, 0}, 7.0f, false);
      break;
    }
    case Kind::WatchTower: {
      b.tower({0, 0, 0}, 2.4f, 13.0f);
      add_box(b.of(kTimber), {0, 0, 9.0f}, {3.0f, 3.0f, 0.3f}, kTimber, b.top);
      break;
    }
    case Kind::Stable: {
      b.house({0, 2.0f, 0}, 8.0f, 3.6f, 2.4f, 0, 2);
      for (int i = 0; i < (b.detail == 2 ? 3 : 6); ++i)
        add_box(b.of(kTimber), {-4.0f + 1.6f * i, -3.0f, 0}, {0.15f, 0.15f, 0.8f}, kTimber, b.top);
      add_box(b.of(kTimber), {0, -3.0f, 1.1f}, {4.2f, 0.08f, 0.1f}, kTimber, b.top);
      break;
    }
    case Kind::Tomb: {
      add_box(b.of(kStone), {0, 0, 0}, {3.5f, 2.5f, 0.4f}, kStone, b.top);
      add_box(b.of(kDarkStone), {0, 0.6f, 0.8f}, {1.6f, 0.5f, 3.0f}, kDarkStone, b.top);
      add_box(b.side(), {0, -0.5f, 0.8f}, {2.4f, 1.2f, 0.35f}, b.side_colour(), b.top);
      break;
    }
    case Kind::Altar: {
      add_column(b.of(kDarkStone), {0, 0, 0}, 4.0f, 3.5f, 0.8f, b.seg(), kDarkStone, b.top);
      add_box(b.of(kFlesh), {0, 0, 0.8f}, {1.8f, 1.0f, 0.7f}, kFlesh, b.top);
      add_ball(b.side(), {0, 0, 2.9f}, {0.8f, 0.8f, 0.8f}, 4, b.seg(), b.side_colour(), b.top, b.rnd, 0.0f);
      for (int i = 0; i < 4; ++i) {
        const float a = PI / 4 + PI / 2 * i;
        b.horn({3.0f * std::cos(a), 3.0f * std::sin(a), 0.8f}, 0.5f, 4.0f, kHorn, b.of(kHorn));
      }
      break;
    }
    default: break;
  }
}

}  // namespace

bool build_building(Kind kind, int detail, uint32_t seed, const std::string& side_texture, Stage stage, Mesh* mesh) {
  if (static_cast<int>(kind) < static_cast<int>(Kind::Hamlet) || static_cast<int>(kind) > static_cast<int>(Kind::Altar))
    return false;
  *mesh = Mesh();
  Material& side = mesh->materials[static_cast<size_t>(mesh->material(side_texture.empty() ? kPlainSide : kSideShade))];
  side.texture = side_texture;
  Builder b{*mesh, Random{seed * 2654435761u + 12345u}, detail, stage, 16.0f};
  switch (kind) {
    case Kind::Hamlet: hamlet(b); break;
    case Kind::Keep: fortress(b, false); break;
    case Kind::Citadel: fortress(b, true); break;
    case Kind::Lair: lair(b, false); break;
    case Kind::GreatLair: lair(b, true); break;
    case Kind::Gate: gate(b); break;
    case Kind::Camp: camp(b); break;
    case Kind::StoneCircle: stone_circle(b); break;
    case Kind::Obelisk: obelisk(b); break;
    default: site(b, kind); break;
  }
  if (stage != Stage::Whole && !b.asked) b.unfinished();
  return true;
}

}  // namespace modeltool
