// What the model asks of the level's live objects: a modification tests an object's type and is
// applied to the objects in its reach, a tech completed in a building keeps its modifications in
// that building, the sides' incomes run in the object table's economy periods, a demon side's
// souls are its armies (within the room its side has), and the editor's options give a building
// back to the neutral side. The object table implements this and registers itself while it
// exists, so that the types and the scenario model name no simulation header; without a table
// there is no live building and no period.
#pragma once

#include <cstdint>

class cArmyInstance;
class cMapObjectActive;
struct GridPos;
struct LiveModification;

class cLiveObjects {
public:
  // Whether a live object has this id; its type id and its type (null when unknown) then.
  virtual bool GetObjectType(int32_t instanceId, int16_t* typeId, const cMapObjectActive** type) const = 0;
  // The live object of the id, when it has one, goes to the neutral side.
  virtual void MakeNeutral(int32_t instanceId) = 0;
  // Whether a live building has this id.
  virtual bool HasBuilding(int32_t buildingId) const = 0;
  // The building's entry for the tech, made when it has none, with the record added when one is
  // given; nothing when no live building has the id.
  virtual void AddLocalTech(int32_t buildingId, int16_t techId, LiveModification* record) = 0;
  // The building's local techs of the group go; nothing when no live building has the id.
  virtual void RemoveLocalTechGroup(int32_t buildingId, int16_t group) = 0;
  // The armies a side has, its souls (0 for a side outside the table).
  virtual int16_t GetArmyCount(int16_t side) = 0;
  // The most souls the side's armies may number.
  virtual int32_t GetMaxSouls(int16_t side) const = 0;
  // The object table's update is in a step where incomes are reset and paid.
  virtual bool IsEconomyPeriod() const = 0;
  // Where a live object stands and the radius of its body in world units (the rules' size, not
  // the drawn figure's), for the map's range queries; false when no live object has the id.
  virtual bool GetObjectPlace(int32_t instanceId, GridPos* cell, float* bodyRadius) const = 0;
  // Whether the army flies: it hovers above its cell and leaves it to what is built under it.
  virtual bool IsFlyingArmy(const cArmyInstance* army) const = 0;
  // Whether the side's list of armies holds one: an army is a start in the editor's scenario.
  virtual bool SideHasArmy(int16_t side) const = 0;

  // What modifications need of the live objects. The side of a live object and whether it is a
  // building; false when no live object has the id.
  virtual bool GetObjectSide(int32_t instanceId, int16_t* side, bool* building) const = 0;
  // The root of a building's attachment chain (the object itself when it hangs on nothing); -1
  // when no live object has the id.
  virtual int32_t GetRootBuilding(int32_t instanceId) const = 0;
  // Whether the object is the root building or attached to it.
  virtual bool IsInBuildingGroup(int32_t instanceId, int32_t rootId) const = 0;
  // The record is added to (or taken from) the object of the id; nothing when none has it.
  virtual void ModifyObject(int32_t instanceId, LiveModification* record, bool add) = 0;
  // ... to the root building and every building attached to it.
  virtual void ModifyBuildingGroup(int32_t rootId, LiveModification* record, bool add) = 0;
  // ... to every live object of the side, or of every side for -1.
  virtual void ModifyObjectsOf(int16_t side, LiveModification* record, bool add) = 0;
  // Every live object lets go of the modification records it holds.
  virtual void ForgetModifications() = 0;

  // The table in effect; null: none.
  static void Register(cLiveObjects* objects);
  static cLiveObjects* Get();

protected:
  ~cLiveObjects() = default;
};
