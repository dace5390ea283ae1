// The batch state an actor definition keeps for drawing its actors back to back: per level of
// detail a copy of the level's mesh and a queue of up to 16 actors, which are drawn through
// that one mesh, the first setting the drawing state up and the others only changing the
// transform (static models) or the bone frames (models skinned on the device).
#pragma once

#include "Platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <memory>

class Actor;
class ActorDef;
class TransformFrame;
struct Plane;

constexpr int ACTOR_BATCH_LEVELS = 5;
constexpr int ACTOR_BATCH_SIZE = 16;
constexpr int ACTOR_BATCH_SLOTS = ACTOR_BATCH_LEVELS * ACTOR_BATCH_SIZE;

// The definitions with queued actors during one drawing of one render layer, in the order
// they were first queued. The drawing owns it; a definition leaves it when flushed with -1.
struct ActorBatchList {
  ActorDef* first = nullptr;
  ActorDef* last = nullptr;
};

struct PlaneDeleter {
  void operator()(Plane* p) const;
};

struct ActorBatch {
  uint8_t capacity[ACTOR_BATCH_LEVELS] = {};  // ACTOR_BATCH_SIZE where the level has a plane
  uint8_t queued[ACTOR_BATCH_LEVELS] = {};
  // Slot level x 16 + position: frame 0's world matrix of each queued static actor, and frame
  // 1's when the main plane has more than one frame.
  std::unique_ptr<D3DMATRIX[]> instance_matrices;
  std::unique_ptr<D3DMATRIX[]> second_instance_matrices;
  Actor* actors[ACTOR_BATCH_LEVELS][ACTOR_BATCH_SIZE] = {};
  uint8_t parts[ACTOR_BATCH_LEVELS][ACTOR_BATCH_SIZE] = {};
  // The queued actor's plane (its part's), whose parameter list the batch plane borrows.
  Plane* sources[ACTOR_BATCH_LEVELS][ACTOR_BATCH_SIZE] = {};
  std::unique_ptr<Plane, PlaneDeleter> planes[ACTOR_BATCH_LEVELS];
  // The bone frames of each queued skinned actor.
  TransformFrame* frames[ACTOR_BATCH_LEVELS][ACTOR_BATCH_SIZE] = {};
  ActorBatchList* list = nullptr;
  ActorDef* next = nullptr;
  ActorDef* previous = nullptr;
};
