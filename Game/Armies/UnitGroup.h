// A group of armies that act together; a building's garrison is one.
#pragma once

#include <cstdint>

class cArmyInstance;

// Not built yet: the armies' groups hold no one
class UnitGroup {
public:
  virtual ~UnitGroup() = default;
  virtual int16_t GetCount() const { return 0; }
  // Null for an index outside the group or a member that no longer exists.
  virtual cArmyInstance* GetUnit(int16_t) const { return nullptr; }
  virtual void AddUnit(int32_t) {}
  virtual void RemoveUnit(int32_t) {}
  virtual void RemoveEntry(int16_t) {}
};
