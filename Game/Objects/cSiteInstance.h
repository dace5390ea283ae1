// The resource site: gold and food for a mortal owner from the resource modifications on it, a
// fixed rate for a demon owner, and the red demon look while a demon side holds it.
#pragma once

#include <cstdint>

#include "Game/Objects/cBuildingInstance.h"

class cFile;
class cResourceModification;

// The site's values as they are stored: most carried unchanged from the site type, the demon
// owner's two figures, and the demon-owned flag.
struct SiteValues {
  enum { kBlockSize = 25 };
  uint8_t typeHead[8] = {};
  float demonIncome = 0.0f;
  uint8_t typeMiddle[8] = {};
  int32_t demonSecond = 0;
  uint8_t demonOwned = 0;

  void Save(cFile& stream) const;
  // False on a short read or a demon rate that is no number; the values are then unchanged.
  bool Load(cFile& stream);
};

class cSiteInstance : public cBuildingInstance {
public:
  cSiteInstance();
  cSiteInstance(InstanceId id, int16_t side, int16_t typeId, const cBuildingValueTriples& values,
                const cObjectStats& stats, const ProductionOptionList (&options)[kRaces][kProductionKinds],
                uint8_t complete);
  cSiteInstance(InstanceId id, int16_t side, int16_t typeId, const cObjectStats& stats, uint8_t complete);

  void AttachActors() override;
  void Update(int32_t gameTime, int32_t realTime) override;
  int16_t Save(cFile& stream, const StoredContext& at) override;
  int16_t Load(cFile& stream, const StoredContext& at) override;
  // The site's own block after the building's record; false when it is damaged.
  bool LoadOwn(cFile& stream, int32_t version);
  void ApplyUpkeep(int32_t time) override;
  void ChangeSide(int16_t newSide, int16_t oldSide, int withFamily) override;
  void Die(cMapObjectActiveInstance* killer) override;
  float GetGoldIncome() override;
  float GetFoodIncome() override;
  float GetDemonIncome() const { return m_site.demonOwned ? m_site.demonIncome : 0.0f; }
  int32_t GetUpkeep() const { return 0; }
  void RefreshLook();

  SiteValues m_site;

private:
  void FillFromType();
  // The sum of one value of the resource modifications on the site.
  float SumResource(float (*pick)(const cResourceModification&)) const;
};
