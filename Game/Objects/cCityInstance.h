// The city: a population that grows for mortal owners and declines under demons, gold and food
// for its owner, an ambassador price while it is neutral, and economic values that the
// city-and-village modifications change. Everything else is the building's behaviour.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/GameData/cModification.h"
#include "Game/Objects/cBuildingInstance.h"

class cFile;

// The city's own values as they are stored: (base, modified, final) triples, the population
// and what the creation record carried through.
struct CityValues {
  enum { BASE = 0, MODIFIED = 1, FINAL = 2 };
  enum { kReservedBytes = 29 };
  // Bytes of the block by the version that wrote it.
  enum { kBlockSize = 147, kBlockSize13 = 83, kBlockSize10 = 71 };
  int16_t maxPopulation[3] = {};
  float growth[3] = {};
  float goldRate[3] = {};
  float foodRate[3] = {};
  float decline[3] = {};
  float soulsRate[3] = {};
  float bloodRate[3] = {};
  float population = 0.0f;
  uint8_t demonHeld = 0;
  int32_t ambassadorCost[8] = {};
  uint8_t reserved[kReservedBytes] = {};
  int16_t creationShort = 0;
  uint8_t creationByte = 0;

  // Written in the form the version reads.
  int16_t Save(cFile& stream, const StoredContext& at) const { return WriteRecord(stream, *this, at); }
  // Refuses a short read; the values are then unchanged.
  int16_t Load(cFile& stream, const StoredContext& at) { return ReadRecord(stream, *this, at); }

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    f("maxPopulation", maxPopulation);
    f("growth", growth);
    f("goldRate", goldRate);
    if (at.version >= 11)
      f("foodRate", foodRate);
    else if (F::kReading)
      std::fill(foodRate, foodRate + 3, 0.0f);
    f("decline", decline);
    f("soulsRate", soulsRate);
    f("bloodRate", bloodRate);
    f("population", population);
    f("demonHeld", demonHeld);
    if (at.version >= 14) {
      f("ambassadorCost", ambassadorCost);
      f("reserved", reserved);
      f("creationShort", creationShort);
      f("creationByte", creationByte);
    } else if (F::kReading) {
      FillOlderTail();
    }
  }
  // What a store older than the ambassador figures and the reserved area stands in for them.
  void FillOlderTail();
};

class cCityInstance : public cBuildingKind<cCityInstance> {
public:
  // Before Load.
  cCityInstance();
  explicit cCityInstance(const cBuildingStart& start);

  void AttachActors() override;
  void OnAttached() override;
  void ChangeSide(int16_t newSide, int16_t oldSide, int withFamily) override;
  void Die(cMapObjectActiveInstance* killer) override;
  // The building's name, then the ambassador price the local player would pay here, or the
  // population.
  void GetDisplayName(char* out, size_t outSize, char* out2, size_t out2Size) override;
  // City-and-village modifications change the city's own values; the rest go to the building.
  bool AddModification(LiveModification* record) override;
  void RemoveModification(LiveModification* record) override;
  int32_t OwnModificationKind() const override { return MOD_CITYVILLAGE; }
  void Update(int32_t gameTime, int32_t realTime) override;
  // The building's fields, then the city's values.
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    cBuildingInstance::Fields(f, at);
    f.Record("city", m_city, at);
  }
  // The loaded population counts for the owner from now on, and a demon-held city looks it.
  void LoadDone(const StoredContext& at);
  void ApplyUpkeep(int32_t time) override;
  void RollAttitudes() override;
  void UpdateAmbassadorCosts() override;
  float GetPopulationGrowth() override;
  float GetGoldIncome() override;
  float GetFoodIncome() override { return 0.0f; }
  float GetSoulsIncome() override { return 0.0f; }
  float GetBloodIncome() override { return 0.0f; }
  virtual void UpdatePopulation(int32_t time);
  int32_t GetUpkeep() const { return 0; }

  // Re-derives the modified values when asked, and the final ones from them.
  void RecomputeValues();
  // A demon-held city flashes red and smoulders.
  void UpdateDemonLook();
  // The line the tooltip shows under the name; empty when there is none.
  std::string CityLine();
  void ApplyCityMod(const LiveModification& record) { AddCityModTerms(record, 1); }
  void RemoveCityMod(const LiveModification& record) { AddCityModTerms(record, -1); }

  // The three delivery times of m_kindTimers: gold first.
  enum { kGoldDelivery = 0 };

  CityValues m_city;
  std::vector<LiveModification*> m_cityMods;  // not owned
  int32_t m_cityModCount = 0;
  int32_t m_nextAttachedLoss = -1;
  uint8_t m_rebuildCityValues = 0;
  uint8_t m_cityValuesChanged = 0;

private:
  void FillFromType();
  void AddCityModTerms(const LiveModification& record, int sign);
  // The base's view of the population follows the city's own figure, so that a capture or a
  // removal moves what the city holds now.
  void SyncPopulation() { m_initialPopulation = m_city.population; }
  // A demon-held city with no people loses its attached buildings one by one.
  void LoseAttachedBuildings(int32_t time);
  // A side record of 0..7, or null.
  static const class cGameSide* SideRecord(int16_t side);
};
