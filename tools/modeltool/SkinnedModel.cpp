/*
 * Builds the animated demo models and writes each as a skinned mesh, an animation set and a bone
 * tree. Shapes are gathered in a SkinBuilder, whose vertices are tagged with bones, and skin()
 * turns them into offsets from the bones' joints. Poses are sampled by add_action into one matrix
 * per bone and key about the same joints, so mesh and keys have to come from one skeleton at one
 * scale. generate_animated drives it all; saving a mesh also records its tints in a shared map,
 * which is why the tint textures are written last.
 */
#include "tools/modeltool/SkinnedModel.h"

#include "Platform/win32/LittleEndian.h"
#include "tools/modeltool/SideColourTextures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

namespace modeltool {

namespace {

constexpr float PI = 3.14159265f;
// Every action starts this long after the one before, so that no two share a key time.
constexpr float ACTION_SPACING = 2000.0f;

Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 mul(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float length(Vec3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// A zero-padded text field; false when the text does not fit.
bool put_text(std::vector<uint8_t>& out, const std::string& text, size_t field) {
  // Nothing is appended when the text is too long, so a false return leaves out as it was. Text
  // that fills the field exactly has no closing zero.
  if (text.size() > field) return false;
  out.insert(out.end(), text.begin(), text.end());
  out.insert(out.end(), field - text.size(), 0);
  return true;
}
bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

// --- Skinned sections

bool write_skinned_section(const SkinnedMesh& mesh, int32_t version, std::vector<uint8_t>* out, std::string* error) {
  // out is emptied first and filled while the checks go on, so after a false return it holds part
  // of a section. save_skinned goes by the result and saves no file then.
  std::vector<uint8_t>& o = *out;
  o.clear();
  if (version != 500 && version != 501) return fail(error, "a skinned section is of version 500 or 501");
  std::vector<std::string> textures;
  std::vector<int32_t> texture_index;
  for (const SkinnedMaterial& m : mesh.materials) {
    int32_t index = -1;
    if (!m.texture.empty()) {
      const auto found = std::find(textures.begin(), textures.end(), m.texture);
      // For a name not met yet, found is the end, so the index equals the size before push_back,
      // which is the slot the name is about to take. The index has to be taken first, since
      // push_back may invalidate found. Materials with the same texture share one entry; a
      // material with none keeps -1.
      index = static_cast<int32_t>(found - textures.begin());
      if (found == textures.end()) textures.push_back(m.texture);
    }
    texture_index.push_back(index);
  }
  append_le32(o, version);
  append_le32(o, mesh.frame_count);
  append_le32(o, static_cast<int32_t>(mesh.materials.size()));
  append_le32(o, static_cast<int32_t>(textures.size()));
  append_le32(o, 0);
  // The reader keeps half the stored radius.
  for (float f : {mesh.centre.x, mesh.centre.y, mesh.centre.z, mesh.radius * 2.0f}) append_le_f32(o, f);
  // Both totals run over the whole section, so many small materials can pass 65535 together even
  // when each would fit by itself.
  uint32_t strip_total = 0, vertex_total = 0;
  for (size_t i = 0; i < mesh.materials.size(); ++i) {
    const SkinnedMaterial& m = mesh.materials[i];
    const std::vector<uint16_t> strip = strip_of(m.triangles);
    // The stored count is two less than the number of indices, while all the indices follow below:
    // a strip of 10 indices is stored as 8 and then 10 values. An empty strip stores 0 and no
    // indices.
    const size_t s = strip.size() >= 2 ? strip.size() - 2 : 0;
    strip_total += static_cast<uint32_t>(s);
    vertex_total += static_cast<uint32_t>(m.vertices.size());
    if (s > 0xFFFF || strip_total > 0xFFFF || vertex_total > 0xFFFF)
      return fail(error, "a material's strip or vertices pass what a section holds");
    append_le32(o, static_cast<int32_t>(s));
    append_le32(o, static_cast<int32_t>(m.vertices.size()));
    // Colours are alpha, red, green, blue.
    for (float f : {1.0f, m.diffuse.x * 0.5f, m.diffuse.y * 0.5f, m.diffuse.z * 0.5f}) append_le_f32(o, f);
    for (float f : {1.0f, m.diffuse.x, m.diffuse.y, m.diffuse.z}) append_le_f32(o, f);
    for (float f : {1.0f, 0.0f, 0.0f, 0.0f}) append_le_f32(o, f);
    for (int k = 0; k < 4; ++k) append_le_f32(o, 0.0f);
    append_le32(o, texture_index[i]);
    for (uint16_t x : strip) append_le16(o, x);
    for (const SkinnedVertex& v : m.vertices) {
      if (v.count < 1 || v.count > 4) return fail(error, "a skinned vertex has one to four influences");
      append_le_f32(o, v.u);
      append_le_f32(o, v.v);
      // Version 501 alone carries vertex colours. The figures are written as version 500, so the
      // colours given to their shapes are dropped here and what remains is each material's diffuse
      // colour and texture.
      if (version == 501)
        for (float f : {v.colour.x, v.colour.y, v.colour.z}) append_le_f32(o, f);
      append_le32(o, 0);  // no extra words
      append_le32(o, v.count);
      for (int k = 0; k < v.count; ++k) {
        const Influence& in = v.influence[k];
        // The bone is an index into the skeleton the mesh was skinned with, so frame_count has to
        // be that skeleton's size: 16 for a figure, 2 for the chest and the buildings.
        if (in.bone < 0 || in.bone >= mesh.frame_count)
          return fail(error, "an influence names a bone the section has no frame for");
        append_le32(o, in.bone);
        append_le_f32(o, in.weight);
        for (float f : {in.offset.x, in.offset.y, in.offset.z, in.normal.x, in.normal.y, in.normal.z})
          append_le_f32(o, f);
      }
    }
  }
  for (const std::string& t : textures) {
    // Names are cut to the field, as the engine's own writer cuts them.
    char name[20] = {};
    // fen_greenmother-C0, at 18 characters, fits with two zeros after it. Names that agree in
    // their first 20 bytes would come out the same, so what tells two textures apart has to stand
    // within them.
    std::memcpy(name, t.data(), std::min(t.size(), sizeof name));
    o.insert(o.end(), name, name + 20);
    append_le32(o, 0);
  }
  for (const auto& e : mesh.extensions) {
    // No length goes between the tag and the payload, so a reader has to know from the tag how
    // much follows.
    append_le32(o, e.first);
    o.insert(o.end(), e.second.begin(), e.second.end());
  }
  append_le32(o, 0);  // ends the extension blocks
  return true;
}

// --- Bone trees

std::vector<uint8_t> write_bone_tree(const Skeleton& skeleton) {
  std::vector<uint8_t> o;
  append_le32(o, static_cast<int32_t>(skeleton.size()));
  for (size_t i = 0; i < skeleton.size(); ++i) {
    // A bone is written as its index, its name and the indices of its children. Joints are left
    // out, which is why the unscaled figure_skeleton() serves for every figure, a brute at 1.6
    // included; the scaled joints are held in the keys' matrices.
    append_le32(o, static_cast<int32_t>(i));
    char name[50] = {};
    std::memcpy(name, skeleton[i].name.data(), std::min(skeleton[i].name.size(), sizeof name));
    o.insert(o.end(), name, name + 50);
    std::vector<int32_t> children;
    // Bones know only their parent, so the children are found by a scan over the whole skeleton,
    // which lists them by rising index. For a figure's pelvis that gives 1, 10 and 13: the spine
    // and the two thighs.
    for (size_t c = 0; c < skeleton.size(); ++c)
      if (skeleton[c].parent == static_cast<int32_t>(i)) children.push_back(static_cast<int32_t>(c));
    append_le32(o, static_cast<int32_t>(children.size()));
    for (int32_t c : children) append_le32(o, c);
  }
  return o;
}

// --- Matrices

Matrix Matrix::identity() {
  Matrix r{};
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
  return r;
}

Matrix Matrix::translation(Vec3 t) {
  Matrix r = identity();
  // The shift sits in the last row, so points are row vectors multiplied from the left, and in a
  // product the left matrix acts first.
  r.m[3][0] = t.x;
  r.m[3][1] = t.y;
  r.m[3][2] = t.z;
  return r;
}

Matrix Matrix::rotation(float x, float y, float z) {
  Matrix rx = identity(), ry = identity(), rz = identity();
  rx.m[1][1] = std::cos(x), rx.m[1][2] = std::sin(x), rx.m[2][1] = -std::sin(x), rx.m[2][2] = std::cos(x);
  ry.m[0][0] = std::cos(y), ry.m[0][2] = -std::sin(y), ry.m[2][0] = std::sin(y), ry.m[2][2] = std::cos(y);
  rz.m[0][0] = std::cos(z), rz.m[0][1] = std::sin(z), rz.m[1][0] = -std::sin(z), rz.m[1][1] = std::cos(z);
  // The turn about x acts first, then y, then z. A positive quarter turn about x takes (0, 1, 0)
  // to (0, 0, 1). A limb hanging along -z therefore moves towards -y, the way a figure faces, when
  // its x turn is negative.
  return rx * ry * rz;
}

Matrix Matrix::operator*(const Matrix& b) const {
  Matrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r.m[i][j] += m[i][k] * b.m[k][j];
  return r;
}

// --- Animation sets

bool write_anim_set(const AnimSetOut& set, std::vector<uint8_t>* out, std::string* error) {
  std::vector<uint8_t>& o = *out;
  o.clear();
  append_le32(o, static_cast<int32_t>(set.tracks.size()));
  append_le32(o, static_cast<int32_t>(set.actions.size()));
  append_le32(o, 0);
  append_le32(o, 0);
  bool masked = false;
  for (const ActionOut& a : set.actions) {
    if (!put_text(o, a.action_id, 50)) return fail(error, "an ACTION_ID longer than 50 characters");
    if (a.mask.size() > 4) return fail(error, "a bone mask covers at most four bytes");
    masked = masked || !a.mask.empty();
    append_le32(o, 0);
    append_le_f32(o, a.start);
    append_le_f32(o, a.end);
  }
  for (const std::vector<AnimKeyOut>& track : set.tracks) {
    append_le32(o, static_cast<int32_t>(track.size()));
    for (const AnimKeyOut& k : track) {
      // A key is its time and 12 floats. The fourth column is (0, 0, 0, 1) for the turns and
      // shifts built here, so leaving it out loses nothing. The shift ends up as the 4th, 8th and
      // 12th float.
      append_le_f32(o, k.time);
      // The first three columns, column by column.
      for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r) append_le_f32(o, k.pose.m[r][c]);
    }
  }
  // The blocks after the tracks are optional and each begins with its tag: 1 for the material
  // tracks and markers together, 2 for the masks. One of the two lists is enough to bring in block
  // 1, and the other is then written with a count of 0.
  if (!set.material_tracks.empty() || !set.markers.empty()) {
    append_le32(o, 1);
    append_le32(o, static_cast<int32_t>(set.material_tracks.size()));
    for (const auto& material : set.material_tracks) {
      append_le32(o, static_cast<int32_t>(material.first.size()));
      for (const ColourKeyOut& k : material.first)
        for (float f : {k.time, k.red, k.green, k.blue}) append_le_f32(o, f);
      append_le32(o, static_cast<int32_t>(material.second.size()));
      for (const AlphaKeyOut& k : material.second) {
        append_le_f32(o, k.time);
        append_le_f32(o, k.alpha);
      }
    }
    append_le32(o, static_cast<int32_t>(set.markers.size()));
    for (const MarkerOut& m : set.markers) {
      append_le_f32(o, m.time);
      append_le32(o, m.track);
      if (!put_text(o, m.script, 50)) return fail(error, "a particle script name longer than 50 characters");
      o.push_back(m.mode);
    }
  }
  if (masked) {
    // One mask anywhere brings in this block, which then has an entry for every action in the
    // set's order, with length 0 for those that have none.
    append_le32(o, 2);
    for (const ActionOut& a : set.actions) {
      append_le32(o, static_cast<int32_t>(a.mask.size()));
      o.insert(o.end(), a.mask.begin(), a.mask.end());
    }
  }
  for (int32_t tag : set.bare_tags) {
    // A bare tag has no payload. 0 would end the list early, and 1 or 2 would make a reader take
    // what follows for one of the blocks above.
    if (tag == 0 || tag == 1 || tag == 2) return fail(error, "tags 0, 1 and 2 are not bare");
    append_le32(o, tag);
  }
  append_le32(o, 0);
  return true;
}

// --- Figures

const char* const UNIT_ACTIONS[7] = {"idle", "idle2", "walk", "attack", "death", "knockdown", "getup"};

namespace {

// The order is relied on in three ways. It is the row order of figure_skeleton(); it puts each
// parent before its children, as pose_matrices needs; and it keeps forearm and hand, or calf and
// foot, right after their limb, so that build_figure can write arm + 1 or thigh + 2.
enum FigureBone {
  PELVIS,
  SPINE,
  NECK,
  HEAD,
  L_UPPER_ARM,
  L_FOREARM,
  L_HAND,
  R_UPPER_ARM,
  R_FOREARM,
  R_HAND,
  L_THIGH,
  L_CALF,
  L_FOOT,
  R_THIGH,
  R_CALF,
  R_FOOT,
  FIGURE_BONES
};

// Meshes are built as static materials, each vertex tagged with its bone, then skinned.
struct SkinBuilder {
  // Held by reference, so the skeleton has to outlive the builder, and its joints must be at the
  // scale the mesh has when skin() is called.
  const Skeleton& skeleton;
  Mesh mesh;
  std::vector<std::vector<int>> bone_of;  // per material, per vertex
  std::vector<std::vector<bool>> blend_of;

  int material(Vec3 diffuse, const std::string& texture = std::string()) {
    const int m = mesh.material(diffuse);
    mesh.materials[static_cast<size_t>(m)].texture = texture;
    // Both tables grow along with the materials, because skin() looks up bone_of[material][vertex]
    // without a check and needs them to match mesh.materials index for index.
    bone_of.emplace_back();
    blend_of.emplace_back();
    return m;
  }
  Material& operator[](int m) { return mesh.materials[static_cast<size_t>(m)]; }
  // Tags the vertices added to material m since the last call with the bone.
  void tag(int m, int bone, bool blend = false) {
    const size_t n = mesh.materials[static_cast<size_t>(m)].vertices.size();
    // resize keeps the entries already there and fills just the new ones. With 24 vertices tagged
    // and 8 added since, entries 24 to 31 get this bone. So each shape has to be tagged before a
    // shape for another bone goes into the same material.
    bone_of[static_cast<size_t>(m)].resize(n, bone);
    blend_of[static_cast<size_t>(m)].resize(n, blend);
  }

  // Stores each vertex as offsets from the joints of its bones in the standing pose. No bone is
  // turned there, so an offset is a plain difference and the normal is taken over unchanged. All
  // vertices have to be tagged by then.
  SkinnedMesh skin(int32_t frames) const {
    SkinnedMesh out;
    out.frame_count = frames;
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (size_t mi = 0; mi < mesh.materials.size(); ++mi) {
      const Material& m = mesh.materials[mi];
      SkinnedMaterial sm;
      sm.diffuse = m.diffuse;
      sm.texture = m.texture;
      sm.triangles = m.triangles;
      for (size_t vi = 0; vi < m.vertices.size(); ++vi) {
        const Vertex& v = m.vertices[vi];
        const int bone = bone_of[mi][vi];
        const Bone& b = skeleton[static_cast<size_t>(bone)];
        SkinnedVertex sv{};
        sv.u = v.u;
        sv.v = v.v;
        sv.colour = v.colour;
        // A vertex near its joint bends half with the parent, so that the joint does not
        // open when the limb turns.
        const bool blend = blend_of[mi][vi] && b.parent >= 0 && length(sub(v.pos, b.joint)) < 1.6f;
        // For a figure at scale 1 the upper arm's box is 2 wide and 2 deep with its top at the
        // shoulder, so its top corners lie about 1.41 from the joint and follow the spine as well.
        // Its bottom corners, 4.5 lower, turn with the arm alone.
        sv.count = blend ? 2 : 1;
        sv.influence[0] = {bone, blend ? 0.6f : 1.0f, sub(v.pos, b.joint), v.normal};
        if (blend) {
          const Bone& p = skeleton[static_cast<size_t>(b.parent)];
          // Each offset is measured from its own bone's joint, yet both lead to the same point
          // while nothing turns. As 0.6 and 0.4 sum to 1, the blend leaves the resting mesh
          // unchanged.
          sv.influence[1] = {b.parent, 0.4f, sub(v.pos, p.joint), v.normal};
        }
        sm.vertices.push_back(sv);
        const float pos[3] = {v.pos.x, v.pos.y, v.pos.z};
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], pos[k]), hi[k] = std::max(hi[k], pos[k]);
      }
      out.materials.push_back(std::move(sm));
    }
    // lo stays above hi when there was no vertex at all; centre and radius then keep their
    // defaults. Otherwise the radius is the distance from the box's centre to the farthest vertex,
    // which can be less than half the box's diagonal.
    if (lo[0] <= hi[0]) {
      out.centre = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
      for (const Material& m : mesh.materials)
        for (const Vertex& v : m.vertices) out.radius = std::max(out.radius, length(sub(v.pos, out.centre)));
    }
    return out;
  }
};

// One bone's turn (radians about x, y, z) in an action's pose.
struct Turn {
  float x = 0, y = 0, z = 0;
};
struct Pose {
  std::array<Turn, FIGURE_BONES> turn{};
  Vec3 lift{0, 0, 0};  // of the whole figure
};

float ease(float t) { return t * t * (3 - 2 * t); }

// The pose of a figure at a fraction of an action. The figure faces -y: a limb swings forward
// by a negative turn about x.
Pose figure_pose(Figure figure, int action, float t) {
  // Actions 0 to 3 begin and end in the same pose, since their sines are 0 at t 0 and 1 and the
  // walk's cosine is 1 at both, so they can be repeated without a jump.
  Pose p;
  const float s = std::sin(2 * PI * t), c = std::cos(2 * PI * t);
  // Flyers hold their arms out, their wings on them, and beat them while they stand or go.
  const bool flyer = figure == Figure::Flyer, rider = figure == Figure::Rider;
  // A flyer's arm angle swings between 0.25 and 0.95 twice in each of the first four actions; in
  // the falls it rests at 0.6.
  const float arms = flyer ? 0.6f + (action < 4 ? 0.35f * std::sin(4 * PI * t) : 0.0f) : 0.0f;
  p.turn[L_UPPER_ARM].y = -arms;
  p.turn[R_UPPER_ARM].y = arms;
  // Set before the switch, because idle and walk add their own bob to it. The falls replace lift
  // as a whole, so no hover goes into them.
  if (flyer && action < 4) p.lift.z = 5.0f + 0.8f * std::sin(4 * PI * t);
  switch (action) {
    case 0:  // idle: breathing
      p.turn[SPINE].x = 0.03f * s;
      p.turn[L_UPPER_ARM].x = p.turn[R_UPPER_ARM].x = 0.05f * s;
      p.lift.z += 0.15f * s;
      break;
    case 1:  // idle2: a look about
      p.turn[HEAD].z = 0.6f * s;
      p.turn[SPINE].z = 0.15f * s;
      p.turn[R_UPPER_ARM].x = -0.3f * std::sin(PI * t);
      break;
    case 2:  // walk: one stride each side
      p.turn[L_THIGH].x = -0.5f * s;
      p.turn[R_THIGH].x = 0.5f * s;
      // max keeps a knee from bending the wrong way: each calf folds while its own thigh is
      // forward. At t = 0.25 s is 1, so the left thigh is at -0.5 with its calf at 0.6, while the
      // right thigh is at 0.5 with a straight knee.
      p.turn[L_CALF].x = 0.6f * std::max(0.0f, s);
      p.turn[R_CALF].x = 0.6f * std::max(0.0f, -s);
      p.turn[L_UPPER_ARM].x = 0.4f * s;
      p.turn[R_UPPER_ARM].x = -0.4f * s;
      // The body is highest as the legs pass each other, at t 0, 0.5 and 1, and lowest at full
      // stride.
      p.lift.z += 0.4f * std::fabs(c);
      break;
    case 3: {  // attack: raise the weapon, strike, recover
      // raise climbs from 0 to 1 by t = 0.4, drops to -0.25 by 0.7 and returns to 0 at the end;
      // the three pieces meet at those values, so the arm does not jump. The weapon arm, at -2.4
      // times raise, lifts to -2.4, strikes through to 0.6 and comes to rest.
      const float raise = t < 0.4f   ? ease(t / 0.4f)
                          : t < 0.7f ? 1.0f - ease((t - 0.4f) / 0.3f) * 1.25f
                                     : -0.25f * (1.0f - ease((t - 0.7f) / 0.3f));
      p.turn[R_UPPER_ARM].x = -2.4f * raise;
      p.turn[R_FOREARM].x = -0.6f * std::max(0.0f, raise);
      // A caster casts: both arms up and out, then thrown forward.
      if (figure == Figure::Caster) p.turn[L_UPPER_ARM].x = -2.4f * raise, p.turn[L_UPPER_ARM].y = -0.4f * raise;
      p.turn[SPINE].z = 0.3f * std::sin(PI * t);
      p.turn[L_THIGH].x = -0.2f * std::sin(PI * t);
      break;
    }
    case 4:    // death: falls on its back and stays
    case 5:    // knockdown: the same fall, quicker
    case 6: {  // getup: the fall backwards in time
      // f is how far down the figure is, from 0 standing to 1 lying. With t reversed, getup starts
      // in the pose in which knockdown ends.
      const float f = ease(action == 6 ? 1.0f - t : t);
      // The feet stay on the ground while the body tips, until the back lands; a rider and
      // his mount roll onto their side.
      if (rider)
        p.turn[PELVIS].y = 1.4f * f;
      else
        p.turn[PELVIS].x = -1.45f * f;
      // 13.5 is the pelvis's standing height. Halfway down the cosine is about 0.75, a drop of
      // about 3.4; at the end it would leave a height of 1.6, so the floor of 2.5 takes over and
      // the drop is 11. animate_figure then corrects the height by the figure's real lowest point.
      p.lift = {0, 0, std::max(13.5f * std::cos(1.45f * f), 2.5f) - 13.5f};
      p.turn[L_UPPER_ARM].y = -arms - 0.8f * f;
      p.turn[R_UPPER_ARM].y = arms + 0.8f * f;
      // Knees up: the thighs swing forward, the calves fold back under them.
      p.turn[L_THIGH].x = p.turn[R_THIGH].x = -0.5f * f;
      p.turn[L_CALF].x = p.turn[R_CALF].x = 0.7f * f;
      p.turn[HEAD].x = 0.3f * f;
      break;
    }
    default: break;
  }
  // This has to come last, so that it replaces the thigh and calf turns of whichever action ran
  // above: neither the walk's stride nor the bent knees of a fall reach a rider's legs.
  if (rider) {
    // In the saddle: the legs straddle the mount and stay with it.
    p.turn[L_THIGH] = {-0.3f, -0.6f, 0};
    p.turn[R_THIGH] = {-0.3f, 0.6f, 0};
    p.turn[L_CALF].x = p.turn[R_CALF].x = 0.5f;
  }
  return p;
}

// Each bone's model-space matrix: its turn about its joint, carried by its parent's.
void pose_matrices(const Skeleton& skeleton, const std::vector<Turn>& turn, Vec3 lift, std::vector<Matrix>& out) {
  // One pass is enough because a parent has a lower index than its children, so its matrix is
  // ready. The turn acts first, then the step from the parent's joint, then the parent's own
  // matrix. With no turns each matrix is a plain shift to its joint: the left forearm's step of
  // -4.5 from a shoulder at z 24 ends at 19.5.
  out.assign(skeleton.size(), Matrix::identity());
  for (size_t b = 0; b < skeleton.size(); ++b) {
    const Bone& bone = skeleton[b];
    const Matrix r = Matrix::rotation(turn[b].x, turn[b].y, turn[b].z);
    if (bone.parent < 0) {
      // lift enters at the root alone and reaches the other bones through their parents.
      out[b] = r * Matrix::translation(add(bone.joint, lift));
    } else {
      const Bone& parent = skeleton[static_cast<size_t>(bone.parent)];
      out[b] = r * Matrix::translation(sub(bone.joint, parent.joint)) * out[static_cast<size_t>(bone.parent)];
    }
  }
}

// Keys of every bone for an action sampled at `steps` + 1 even times.
void add_action(AnimSetOut& set, const Skeleton& skeleton, const char* id, float duration, int steps,
                const std::function<void(float, std::vector<Turn>&, Vec3&)>& pose) {
  // Taken before the action is added, so the first starts at 0, the second at 2000 and the third
  // at 4000, on one time line for the whole set. An action that another follows has to be shorter
  // than the spacing; the longest of a figure is 1600.
  const float start = ACTION_SPACING * static_cast<float>(set.actions.size());
  set.actions.push_back({id, start, start + duration, {}});
  set.tracks.resize(skeleton.size());
  std::vector<Turn> turn;
  std::vector<Matrix> matrices;
  // There is a key at both ends: 12 steps over 1200 give 13 keys, 100 apart. steps has to be at
  // least 1, since t is divided by it.
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    // Cleared for each key, so a pose function need set no more than the bones it moves.
    turn.assign(skeleton.size(), Turn{});
    Vec3 lift{0, 0, 0};
    pose(t, turn, lift);
    pose_matrices(skeleton, turn, lift, matrices);
    for (size_t b = 0; b < skeleton.size(); ++b) set.tracks[b].push_back({start + duration * t, matrices[b]});
  }
}

// Clamped before the cast so that a colour above 1 does not wrap round in the byte, and rounded to
// the nearest step: 0.45 gives 115.
uint8_t channel(float c) { return static_cast<uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

std::map<std::string, Vec3>& tints_named() {
  // One map for the whole run: dress_in_tints adds to it and write_tint_textures reads it. Nothing
  // here empties it, so a second run in the same process would write the first one's tints again.
  static std::map<std::string, Vec3> tints;
  return tints;
}

// The name is the colour's three bytes in hex, so equal colours share one texture: {0.45, 0.4,
// 0.36} gives tint_73665c. At 11 characters it fits both this buffer and the 20-byte name field of
// a section.
std::string tint_texture_name(Vec3 colour) {
  char name[16];
  std::snprintf(name, sizeof name, "tint_%02x%02x%02x", channel(colour.x), channel(colour.y), channel(colour.z));
  return name;
}

SkinnedMesh& dress_in_tints(SkinnedMesh& mesh) {
  for (SkinnedMaterial& m : mesh.materials) {
    // A material that already names a texture, such as a side-colour part, keeps it. The change is
    // made in place, and the same mesh is returned so that the call can stand inside another.
    if (!m.texture.empty()) continue;
    m.texture = tint_texture_name(m.diffuse);
    // emplace keeps the first colour under a name. That loses nothing, since a second colour of
    // the same name rounds to the same three bytes, and draw_tint uses no more than those.
    tints_named().emplace(m.texture, m.diffuse);
  }
  return mesh;
}

std::vector<uint8_t> draw_tint(Vec3 colour) {
  const uint8_t c[3] = {channel(colour.x), channel(colour.y), channel(colour.z)};
  std::vector<uint8_t> rgba(static_cast<size_t>(kTintSize) * kTintSize * 4);
  for (int y = 0; y < kTintSize; ++y)
    for (int x = 0; x < kTintSize; ++x) {
      // Darkens one pixel in seven along slanting lines: x 0, 7, 14 in row 0, then x 3, 10, 17 in
      // row 1.
      const int shade = (x * 3 + y * 5) % 7 == 0 ? 92 : 100;
      uint8_t* p = &rgba[(static_cast<size_t>(y) * kTintSize + x) * 4];
      for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(c[k] * shade / 100);
      p[3] = 255;
    }
  return rgba;
}

// The rows stand in the order of FigureBone, whose values also name the parents. Joints are in
// unscaled units with the ground at z 0 and the left side at negative x. Each arm and leg joint is
// at the top of the box build_figure hangs on it, so a joint moved here needs its box moved too.
const Skeleton& figure_skeleton() {
  static const Skeleton skeleton = {
      {"Bip01 Pelvis", -1, {0, 0, 13.5f}},
      {"Bip01 Spine", PELVIS, {0, 0, 16.5f}},
      {"Bip01 Neck", SPINE, {0, 0, 24.5f}},
      {"Bip01 head", NECK, {0, 0, 25.5f}},
      {"Bip01 L UpperArm", SPINE, {-4.2f, 0, 24}},
      {"Bip01 L Forearm", L_UPPER_ARM, {-4.2f, 0, 19.5f}},
      {"Bip01 L Hand", L_FOREARM, {-4.2f, 0, 15.5f}},
      {"Bip01 R UpperArm", SPINE, {4.2f, 0, 24}},
      {"Bip01 R Forearm", R_UPPER_ARM, {4.2f, 0, 19.5f}},
      {"Bip01 R Hand", R_FOREARM, {4.2f, 0, 15.5f}},
      {"Bip01 L Thigh", PELVIS, {-1.7f, 0, 13.5f}},
      {"Bip01 L Calf", L_THIGH, {-1.7f, 0, 8}},
      {"Bip01 L Foot", L_CALF, {-1.7f, 0, 2}},
      {"Bip01 R Thigh", PELVIS, {1.7f, 0, 13.5f}},
      {"Bip01 R Calf", R_THIGH, {1.7f, 0, 8}},
      {"Bip01 R Foot", R_CALF, {1.7f, 0, 2}},
  };
  return skeleton;
}

float figure_scale(Figure figure) { return figure == Figure::Brute ? 1.6f : figure == Figure::Beast ? 1.25f : 1.0f; }

namespace {

Skeleton scaled_skeleton(float scale) {
  Skeleton sk = figure_skeleton();
  for (Bone& b : sk) b.joint = mul(b.joint, scale);
  return sk;
}

}  // namespace

SkinnedMesh build_figure(Figure figure, Vec3 cloth, int detail, const std::string& side_texture, const Trim& trim) {
  const Skeleton sk = scaled_skeleton(figure_scale(figure));
  SkinBuilder b{sk, {}, {}, {}};
  Random rnd{static_cast<uint32_t>(figure) * 7919u + 17u};
  const bool brute = figure == Figure::Brute || figure == Figure::Beast;
  const float bulk = brute ? 1.3f : 1.0f;
  const Vec3 skin = figure == Figure::Beast ? Vec3{0.4f, 0.3f, 0.25f} : Vec3{0.85f, 0.66f, 0.52f};
  const Vec3 dark = mul(cloth, 0.55f);
  const Vec3 wood{0.45f, 0.3f, 0.15f}, metal{0.7f, 0.7f, 0.75f}, bone{0.9f, 0.85f, 0.7f};
  // Skinned sections keep no vertex colours: each colour that must show is a material.
  const int flesh = b.material(skin);
  const int tabard = b.material(cloth, side_texture);
  const int gear = b.material({0.45f, 0.4f, 0.36f});
  const int timber = b.material(wood);
  const int steel = b.material(metal);
  const float top = 30.0f;
  auto limb = [&](int m, int bone_index, Vec3 centre, Vec3 half, Vec3 colour) {
    // bulk widens a part but leaves its height alone, so that the parts still meet at the joints.
    // The true given to tag() lets the vertices near the joint follow the parent bone as well.
    add_box(b[m], centre, {half.x * bulk, half.y * bulk, half.z}, colour, top);
    b.tag(m, bone_index, true);
  };
  limb(tabard, PELVIS, {0, 0, 13.5f}, {3, 1.8f, 1.5f}, dark);
  limb(tabard, SPINE, {0, 0, 16.5f}, {3.2f, 2, 4}, cloth);
  limb(flesh, NECK, {0, 0, 24.5f}, {0.8f, 0.8f, 0.5f}, skin);
  if (detail == 0) {
    add_ball(b[flesh], {0, 0, 27.6f}, {2, 2, 2.3f}, 5, 8, skin, top, rnd, 0.0f);
  } else {
    add_box(b[flesh], {0, 0, 25.5f}, {1.8f, 1.8f, 2.1f}, skin, top);
  }
  // limb() has already tagged the neck in this material, so the head's vertices are the new ones.
  // They are tagged without blending, so the head turns as one stiff piece.
  b.tag(flesh, HEAD);
  for (int side = 0; side < 2; ++side) {
    const float x = side ? 4.2f : -4.2f, leg = side ? 1.7f : -1.7f;
    const int arm = side ? R_UPPER_ARM : L_UPPER_ARM;
    limb(tabard, arm, {x, 0, 19.5f}, {1, 1, 2.25f}, cloth);
    // arm + 1 and arm + 2 are the forearm and the hand: 5 and 6 on the left, where L_UPPER_ARM is
    // 4. The legs below count on from the thigh in the same way.
    limb(flesh, arm + 1, {x, 0, 15.5f}, {0.9f, 0.9f, 2}, skin);
    limb(flesh, arm + 2, {x, 0, 13.8f}, {0.8f, 0.8f, 0.85f}, skin);
    const int thigh = side ? R_THIGH : L_THIGH;
    limb(tabard, thigh, {leg, 0, 8}, {1.3f, 1.3f, 2.75f}, dark);
    limb(gear, thigh + 1, {leg, 0, 2}, {1.1f, 1.1f, 3}, b[gear].diffuse);
    limb(gear, thigh + 2, {leg, -0.8f, 0}, {1.1f, 2, 1}, b[gear].diffuse);
  }
  // What the figure carries, in its hands or on its back.
  const int segments = detail == 0 ? 6 : 4;
  switch (figure) {
    case Figure::Soldier:
    case Figure::Rider: {
      // From the starting camera, which looks steeply down on figures some forty pixels tall
      // (a model unit about a pixel), a spearman shows a grey helmet, a grey shield at his side
      // and a spear whose steel head stands well above his helmet.
      const float base = figure == Figure::Rider ? 6.0f : 3.0f;
      // A soldier's shaft runs from z 3 to 36 and its head on to 40.5, well above the helmet's tip
      // at 30.8. All of it hangs on the hand bone, so the spear swings as one piece.
      const float length = figure == Figure::Rider ? 34.0f : 33.0f;
      add_column(b[timber], {4.2f, -1.2f, base}, 0.5f, 0.5f, length, segments, wood, top);
      b.tag(timber, R_HAND);
      add_column(b[steel], {4.2f, -1.2f, base + length}, 1.1f, 0.0f, 4.5f, segments, metal, top);
      // Tagged at once, because the same material goes on to hold the shield, which belongs to the
      // left forearm, and the helmet, which belongs to the head.
      b.tag(steel, R_HAND);
      add_box(b[steel], {-5.9f, 0, 11}, {0.5f, 3.4f, 4.6f}, metal, top);   // the shield
      add_box(b[tabard], {-6.5f, 0, 14}, {0.2f, 1.3f, 1.6f}, cloth, top);  // its boss, in the side colour
      b.tag(steel, L_FOREARM);
      b.tag(tabard, L_FOREARM);
      add_column(b[steel], {0, 0, 28.2f}, 2.3f, 0.0f, 2.6f, segments, metal, top);  // a helmet
      b.tag(steel, HEAD);
      break;
    }
    case Figure::Archer: {
      // A bowman, from the same camera: a broad hat where a spearman's helmet is, a bow taller
      // than his shoulder at his side with a pale string, and a quiver whose pale fletchings
      // show on his back.
      const int pale = b.material(bone);
      add_box(b[timber], {-4.6f, -3.2f, 11.0f}, {0.5f, 0.5f, 3.5f}, wood, top);
      add_box(b[timber], {-4.6f, -2.2f, 18.0f}, {0.5f, 0.5f, 4.0f}, wood, top);
      add_box(b[timber], {-4.6f, -2.2f, 3.0f}, {0.5f, 0.5f, 4.0f}, wood, top);
      // The string spans z 3 to 27 behind three stave pieces, which fill 3 to 11, 11 to 18 and 18
      // to 26. The middle piece is set one unit farther forward, which gives the bow its bend.
      add_box(b[pale], {-4.6f, -1.4f, 3.0f}, {0.2f, 0.2f, 12.0f}, bone, top);
      b.tag(timber, L_HAND);
      b.tag(pale, L_HAND);
      add_box(b[timber], {1.4f, 2.6f, 15.5f}, {1.1f, 0.8f, 3.6f}, wood, top);
      add_box(b[pale], {1.4f, 2.6f, 22.7f}, {1.2f, 0.9f, 1.0f}, bone, top);
      b.tag(timber, SPINE);
      b.tag(pale, SPINE);
      // A demon's horns are rooted at z 28.8 and rise 4 units, so they would stick out through a
      // hat that ends at 30.5.
      if (!trim.demon) {
        const int felt = b.material({0.3f, 0.36f, 0.16f});
        add_column(b[felt], {0, 0, 28.0f}, 3.6f, 3.6f, 0.5f, segments + 2, b[felt].diffuse, top);  // its brim
        add_column(b[felt], {0, 0, 28.5f}, 2.0f, 1.4f, 2.0f, segments + 2, b[felt].diffuse, top);
        b.tag(felt, HEAD);
      }
      break;
    }
    case Figure::Brute:
      add_column(b[timber], {4.2f, -1.0f, 8}, 0.6f, 1.6f, 9.0f, segments, wood, top);
      b.tag(timber, R_HAND);
      add_box(b[gear], {0, 0, 22.5f}, {4.4f, 2.4f, 1.0f}, b[gear].diffuse, top);  // shoulder hides
      b.tag(gear, SPINE);
      break;
    case Figure::Caster:
      add_column(b[timber], {4.2f, -1.2f, 4}, 0.3f, 0.3f, 22.0f, segments, wood, top);
      b.tag(timber, R_HAND);
      add_ball(b[steel], {4.2f, -1.2f, 27.0f}, {1.1f, 1.1f, 1.1f}, 3, segments, metal, top, rnd, 0.0f);
      b.tag(steel, R_HAND);
      // The robe hangs on the pelvis without blending, so it stays stiff while the legs swing.
      add_box(b[tabard], {0, 0, 5}, {3.3f, 2.1f, 4.5f}, dark, top);  // robe
      b.tag(tabard, PELVIS);
      add_column(b[tabard], {0, 0, 28.6f}, 2.1f, 0.0f, 4.5f, segments, cloth, top);  // a pointed hood
      b.tag(tabard, HEAD);
      break;
    case Figure::Flyer:
      // Wings on the arms, so that they beat as the arms do.
      for (int side = 0; side < 2; ++side) {
        const float x = side ? 8.0f : -8.0f;
        add_box(b[tabard], {x, 1.6f, 17}, {4.5f, 0.2f, 3.5f}, dark, top);
        add_box(b[gear], {x * 1.2f, 1.6f, 14.5f}, {2.5f, 0.15f, 2.5f}, b[gear].diffuse, top);
        b.tag(tabard, side ? R_UPPER_ARM : L_UPPER_ARM);
        b.tag(gear, side ? R_UPPER_ARM : L_UPPER_ARM);
      }
      add_box(b[steel], {4.2f, -1.2f, 13}, {0.25f, 0.25f, 3.5f}, metal, top);
      b.tag(steel, R_HAND);
      break;
    case Figure::Beast:
      for (int side = 0; side < 2; ++side) {
        add_column(b[gear], {side ? 4.2f : -4.2f, -0.6f, 11}, 0.5f, 0.0f, 2.0f, segments, bone, top);
        b.tag(gear, side ? R_HAND : L_HAND);
      }
      add_column(b[gear], {0, 2.2f, 18.0f}, 1.0f, 0.0f, 4.0f, segments, bone, top, 0);  // a dorsal spine
      b.tag(gear, SPINE);
      break;
  }
  if (figure == Figure::Rider) {
    // The mount: body, neck, head, legs and tail on the pelvis, a saddle cloth in the side
    // colour; the rider's legs straddle it.
    const int hide = b.material({0.42f, 0.28f, 0.17f});
    add_box(b[hide], {0, 1.0f, 7.6f}, {2.0f, 5.5f, 2.4f}, b[hide].diffuse, top);
    add_box(b[hide], {0, -5.2f, 10.5f}, {1.0f, 1.3f, 2.8f}, b[hide].diffuse, top);
    add_box(b[hide], {0, -7.0f, 14.0f}, {0.9f, 2.2f, 1.1f}, b[hide].diffuse, top);
    for (float y : {-3.5f, 5.5f})
      for (float x : {-1.3f, 1.3f}) add_box(b[hide], {x, y, 0}, {0.55f, 0.55f, 3.9f}, b[hide].diffuse, top);
    add_box(b[hide], {0, 6.8f, 8.5f}, {0.35f, 0.4f, 2.0f}, b[hide].diffuse, top);
    // The whole mount is on one bone, so its legs do not step in the walk, and it rolls over with
    // its rider in a fall, where figure_pose turns the pelvis.
    b.tag(hide, PELVIS);
    add_box(b[tabard], {0, 0.8f, 12.2f}, {2.4f, 2.6f, 0.5f}, cloth, top);
    b.tag(tabard, PELVIS);
  }
  if (trim.demon) {
    // Horns that curve out from the brow.
    for (int side = 0; side < 2; ++side) {
      add_column(b[gear], {side ? 1.2f : -1.2f, -0.3f, 28.8f}, 0.55f, 0.0f, 4.0f, segments, bone, top,
                 side ? 1.6f : -1.6f);
      b.tag(gear, HEAD);
    }
  }
  if (trim.hero) {
    // A cape in the side colour from the shoulders down the back.
    add_box(b[tabard], {0, 2.4f, 9.5f}, {3.0f, 0.2f, 7.0f}, cloth, top);
    b.tag(tabard, SPINE);
  }
  // This has to come before skin(), which measures offsets from joints that were scaled at the
  // start: a brute's hand joint is at 15.5 * 1.6 = 24.8. The numbers above are all in unscaled
  // units.
  scale_mesh(b.mesh, figure_scale(figure));
  return b.skin(FIGURE_BONES);
}

namespace {

// The lowest point of the mesh in a pose (one model-space matrix per bone).
float lowest_in(const SkinnedMesh& mesh, const std::vector<Matrix>& pose) {
  float low = 1e30f;
  for (const SkinnedMaterial& m : mesh.materials)
    for (const SkinnedVertex& v : m.vertices) {
      // Each influence adds the height of its offset taken through the bone's matrix: the third
      // column, with the shift in the last row. The weights sum to 1, so a lift given to the root
      // moves this result by exactly as much.
      float z = 0;
      for (int i = 0; i < v.count; ++i) {
        const Influence& in = v.influence[i];
        const Matrix& x = pose[static_cast<size_t>(in.bone)];
        z += in.weight * (in.offset.x * x.m[0][2] + in.offset.y * x.m[1][2] + in.offset.z * x.m[2][2] + x.m[3][2]);
      }
      low = std::min(low, z);
    }
  return low;
}

}  // namespace

AnimSetOut animate_figure(Figure figure, const Trim& trim) {
  AnimSetOut set;
  const float scale = figure_scale(figure);
  const Skeleton sk = scaled_skeleton(scale);
  // A fall lands on the ground whatever the figure carries: each key of the falling actions
  // is lifted or lowered until the figure's lowest point touches it.
  const SkinnedMesh mesh = build_figure(figure, {1, 1, 1}, 0, std::string(), trim);
  // Both arrays go index for index with UNIT_ACTIONS and with the cases of figure_pose. Keys are
  // 100 time units apart in every action: 1200 over 12 steps, 600 over 6.
  const float durations[7] = {1200, 1600, 800, 800, 1200, 600, 900};
  const int steps[7] = {12, 16, 8, 8, 12, 6, 9};
  std::vector<Matrix> pose;
  for (int a = 0; a < 7; ++a)
    add_action(set, sk, UNIT_ACTIONS[a], durations[a], steps[a], [&](float t, std::vector<Turn>& turn, Vec3& lift) {
      const Pose p = figure_pose(figure, a, t);
      std::copy(p.turn.begin(), p.turn.end(), turn.begin());
      // figure_pose works in unscaled units, so the drop of 11 at the end of a fall is 17.6 for a
      // brute.
      lift = mul(p.lift, scale);
      if (a >= 4) {
        // These matrices serve to measure; add_action computes them again with the corrected lift.
        // One correction is enough, as a lift moves every vertex alike: with the lowest point at
        // -1.2 the lift rises by 1.2 and that point lies at 0. The other actions are left alone,
        // so a flyer keeps its hover.
        pose_matrices(sk, turn, lift, pose);
        lift.z -= lowest_in(mesh, pose);
      }
    });
  return set;
}

// --- The chest and the staged buildings

namespace {

struct Rig {
  Skeleton skeleton;
  SkinnedMesh mesh;
};

// The chest: the lid turns about its hinge at the back of the box.
Rig chest_rig(int detail) {
  Mesh m = build(Kind::Chest, detail, 3, side_colour_texture(kChestModel));
  scale_mesh(m, MODEL_SCALE);
  Rig rig;
  // The lid's joint is its hinge, scaled like the mesh to y 4.25 and z 6. It is written out here
  // rather than read from the shape, so it has to be changed along with the chest that build()
  // makes.
  rig.skeleton = {{"chest", -1, {0, 0, 0}}, {"lid", 0, {0, 0.85f * MODEL_SCALE, 1.2f * MODEL_SCALE}}};
  SkinBuilder b{rig.skeleton, std::move(m), {}, {}};
  for (size_t i = 0; i < b.mesh.materials.size(); ++i) {
    // The first material's vertices stay with the box and those of all the others turn with the
    // lid, so the order of the chest's materials matters.
    b.bone_of.emplace_back(b.mesh.materials[i].vertices.size(), i == 0 ? 0 : 1);
    b.blend_of.emplace_back(b.mesh.materials[i].vertices.size(), false);
  }
  rig.mesh = b.skin(2);
  return rig;
}

// A building on one bone, with the part that sways (its main banner, a lair's shard, a flag's
// cloth) on a second that turns about that part's lowest point.
Rig building_rig(Kind kind, int detail, uint32_t seed, const std::string& side_texture, float shade,
                 Stage stage = Stage::Whole, float scale = MODEL_SCALE) {
  Mesh m = build(kind, detail, seed, side_texture, stage);
  // Scaled before the joint is looked for below, so that the joint and the vertices are in one
  // space.
  scale_mesh(m, scale);
  for (Material& mat : m.materials) {
    // The diffuse colour also names the tint that dress_in_tints gives an untextured material, so
    // a ruin shaded by 0.5 asks for darker tints of its own.
    mat.diffuse = mul(mat.diffuse, shade);
    for (Vertex& v : mat.vertices) v.colour = mul(v.colour, shade);
  }
  Rig rig;
  Vec3 joint{0, 0, 1e30f};
  for (const Material& mat : m.materials)
    for (const Vertex& v : mat.vertices)
      if (v.bone == 1 && v.pos.z < joint.z) joint = v.pos;
  // No vertex sways, so no joint was found. The second bone still stays in the skeleton, at the
  // origin, because sway() sets turn[1] in any case.
  if (joint.z > 1e29f) joint = {0, 0, 0};
  rig.skeleton = {{"root", -1, {0, 0, 0}}, {"banner", 0, joint}};
  SkinBuilder b{rig.skeleton, std::move(m), {}, {}};
  for (const Material& mat : b.mesh.materials) {
    std::vector<int> bones;
    // The vertex's mark is used directly as an index into the skeleton above, so it may be 0 or 1
    // and nothing else.
    for (const Vertex& v : mat.vertices) bones.push_back(v.bone);
    b.blend_of.emplace_back(bones.size(), false);
    b.bone_of.push_back(std::move(bones));
  }
  rig.mesh = b.skin(2);
  return rig;
}

AnimSetOut sway(const Skeleton& skeleton, float amount, const char* action = "idle") {
  AnimSetOut set;
  add_action(set, skeleton, action, 2000, 10, [amount](float t, std::vector<Turn>& turn, Vec3&) {
    // The nod about x is three tenths of the swing and twice as fast. Both are 0 at t 0 and 1, so
    // the sway can repeat. The action lasts 2000, a whole ACTION_SPACING, so a second action added
    // to this set would share a key time with its end.
    turn[1].z = amount * std::sin(2 * PI * t);
    turn[1].x = 0.3f * amount * std::sin(4 * PI * t);
  });
  return set;
}

// Dressed in its tints, then written.
bool save_skinned(const std::string& path, SkinnedMesh mesh, int32_t version, std::string* error) {
  std::vector<uint8_t> bytes;
  // The mesh came by value, so the tints go into this copy and the caller's stays as it was. The
  // chain stops at the first failure, so a section that cannot be written leaves no file.
  return write_skinned_section(dress_in_tints(mesh), version, &bytes, error) && save_bytes(path, bytes, error);
}

bool save_set(const std::string& stem, const AnimSetOut& set, const Skeleton& skeleton, std::string* error) {
  std::vector<uint8_t> bytes;
  // The keys go into .AM2 and the bone tree into .AM3 under the same stem. Encoding comes first,
  // so a set that fails its checks leaves neither file.
  return write_anim_set(set, &bytes, error) && save_bytes(stem + ".AM2", bytes, error) &&
         save_bytes(stem + ".AM3", write_bone_tree(skeleton), error);
}

std::string folder_of(const std::string& game_folder, const char* folder, const char* under = "Models") {
  const std::filesystem::path path = std::filesystem::path(game_folder) / "Assets" / under / folder;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // The slash at the end lets callers add a file stem directly.
  return path.string() + "/";
}

}  // namespace

// Each row gives the folder, the base name of the mesh, that of the animation set, the shape, the
// cloth colour and, for some, the trim. One new row is enough for a new unit, since
// generate_animated and the side-colour lists all walk this table.
const std::vector<UnitEntry>& demo_units() {
  static const std::vector<UnitEntry> units = {
      {"Fenwardens", "fen_spearman", "fen_spearman_anims", Figure::Soldier, {0.25f, 0.45f, 0.25f}},
      {"Fenwardens", "fen_bowman", "fen_bowman_anims", Figure::Archer, {0.3f, 0.5f, 0.3f}},
      {"Fenwardens", "fen_outrider", "fen_outrider_anims", Figure::Rider, {0.35f, 0.45f, 0.2f}},
      {"Fenwardens", "fen_kiterider", "fen_kiterider_anims", Figure::Flyer, {0.3f, 0.55f, 0.45f}},
      {"Fenwardens", "fen_boggiant", "fen_boggiant_anims", Figure::Brute, {0.3f, 0.35f, 0.2f}},
      {"Fenwardens", "fen_captain", "fen_captain_anims", Figure::Soldier, {0.2f, 0.4f, 0.2f}, {true, false}},
      {"Fenwardens", "fen_greenmother", "fen_greenmother_anims", Figure::Caster, {0.35f, 0.6f, 0.3f}, {true, false}},
      {"CopperLeague", "cl_pikeman", "cl_pikeman_anims", Figure::Soldier, {0.7f, 0.45f, 0.2f}},
      {"CopperLeague", "cl_hammerman", "cl_hammerman_anims", Figure::Brute, {0.65f, 0.4f, 0.2f}},
      {"CopperLeague", "cl_crossbowman", "cl_crossbowman_anims", Figure::Archer, {0.7f, 0.5f, 0.25f}},
      {"CopperLeague", "cl_slinger", "cl_slinger_anims", Figure::Archer, {0.6f, 0.45f, 0.3f}},
      {"CopperLeague", "cl_lancer", "cl_lancer_anims", Figure::Rider, {0.75f, 0.45f, 0.2f}},
      {"CopperLeague", "cl_horsearcher", "cl_horsearcher_anims", Figure::Archer, {0.7f, 0.4f, 0.15f}},
      {"CopperLeague", "cl_gyrofly", "cl_gyrofly_anims", Figure::Flyer, {0.6f, 0.5f, 0.3f}},
      {"CopperLeague", "cl_colossus", "cl_colossus_anims", Figure::Brute, {0.55f, 0.4f, 0.25f}},
      {"CopperLeague", "cl_guildmaster", "cl_guildmaster_anims", Figure::Caster, {0.7f, 0.55f, 0.2f}, {true, false}},
      {"CopperLeague", "cl_founder", "cl_founder_anims", Figure::Caster, {0.8f, 0.6f, 0.25f}, {true, false}},
      {"Thornwild", "tw_thornling", "tw_thornling_anims", Figure::Beast, {0.35f, 0.3f, 0.15f}, {false, true}},
      {"Thornwild", "tw_barbshooter", "tw_barbshooter_anims", Figure::Archer, {0.4f, 0.3f, 0.15f}, {false, true}},
      {"Thornwild", "tw_thornwasp", "tw_thornwasp_anims", Figure::Flyer, {0.5f, 0.45f, 0.1f}, {false, true}},
      {"Thornwild", "tw_behemoth", "tw_behemoth_anims", Figure::Beast, {0.3f, 0.25f, 0.12f}, {false, true}},
      {"Thornwild", "tw_huntress", "tw_huntress_anims", Figure::Soldier, {0.4f, 0.35f, 0.2f}, {true, true}},
      {"Thornwild", "tw_thornlord", "tw_thornlord_anims", Figure::Brute, {0.35f, 0.25f, 0.1f}, {true, true}},
      {"Dreamrot", "dr_sleepwalker", "dr_sleepwalker_anims", Figure::Beast, {0.4f, 0.3f, 0.45f}, {false, true}},
      {"Dreamrot", "dr_moth", "dr_moth_anims", Figure::Flyer, {0.5f, 0.4f, 0.55f}, {false, true}},
      {"Dreamrot", "dr_rotmaw", "dr_rotmaw_anims", Figure::Brute, {0.35f, 0.25f, 0.4f}, {false, true}},
      {"Dreamrot", "dr_dreamweaver", "dr_dreamweaver_anims", Figure::Caster, {0.45f, 0.3f, 0.55f}, {true, true}},
      {"Dreamrot", "dr_somnarch", "dr_somnarch_anims", Figure::Beast, {0.3f, 0.2f, 0.35f}, {true, true}},
      {"Common", "ag_ambassador", "ag_ambassador_anims", Figure::Caster, {0.55f, 0.55f, 0.6f}},
      {"Common", "ag_spy", "ag_spy_anims", Figure::Soldier, {0.25f, 0.25f, 0.28f}},
      {"Common", "ag_succubus", "ag_succubus_anims", Figure::Flyer, {0.6f, 0.2f, 0.3f}, {false, true}},
      {"Common", "cd_husk", "cd_husk_anims", Figure::Beast, {0.45f, 0.42f, 0.35f}},
      {"Common", "mc_sellsword", "mc_sellsword_anims", Figure::Soldier, {0.5f, 0.35f, 0.3f}},
  };
  return units;
}

// The order counts: generate_animated hands out seeds along this table, from 101 for the first
// row, so a row put in the middle changes the seed of every building after it.
const std::vector<StagedEntry>& demo_staged_buildings() {
  static const std::vector<StagedEntry> buildings = {
      {"Thornwild", "tw_lair", Kind::Lair},
      {"Thornwild", "tw_greatlair", Kind::GreatLair},
      {"Dreamrot", "dr_lair", Kind::Lair},
      {"Dreamrot", "dr_greatlair", Kind::GreatLair},
      {"Fenwardens", "fen_town", Kind::Keep},
      {"Fenwardens", "fen_stronghold", Kind::Citadel},
      {"CopperLeague", "cl_town", Kind::Keep},
      {"CopperLeague", "cl_city", Kind::Citadel},
      // What a side raises beside its cities and lairs, seen going up as it is built.
      {"Common", "site_farm", Kind::Farm},
      {"Common", "site_mine", Kind::Mine},
      {"Common", "site_temple", Kind::Temple},
      {"Common", "site_altar", Kind::Altar},
      {"Common", "site_forge", Kind::Forge},
      {"Common", "site_barracks", Kind::Barracks},
      {"Common", "site_tower", Kind::WatchTower},
      {"Common", "site_stable", Kind::Stable},
      {"Common", "site_tomb", Kind::Tomb},
      {"Thornwild", "tw_rift", Kind::Gate},
      {"Thornwild", "tw_gate", Kind::Gate},
      {"Thornwild", "tw_maw", Kind::Gate},
      {"Dreamrot", "dr_rift", Kind::Gate},
      {"Dreamrot", "dr_gate", Kind::Gate},
      {"Dreamrot", "dr_maw", Kind::Gate},
  };
  return buildings;
}

// These are the names the models refer to, while side_colour_models() lists the sets that get
// drawn. Both walk the same two tables and add the chest and the standard, and they have to be
// kept in step.
std::vector<std::string> animated_side_colour_bases() {
  std::vector<std::string> bases;
  for (const UnitEntry& u : demo_units()) bases.push_back(u.model);
  for (const StagedEntry& s : demo_staged_buildings()) bases.push_back(s.model);
  bases.push_back(kChestModel);
  bases.push_back(kStandardModel);
  return bases;
}

bool generate_animated(const std::string& game_folder, std::string* error) {
  for (const UnitEntry& u : demo_units()) {
    const std::string folder = folder_of(game_folder, u.folder), stem = folder + u.model;
    const std::string side = side_colour_texture(u.model);
    // Figures are saved as version 500. The bone tree is written twice, once under the mesh's name
    // and once by save_set under the set's, because the two have different stems. A failure ends
    // the run and leaves the files already written.
    if (!save_skinned(stem + ".AM1", build_figure(u.figure, u.cloth, 0, side, u.trim), 500, error) ||
        !save_skinned(stem + "#2.AM1", build_figure(u.figure, u.cloth, 1, side, u.trim), 500, error) ||
        !save_bytes(stem + ".AM3", write_bone_tree(figure_skeleton()), error) ||
        !save_set(folder + u.anim, animate_figure(u.figure, u.trim), figure_skeleton(), error))
      return false;
  }

  // The chest plays "idle" shut and "open".
  {
    const std::string folder = folder_of(game_folder, "Common");
    const Rig rig = chest_rig(0);
    AnimSetOut set;
    // The pose function sets nothing, so all three keys hold the chest at rest with its lid shut.
    add_action(set, rig.skeleton, "idle", 1000, 2, [](float, std::vector<Turn>&, Vec3&) {});
    // The lid turns by 1.9 radians, about 109 degrees. The turn is negative because the hinge is
    // at the back, at positive y, and the front edge has to rise.
    add_action(set, rig.skeleton, "open", 800, 8,
               [](float t, std::vector<Turn>& turn, Vec3&) { turn[1].x = -1.9f * ease(t); });
    if (!save_skinned(folder + kChestModel + std::string(".AM1"), rig.mesh, 501, error) ||
        !save_skinned(folder + kChestModel + std::string("#2.AM1"), chest_rig(1).mesh, 501, error) ||
        !save_bytes(folder + kChestModel + std::string(".AM3"), write_bone_tree(rig.skeleton), error) ||
        !save_set(folder + kChestModel + std::string("_anims"), set, rig.skeleton, error))
      return false;
  }

  // One seed per building, shared by its three stages, both levels and the shadow, so that all of
  // them show the same building.
  uint32_t seed = 101;
  for (const StagedEntry& s : demo_staged_buildings()) {
    const std::string folder = folder_of(game_folder, s.folder);
    const std::string side = side_colour_texture(s.model);
    const char* const stages[3] = {"_idle", "_create", "_destroy"};
    // Being built it stands in scaffolding, its walls half up; destroyed, scorched and roofless.
    const float shades[3] = {1.0f, 1.0f, 0.5f};
    const Stage stand[3] = {Stage::Whole, Stage::Rising, Stage::Ruined};
    for (int stage = 0; stage < 3; ++stage) {
      const std::string stem = folder + s.model + stages[stage];
      // The coarser level saved below is played with the set made from this rig's skeleton, so its
      // swaying part needs its lowest point in the same place as here.
      const Rig rig = building_rig(s.kind, 0, seed, side, shades[stage], stand[stage]);
      // Made without the stage, so a rising or ruined building has the shadow volume of the whole
      // one. It is a static mesh that does not pass through building_rig, so it has to be scaled
      // here.
      Mesh shadow = shadow_volume(s.kind, seed);
      scale_mesh(shadow, MODEL_SCALE);
      std::vector<uint8_t> shadow_bytes;
      if (!save_skinned(stem + ".AM1", rig.mesh, 501, error) ||
          !save_skinned(stem + "#2.AM1", building_rig(s.kind, 1, seed, side, shades[stage], stand[stage]).mesh, 501,
                        error) ||
          // The model and its set share the name, and so the bone tree beside them.
          !save_set(stem, sway(rig.skeleton, s.kind == Kind::Lair || s.kind == Kind::GreatLair ? 0.08f : 0.3f),
                    rig.skeleton, error) ||
          !write_section_501(shadow, &shadow_bytes, error) || !save_bytes(stem + "#V.SMO", shadow_bytes, error))
        return false;
    }
    ++seed;
  }

  // The flags the selection plants where a side rallies: mortal and demon.
  for (const auto& flag : {std::make_pair("Flagh", 1.0f), std::make_pair("Flagd", 0.45f)}) {
    const std::string stem = folder_of(game_folder, "Flag", "Ardune") + flag.first;
    // Kind and seed are the same for both flags and both levels; the demon flag differs by its
    // darker shade alone.
    const Rig rig = building_rig(Kind::Flag, 0, 7, std::string(), flag.second);
    if (!save_skinned(stem + ".AM1", rig.mesh, 501, error) ||
        !save_skinned(stem + "#2.AM1", building_rig(Kind::Flag, 1, 7, std::string(), flag.second).mesh, 501, error) ||
        !save_set(stem, sway(rig.skeleton, 0.35f, "idle1"), rig.skeleton, error))
      return false;
  }
  // The standard: a flag small enough for a hand, its cloth swaying in the side's colour.
  {
    const std::string stem = folder_of(game_folder, "Common") + kStandardModel;
    const std::string side = side_colour_texture(kStandardModel);
    constexpr float kStandardScale = 2.0f;
    // At 2 instead of MODEL_SCALE's 5 the standard is two fifths the size of the planted flags.
    const Rig rig = building_rig(Kind::Flag, 0, 7, side, 1.0f, Stage::Whole, kStandardScale);
    if (!save_skinned(stem + ".AM1", rig.mesh, 501, error) ||
        !save_skinned(stem + "#2.AM1", building_rig(Kind::Flag, 1, 7, side, 1.0f, Stage::Whole, kStandardScale).mesh,
                      501, error) ||
        !save_set(stem, sway(rig.skeleton, 0.35f), rig.skeleton, error))
      return false;
  }
  // This comes last because the map of tints is complete only when each mesh above has gone
  // through save_skinned. Called earlier, it would leave later models naming tints that have no
  // file.
  return write_tint_textures(game_folder, error);
}

}  // namespace modeltool
