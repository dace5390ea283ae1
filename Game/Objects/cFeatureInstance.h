// A piece of scenery on the map (a tree, a rock): a passive object with its display, listed by
// the feature table and standing in its cell's feature list.
#pragma once

#include <memory>

#include "Game/Map/cMapBlocker.h"
#include "Game/Objects/cMapObjectInstance.h"

class cFeatureInstance : public cMapObjectInstance {
public:
  // The draw category of scenery actors, and the shadow-map levels a shadowed one casts and
  // receives at.
  enum { kDrawCategory = 16, kShadowCastLevel = 2, kShadowReceiveLevel = 1 };

  // Before Load.
  cFeatureInstance() = default;
  // Its actor is made from the display's model, standing at the feature's position until the
  // feature is placed.
  cFeatureInstance(InstanceId id, int16_t displayId);
  // Takes the feature off its cell first; its lights and effects go before its actor.
  ~cFeatureInstance() override;

  // Leaves its cell, and the cells its footprint blocks.
  void RemoveFromMap() override;
  // Shadows and the stencil mark as the display and the model's materials allow.
  void AttachActors() override;
  // The base record, then where the actor stands.
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    cMapObjectInstance::Fields(f, at);
    f("position", m_position);
  }
  // A feature moved in the editor is saved where its actor stands.
  int16_t Save(cFile& stream, const StoredContext& at) override;
  // A loaded feature of a known display gets its actor from the display's model and stands on
  // its cell again; one of an unknown display is left without a display (HasDisplay), for the
  // table to drop.
  int16_t Load(cFile& stream, const StoredContext& at) override;
  // After its fields were read: its display, its actor from the display's model, and its cell
  // again. False, with a warning line, for an unknown display: the feature is then dropped.
  bool TakeLoadedPlace();
  virtual void Update(int32_t gameTime, int32_t realTime);
  // Enters the cell's feature list at that world position; false when the cell is missing or
  // holds an army.
  // Blocks the cells under its footprint, starts the display's particles and places its lights.
  virtual bool PlaceAtPosition(int16_t x, int16_t y, const float position[3]);

  cFeatureInstance* m_next = nullptr;
  cFeatureInstance* m_prev = nullptr;

private:
  // The main actor from the display's first model, at the feature's scale; a display without a
  // model to make it from leaves the feature without one, with a warning line.
  void MakeActor();
  // The footprint at the feature's heading and scale and the half side of the square it covers;
  // false when the display does not block.
  bool BlockingSquare(cMapBlocker* mask, int32_t* radius) const;
  template <class Each>
  void ForMaskedCells(int16_t x, int16_t y, Each each) const;

  std::unique_ptr<Actor> m_ownedActor;
};
