// The mercenary camp: the village's values and population, without its modifications, its
// enlisting or its tooltip figures.
#pragma once

#include "Game/Objects/cVillageInstance.h"

class cMerCampInstance : public cBuildingKind<cMerCampInstance, cVillageInstance> {
public:
  cMerCampInstance();

  void AttachActors() override;
  // The building's fields, then the village's values: the camp came after the shorter village
  // blocks, so its block is always whole.
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    cBuildingInstance::Fields(f, at);
    f.Record("village", m_village, StoredContext{VillageValues::kWholeBlockVersion, at.file});
  }
  // The look; unlike the village, the loaded population is not added to the side.
  void LoadDone(const StoredContext& at);
  void ApplyUpkeep(int32_t time) override;
  void GetDisplayName(char* out, size_t outSize, char* out2, size_t out2Size) override;
  // The camp keeps no city-and-village modifications.
  int32_t OwnModificationKind() const override { return -1; }
};
