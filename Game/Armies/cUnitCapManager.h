// The unit caps: a fixed table of army types that a side may have only a few of, and each
// side's count of its armies. Production, the HUD, the computer players and scripts ask it
// before an army is made; armies keep the counts as they are made, die and change sides.
#pragma once

#include <cstdint>

#include "Framework/Base/LevelManager.h"
#include "Game/Armies/cUnitCount.h"

class cUnitCapManager : public LevelManager<cUnitCapManager> {
public:
  virtual ~cUnitCapManager() = default;

  bool CanCreateUnit(int16_t side, int32_t typeId) const;
  // The cap of the type's first row; -1 when it has none.
  int32_t GetCap(int32_t typeId) const;
  // Every side's counts from its armies (after a saved game loads).
  void RecountAll();
  // An army of the type went from the old side to the new one.
  void Recount(int32_t typeId, int16_t oldSide, int16_t newSide);
  // The side's counts; null for a side without a record.
  cUnitCount* GetCount(int16_t side);
  const cUnitCount* GetCount(int16_t side) const { return const_cast<cUnitCapManager*>(this)->GetCount(side); }

  struct Cap {
    int32_t typeId;
    int32_t cap;
  };
  static constexpr int kCapRows = 36;
  static const Cap kCapTable[kCapRows];
  // More than this many armies of class 4, or of class 5, a side never has.
  static constexpr int32_t kClassLimit = 3;

private:
  cUnitCapManager() = default;
  friend class LevelSlot<cUnitCapManager>;
  void RecountSide(int16_t side);
  cUnitCount m_counts[8];
};
