#include "Engine/ar3d/ActorDef.h"

#include "Engine/ar3d/AnimDef.h"
#include "Engine/ar3d/AnimFile.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ilib/FixedString.h"
#include "Engine/ilib/Util.h"
#include "Engine/uti3d/TexelAnimationLibrary.h"

#include <algorithm>

void ActorDef::load_from_files(const char* folder, const char* name, uint8_t hardware_skinning, int32_t animated,
                               AnimDef* set) {
  if (loaded) return;
  FixedString file = folder ? folder : "";
  file += name ? name : "";
  file += animated ? ".AM1" : ".SMO";
  model.reset(new Model);
  if (!Util::file_exists(file)) {
    anim_file::report("Error loading 3D Model : %s", file.text);
    make_stand_in();
  } else if (!model->load(file, static_cast<int16_t>(animated != 0), hardware_skinning)) {
    make_stand_in();  // the model reported why
  } else if (animated) {
    bind_animations(folder ? folder : "", name ? name : "", set);
    guard_tracks(set);
  }
  batches_prepared = 0;
  find_texture_animation();
  loaded = 1;
}

// An empty static model of one frame: actors made from it draw nothing and move nothing.
void ActorDef::make_stand_in() {
  model.reset(new Model);
  Plane* empty = new Plane();
  empty->init(1, 0);
  empty->setup(0, 0, 0, 1);
  model->init_from_plane(empty, nullptr);
}

ActorDef* ActorDef::init_from_plane(Plane* plane, const float* sphere) {
  if (loaded) return this;
  model.reset(new Model);
  model->init_from_plane(plane, sphere);
  batches_prepared = 0;
  loaded = 1;
  return this;
}

int ActorDef::bind_animations(const char* folder, const char* name, AnimDef* set) {
  if (!set || !model || !model->plane) return 0;
  FixedString bones = folder;
  bones += name;
  bones += ".AM3";
  if (Util::file_exists(bones)) {
    if (!model->load_bone_tree(bones)) return 0;
  } else if (!set->relative || !set->bone_tree || !model->copy_bone_tree(*set->bone_tree)) {
    return 0;
  }
  if (set->relative) model->link_frames();

  bone_map.clear();
  const BoneTree* set_tree = set->bone_tree.get();
  if (set_tree && model->bone_tree->needs_map(*set_tree)) {
    // Sized for whichever is larger, so that neither a track nor a bone of the set indexes
    // past it.
    bone_map.assign(static_cast<size_t>(std::max(set->track_count, set_tree->bone_count())), BONE_NONE);
    model->bone_tree->build_map(bone_map.data(), static_cast<int32_t>(bone_map.size()), *set_tree);
  }
  return 1;
}

// The tracks may not drive frames the model lacks, nor the material tracks materials it
// lacks: whatever the bind gave, every track past the frames maps to no bone.
void ActorDef::guard_tracks(const AnimDef* set) {
  if (!set || !model || !model->plane) return;
  const int32_t frames = model->plane->frame_count;
  if (bone_map.empty() && set->track_count > frames) {
    bone_map.resize(static_cast<size_t>(set->track_count));
    for (size_t i = 0; i < bone_map.size(); ++i) bone_map[i] = static_cast<int32_t>(i);
  }
  if (!bone_map.empty() && bone_map.size() < static_cast<size_t>(set->track_count))
    bone_map.resize(static_cast<size_t>(set->track_count), BONE_NONE);
  for (int32_t& bone : bone_map)
    if (bone < 0 || bone >= frames) bone = BONE_NONE;
  if (!bone_map.empty() && set->track_count > frames)
    anim_file::report("Animation set %s: %d tracks for model %s of %d bone frames", set->name, set->track_count,
                      model->name, frames);
  material_tracks = std::min(set->material_track_count, model->plane->material_count);
  if (set->material_track_count > material_tracks)
    anim_file::report("Animation set %s: %d material tracks for model %s of %d materials", set->name,
                      set->material_track_count, model->name, model->plane->material_count);
}

void ActorDef::find_texture_animation() {
  if (texture_animation != 0 || !model) return;
  const TexelAnimationModel* entry = TexelAnimationLibrary::find_model(model->name);
  texture_animation = entry ? entry->entry_number : -1;
}

void ActorDef::deinit() {
  if (!loaded) return;
  // A definition that goes away must not stay linked in a drawing's list.
  leave_batch_list();
  release_batches();
  batches_prepared = 0;
  bone_map.clear();
  material_tracks = 0;
  if (model) model->deinit();
  model.reset();
  loaded = 0;
}
