// The base of every object placed on the map: its display, its cell and world position, its
// heading and scale, its actors, and the record every saved object starts with.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/ilib/VectorDynArray.h"
#include "Game/Map/GridPos.h"
#include "Game/Map/InstanceId.h"
#include "Game/Scenario/StoredFields.h"

class Actor;
class cArmyInstance;
class cBuildingInstance;
class cMapObjectActiveInstance;
class cFile;
class cMapObjectDisplay;
class Light;
class SceneObject;

// A colour as the materials take it: blue, green, red, alpha.
struct InstanceColour {
  uint8_t b = 255, g = 255, r = 255, a = 0;
};

// Entries of an object's first list of extra actors carry the actor in their second word.
struct ActorListEntry {
  void* owner;
  Actor* actor;
};

// One of the display's lights as placed in a map sector's scene object.
struct PlacedLight {
  SceneObject* holder;  // not owned
  Light* light;         // owned by the holder
};

class cMapObjectInstance {
public:
  // Before Load: off the map, scale 1.
  cMapObjectInstance();
  cMapObjectInstance(InstanceId id, uint8_t isActive);
  virtual ~cMapObjectInstance();
  cMapObjectInstance(const cMapObjectInstance&) = delete;
  cMapObjectInstance& operator=(const cMapObjectInstance&) = delete;

  virtual bool PlaceAt(int16_t x, int16_t y);
  virtual void RemoveFromMap();
  virtual void AttachActors();
  // The record every saved object starts with; the kinds list theirs after it.
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    f("displayId", m_displayId);
    f("gridX", m_gridPos.x);
    f("gridY", m_gridPos.y);
    f("id", m_id);
    f("isActive", m_isActive);
    at.Held(HeadingHolder(), [&] { f("heading", m_heading); });
    if (at.version >= 7)
      f("scale", m_scale);
    else if (F::kReading)
      m_scale = 1.0f;
  }
  // Whose the way the object faces is (see StoredHolder): what every machine holds alike unless
  // a kind turns by a drawing of its own on each machine.
  virtual StoredHolder HeadingHolder() const { return StoredHolder::kShared; }
  virtual int16_t Save(cFile& stream, const StoredContext& at);
  // Reads into this object, which is a fresh one its owner drops when the status is not
  // kStoredOk. A whole record of an unknown display leaves the object without one
  // (HasDisplay), for the owner to drop or keep.
  virtual int16_t Load(cFile& stream, const StoredContext& at);
  virtual void UpdateVisibility(bool keep);
  virtual void OnAttached();
  // The flash and fog tint of one tick.
  virtual void TintStep();
  // The cell next to the object where a unit coming from `from` should stand, with a free
  // circle of `footprint` around it; (-1, -1) when no ring up to maxRing has one.
  virtual GridPos FindApproachCell(GridPos from, int16_t footprint, int32_t maxRing, int32_t unused,
                                   const cArmyInstance* ignored);
  virtual bool IsOnScreen();
  // The object as its kinds, or null: what a dynamic_cast answers, without its walk of the
  // class tree, for the checks made for every object every frame.
  virtual cMapObjectActiveInstance* AsActive() { return nullptr; }
  const cMapObjectActiveInstance* AsActive() const { return const_cast<cMapObjectInstance*>(this)->AsActive(); }
  virtual cBuildingInstance* AsBuilding() { return nullptr; }
  const cBuildingInstance* AsBuilding() const { return const_cast<cMapObjectInstance*>(this)->AsBuilding(); }

  // onTime below 2 ms is taken as 2: the lit phase is ramped over its two halves.
  void StartFlash(int32_t onTime, int32_t offTime, const int32_t colour[3]);
  void StopFlash() { m_flashOn = 0; }

  // Puts the display's lights into the map sectors around the object, anew; a sector's scene
  // object that already holds three lights gets none.
  void AddDisplayLights();
  // Starts the display's particle scripts on the main actor, each at its offset from the
  // actor and turned with it; nothing without a display or an actor.
  void StartDisplayParticles();
  void RemoveDisplayLights();

  int16_t GetRadius() const;
  // The radius in world units of the object's body in the rules: its display's body at the
  // object's scale. What missiles meet, how far beyond its cell the object reaches and where its
  // missiles leave from are measured by it, never by the figure as drawn.
  float GetBodyRadius() const;
  // The scale its actors are drawn at: the object's scale times its display's drawing scale.
  float GetDrawnScale() const;
  void SetScale(float scale);
  bool HasDisplay() const { return m_display != nullptr; }

  // Bytes of the base record: 19, or 15 before the scale was stored.
  static int32_t RecordSize(int32_t version) { return version >= 7 ? 19 : 15; }

  // Where the local player's fog is read; tests put their own grid here.
  static int (*s_cellVisibility)(GridPos cell, uint32_t mask);

  // Before saving: the position where its actor stands, where the editor may have moved it;
  // unchanged without an actor.
  void TakeActorPosition();

protected:
  // The steps after the whole record was read that look beyond it: the world position of the
  // stored cell and the display of the stored id. False, with a warning line, when the display
  // is unknown.
  bool SettleLoaded();
  // The cells of the square ring `ring` steps around (cx, cy) that an approach search weighs:
  // the top row from the centre rightwards, the two sides row by row, the bottom row from the
  // centre rightwards. The left halves of the top and bottom rows are passed over, so a search
  // keeps the cell it has always found where two score alike.
  template <class Consider>
  static void ConsiderApproachRing(int32_t cx, int32_t cy, int32_t ring, Consider& consider) {
    for (int32_t x = cx; x <= cx + ring; ++x) consider(x, cy - ring);
    for (int32_t y = cy - ring + 1; y <= cy + ring - 1; ++y) {
      consider(cx - ring, y);
      consider(cx + ring, y);
    }
    for (int32_t x = cx; x <= cx + ring; ++x) consider(x, cy + ring);
  }

public:
  InstanceColour m_tint;
  InstanceColour m_fogTintTarget;
  InstanceColour m_fogTint;
  InstanceColour m_flashTint;
  uint8_t m_flashOn = 0;
  uint8_t m_flashLit = 0;
  int32_t m_flashOffTime = 0;
  int32_t m_flashOnTime = 0;
  uint32_t m_flashPhaseStart = 0;
  uint32_t m_flashNextToggle = 0;
  int32_t m_flashColour[3] = {255, 255, 255};
  // Whether the object is currently shown while there is no main actor to ask.
  uint8_t m_visible = 1;

  InstanceId m_id = kNoInstance;
  uint8_t m_isActive = 0;
  int16_t m_displayId = -1;
  cMapObjectDisplay* m_display = nullptr;  // not owned
  GridPos m_gridPos;
  float m_position[3] = {0.0f, 0.0f, 0.0f};
  float m_heading = 0.0f;
  float m_scale = 1.0f;
  int16_t m_sectorIndex = -1;
  Actor* m_actor = nullptr;
  VectorDynArray<ActorListEntry> m_actorList;
  VectorDynArray<Actor*> m_extraActors;
  std::vector<PlacedLight> m_placedLights;
};
