// Posing and drawing of parted actors: parts built from several definitions that share one
// skeleton. Like the rest of an actor's drawing this runs for every visible actor in every pass
// of every frame and allocates nothing once its scratch list has grown.
#include "Engine/ar3d/Actor.h"

#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/Morph.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/SkinMesh.h"
#include "Engine/ar3d/View.h"

#include <vector>

namespace {

const Model* model_of(const ActorDef* d) { return d && d->model ? d->model.get() : nullptr; }

// The bone map of d when it covers every track of set; a map made for another set would be read
// past its end, so such a pairing drives frames by track number instead.
const int32_t* map_for(const ActorDef* d, const AnimDef* set) {
  if (!d || d->bone_map.empty() || !set) return nullptr;
  return d->bone_map.size() >= set->tracks.size() ? d->bone_map.data() : nullptr;
}

// One material of one prepared part plane that takes part in the pass.
struct PartRun {
  Plane* plane;
  int32_t group;
  PlaneMaterial state;  // the material without its textures: equal states share one set-up
  bool done;
};

// Reused from draw to draw: drawing is not re-entrant.
std::vector<PartRun> part_runs;

bool takes_part(const PlaneMaterial& m, int32_t pass) { return m.render_layer == pass || (pass == 3 && m.glow_pass); }

// A shallow copy draws from its source's buffers, which nothing else fills when the
// definition's own plane is never drawn.
void update_part_buffers(Plane* p) {
  if (p->is_shallow && p->source)
    p->source->update_buffers();
  else
    p->update_buffers();
}

}  // namespace

bool Actor::has_part_plane() const {
  if (plane) return true;
  for (const Plane* p : part_planes)
    if (p) return true;
  return false;
}

void Actor::prepare_parts(View* view, Plane*** planes, int32_t* count) {
  const uint32_t now = animation_clock();
  const bool glow_only = View::get_glow_pass() == 2;
  int32_t listed = 0;
  int level = -1;
  bool pose_due = false;
  bool skeleton_posed = false;
  for (int i = 0; i < MAX_PARTS; ++i) {
    Plane* p = part_planes[i];
    if (!p) continue;
    const AnimDef* set = part_anims[i];
    if (anim && !set) continue;
    if (glow_only && !p->get_glow()) continue;
    if (level < 0) {
      // One level for the whole actor, so that its parts never mix levels.
      level = p->select_lod(view);
      pose_due = anim && (now != last_anim_time || level != last_lod);
    }
    int part_level = level;
    Plane* lod = part_level != 0 ? p->get_lod(&part_level, true) : nullptr;
    if (!lod) part_level = 0;
    Plane* drawn = lod ? lod : p;
    SkinMesh* skin = nullptr;
    if (anim) {
      const Model* model = model_of(part_defs[i]);
      SkinMesh* model_skin = model ? model->skin : nullptr;
      skin = model_skin && part_level != 0 ? model_skin->get_lod(part_level) : model_skin;
      // Only a skinned part with bones in its set moves; a rigid one follows the skeleton it
      // hangs on.
      if (pose_due && model_skin && set && !set->tracks.empty()) {
        const bool on_skeleton = drawn->frames == part_frames;
        // The skeleton is posed once; each part sharing it adds only its own bone rotations.
        if (on_skeleton && skeleton_posed)
          apply_bone_rotations(i);
        else
          pose_with(set, drawn, now, map_for(part_defs[i], set), i, on_skeleton);
        if (on_skeleton) skeleton_posed = true;
        if (skin) skin->deform(drawn);
      }
    }
    draw_list[listed++] = drawn;
    for (const auto& m : morphs) m->apply(drawn, skin);
  }
  if (pose_due) {
    blend_pending = 0;
    last_anim_time = now;
    last_lod = level;
  }
  for (int i = listed; i < MAX_PARTS; ++i) draw_list[i] = nullptr;
  drawn_plane = listed > 0 ? draw_list[0] : nullptr;
  if (planes) *planes = draw_list;
  if (count) *count = listed;
}

void Actor::prepare_parts_shadow_mesh(Plane** out_plane, TransformFrame** out_frame) {
  int part = 0;
  Plane* source = nullptr;
  for (; part < MAX_PARTS; ++part) {
    if (part_planes[part] && part_planes[part]->get_shadow_plane()) {
      source = part_planes[part];
      break;
    }
  }
  if (!source) return;
  Plane* s = source->get_shadow_plane();
  if (!anim) {
    *out_plane = s;
    *out_frame = frame;
    drawn_plane = s;
    return;
  }
  const uint32_t now = animation_clock();
  if (now != last_shadow_anim_time) {
    const Model* model = model_of(part_defs[part]);
    SkinMesh* skin = model && model->skin ? model->skin->get_shadow_skin() : nullptr;
    const AnimDef* set = part_anims[part] ? part_anims[part] : anim;
    pose_with(set, s, now, map_for(part_defs[part], set), part, false);
    if (skin) skin->deform(s);
    last_shadow_anim_time = now;
  }
  *out_plane = s;
  drawn_plane = s;
}

void Actor::draw_parts(View* view, int32_t pass, Plane** planes, int32_t count) {
  if (!planes) return;
  part_runs.clear();
  for (int32_t i = 0; i < count; ++i) {
    Plane* p = planes[i];
    if (!p) continue;
    apply_shadow_levels(view, p);
    const Plane* arrays = p->is_shallow && p->source ? p->source : p;
    if (p->material_count == 0 || (p->material_count > 1 && !arrays->group_ends)) {
      // Without groups by material (or any material) there are no runs to share: the plane
      // draws whole.
      update_part_buffers(p);
      p->draw(view, pass);
      continue;
    }
    for (int32_t g = 0; g < p->material_count; ++g) {
      const PlaneMaterial& m = p->materials[g];
      if (!takes_part(m, pass)) continue;
      PartRun run{p, g, m, false};
      for (TextureBase*& t : run.state.textures) t = nullptr;
      part_runs.push_back(run);
    }
  }
  const size_t n = part_runs.size();
  for (size_t a = 0; a < n; ++a) {
    PartRun& first = part_runs[a];
    if (first.done) continue;
    first.done = true;
    update_part_buffers(first.plane);
    // A run that did not draw set no render state for the others to reuse: they draw alone.
    bool drawn;
    if (first.plane->material_count == 1) {
      // A plane of one material keeps no groups: its whole draw is its one run.
      drawn = !(pass == 2 && first.plane->opaque_state == 1);
      first.plane->draw(view, pass);
    } else {
      drawn = first.plane->draw_group(view, pass, first.group, nullptr) != 0;
    }
    const Plane* previous = first.plane;
    for (size_t b = a + 1; b < n; ++b) {
      PartRun& other = part_runs[b];
      if (!drawn) break;
      if (other.done || other.plane->vertex_type != first.plane->vertex_type || !other.state.equals(first.state))
        continue;
      other.done = true;
      const bool switched = other.plane != previous;
      if (switched) update_part_buffers(other.plane);
      other.plane->draw_group_textures(view, pass, other.group, switched,
                                       switched || other.plane->frames != previous->frames);
      previous = other.plane;
    }
  }
}
