// What the model asks of the level's live objects: a modification tests an object's type, a
// tech completed in a building keeps its modifications in that building, the sides' incomes run
// in the object table's economy periods, a demon side's souls are its armies (within the room its side has), and the
// editor's options give a building back to the neutral side. The object table implements this and registers itself
// while it exists, so that the types and the scenario model name no simulation header; without a table there is no live
// building and no period.
#pragma once

#include <cstdint>

class cMapObjectActive;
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

  // The table in effect; null: none.
  static void Register(cLiveObjects* objects);
  static cLiveObjects* Get();

protected:
  ~cLiveObjects() = default;
};
