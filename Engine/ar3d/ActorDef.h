// What every actor of one kind shares: the loaded model and, for an animated model, the bone
// map that lets an animation set drive it though its bones are ordered differently. Made from
// model files or around a plane that already exists.
#pragma once

#include "Engine/ar3d/ActorBatch.h"
#include "Engine/ar3d/Model.h"

#include <cstdint>
#include <memory>
#include <vector>

class Actor;
class AnimDef;
class View;
struct Plane;

class ActorDef {
public:
  ActorDef() = default;
  ~ActorDef() { deinit(); }
  ActorDef(const ActorDef&) = delete;
  ActorDef& operator=(const ActorDef&) = delete;

  // Loads folder + name + ".AM1" (animated) or ".SMO" and binds an animated model to the set.
  // Nothing when loaded. A model file that is missing or cannot be read is reported and the
  // definition is made around an empty plane instead, so that its actors draw nothing rather
  // than end the program: the data naming the model may come from another machine.
  void load_from_files(const char* folder, const char* name, uint8_t hardware_skinning, int32_t animated, AnimDef* set);
  // Adopts the plane; sphere is centre x, y, z and radius, or null to compute it.
  ActorDef* init_from_plane(Plane* plane, const float* sphere);
  // 1 when the model was bound to the set.
  int bind_animations(const char* folder, const char* name, AnimDef* set);
  void find_texture_animation();
  void deinit();

  // Batched drawing. prepare_batches builds the batch planes and matrix arrays, once per
  // loaded definition. queue_instance gives 1 when the actor is taken care of (queued, or
  // nothing to draw in this layer) and 0 when the caller must draw it itself; layer is 1, 2 or
  // 3. flush_batches draws the queued actors of one level, or of every level when level is -1,
  // which also takes the definition out of its list.
  void prepare_batches();
  int queue_instance(Actor* actor, int32_t part, View* view, int32_t layer, ActorBatchList* list);
  void flush_batches(View* view, int32_t layer, int32_t level);

  uint8_t loaded = 0;
  std::unique_ptr<Model> model;
  // One entry per track (at least) of the bound set: the model frame it drives or BONE_NONE.
  // Empty when track i drives frame i.
  std::vector<int32_t> bone_map;
  int32_t batches_prepared = 0;
  ActorBatch batch;
  // 1-based entry of the texture-animation table named after the model, -1 none, 0 not looked
  // up.
  int32_t texture_animation = 0;
  // The material tracks of the bound set that this model has materials for: only these may be
  // sampled onto it.
  int32_t material_tracks = 0;

private:
  void make_stand_in();
  void guard_tracks(const AnimDef* set);
  bool batchable() const;
  bool skinned_batches() const;
  void release_batches();
  void leave_batch_list();
};
