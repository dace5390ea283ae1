// The mercenary camp: the village's values and population, without its modifications, its
// enlisting or its tooltip figures.
#pragma once

#include "Game/Objects/cVillageInstance.h"

class cMerCampInstance : public cVillageInstance {
public:
  cMerCampInstance();
  cMerCampInstance(InstanceId id, int16_t side, int16_t typeId, const cBuildingValueTriples& values,
                   const cObjectStats& stats, const ProductionOptionList (&options)[kRaces][kProductionKinds],
                   uint8_t complete);
  cMerCampInstance(InstanceId id, int16_t side, int16_t typeId, const cObjectStats& stats, uint8_t complete);

  void AttachActors() override;
  int16_t Save(cFile& stream, const StoredContext& at) override;
  int16_t Load(cFile& stream, const StoredContext& at) override;
  void ApplyUpkeep(int32_t time) override;
  void GetDisplayName(char* out, size_t outSize, char* out2, size_t out2Size) override;
  bool AddModification(LiveModification* record) override;
  void RemoveModification(LiveModification* record) override;
  void ApplySideModifications(bool withNeutral) override;
  void RemoveSideModifications(bool withNeutral) override;

protected:
  bool KeepsVillageModifications() const override { return false; }
};
