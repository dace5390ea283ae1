// The demon portal: blood for a demon owner from the resource modifications on it, a building it
// stands in for while it is built, and the portal type that, once built, becomes the type before
// it in the table, rebuilt in place with the armies around it moved out of the way.
#pragma once

#include <cstdint>
#include <vector>

#include "Game/Objects/cBuildingInstance.h"

class cPortalInstance : public cBuildingKind<cPortalInstance> {
public:
  // How far around its cell an army pushed out of the new footprint looks for a free cell.
  enum { kArmySearchRadius = 20 };

  cPortalInstance();
  explicit cPortalInstance(const cBuildingStart& start);

  void Update(int32_t gameTime, int32_t realTime) override;
  // The building's fields, then the building the portal stands in for.
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    cBuildingInstance::Fields(f, at);
    if (at.version > 54) {
      f("pendingBuildingId", m_pendingBuildingId);
      // An id the table cannot hold names no building.
      f.Check(m_pendingBuildingId == -1 || IsValidInstanceId(m_pendingBuildingId));
    } else if (F::kReading) {
      m_pendingBuildingId = -1;
    }
  }
  void ApplyUpkeep(int32_t time) override;
  void UpdateConstruction(int32_t time) override;
  float GetSoulsIncome() override { return 0.0f; }
  float GetBloodIncome() override;
  int32_t GetUpkeep() const { return 0; }

  // The building the portal stood in for dies and leaves the table.
  void ReleasePendingBuilding();
  // Replaces this portal by one of the type before it, on the same cell and under the same id;
  // the new portal, or null when none could be made (this one then stays). This object is gone
  // when it returns non-null.
  cPortalInstance* RunUpgrade();
  // An army taken off the map is put on the first free cell around `near`, or, when none is
  // free within the search radius, leaves the table. True when it stands again.
  static bool ResettleArmy(InstanceId id, GridPos near);
  // Where an army at `cell` is pushed to, out to `reach` cells from `centre` along its line.
  static GridPos PushedCell(GridPos centre, GridPos cell, int32_t reach);

  int32_t m_pendingBuildingId = -1;
  // Set when construction completes for a type that transforms: the upgrade runs once the
  // update is over, since it deletes this object.
  uint8_t m_upgradeDue = 0;
};
