// The village: a population its owner counts, values that city-and-village modifications change,
// an ambassador price per side while it is neutral, its own small economy while nobody holds it,
// and the red demon look while a demon side owns it. Villages whose type is a camp can be
// enlisted by a side through the host. The mercenary camp keeps the same values with less
// behaviour (cMerCampInstance.h).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Game/GameData/cModification.h"
#include "Game/Objects/cBuildingInstance.h"

class cFile;
class cGameSide;

// The village's values as they are stored: (base, current, final) triples, the demon-owned flag,
// the population and two per-side figures.
struct VillageValues {
  enum { BASE = 0, CURRENT = 1, FINAL = 2 };
  // Bytes of the block by the version that wrote it.
  enum { kBlockSize = 147, kBlockSize13 = 83, kBlockSize10 = 71 };
  // The first version whose block is whole.
  enum { kWholeBlockVersion = 14 };
  int16_t maxPopulation[3] = {};
  float goldFraction[3] = {};
  float foodFraction[3] = {};
  float regeneration[3] = {};
  float demonDegen[3] = {};
  float soulsIncome[3] = {};
  float bloodIncome[3] = {};
  uint8_t demonOwned = 0;
  float population = 0.0f;
  int32_t ambassadorCost[8] = {};
  int32_t sideValue[8] = {};

  // Stores older than the per-side figures stand in these for them.
  enum { kOldAmbassadorCost = 10, kOldSideValue = 50 };

  // Written in the form the version reads.
  int16_t Save(cFile& stream, const StoredContext& at) const { return WriteRecord(stream, *this, at); }
  // Refuses a short read or a value that is not a number; the values are then unchanged.
  int16_t Load(cFile& stream, const StoredContext& at) { return ReadRecord(stream, *this, at); }

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    // A value that is no number would poison the owner's totals for the rest of the game.
    const auto triple = [&](const char* name, float(&t)[3]) {
      f(name, t);
      f.Check(std::isfinite(t[0]) && std::isfinite(t[1]) && std::isfinite(t[2]));
    };
    f("maxPopulation", maxPopulation);
    triple("goldFraction", goldFraction);
    if (at.version > 10)
      triple("foodFraction", foodFraction);
    else if (F::kReading)
      std::fill(foodFraction, foodFraction + 3, 0.0f);
    triple("regeneration", regeneration);
    triple("demonDegen", demonDegen);
    triple("soulsIncome", soulsIncome);
    triple("bloodIncome", bloodIncome);
    f("demonOwned", demonOwned);
    f.Check(demonOwned <= 1);
    f("population", population);
    f.Check(std::isfinite(population));
    if (at.version >= kWholeBlockVersion) {
      f("ambassadorCost", ambassadorCost);
      f("sideValue", sideValue);
    } else if (F::kReading) {
      std::fill(ambassadorCost, ambassadorCost + 8, static_cast<int32_t>(kOldAmbassadorCost));
      std::fill(sideValue, sideValue + 8, static_cast<int32_t>(kOldSideValue));
    }
  }
};

class cVillageInstance : public cBuildingKind<cVillageInstance> {
public:
  // Resources per minute that a neutral village (or camp) puts in its own store.
  struct NeutralRates {
    float gold, food, reputation, stone, blood;
  };
  enum { kPopulationTick = 1000 };

  cVillageInstance();
  explicit cVillageInstance(const cBuildingStart& start);

  void AttachActors() override;
  void Update(int32_t gameTime, int32_t realTime) override;
  // The building's fields, then the village's values.
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    cBuildingInstance::Fields(f, at);
    f.Record("village", m_village, at);
  }
  // The loaded population counts for the owner, and a demon-owned village looks it.
  void LoadDone(const StoredContext& at);
  void ApplyUpkeep(int32_t time) override;
  void ChangeSide(int16_t newSide, int16_t oldSide, int withFamily) override;
  void GetDisplayName(char* out, size_t outSize, char* out2, size_t out2Size) override;
  void Die(cMapObjectActiveInstance* killer) override;
  bool AddModification(LiveModification* record) override;
  void RemoveModification(LiveModification* record) override;
  int32_t OwnModificationKind() const override { return MOD_CITYVILLAGE; }
  void RollAttitudes() override;
  void UpdateAmbassadorCosts() override;
  float GetPopulationGrowth() override;
  float GetSoulsIncome() override;
  float GetBloodIncome() override;
  int32_t GetUpkeep() const { return 0; }

  // The ambassador price of an attitude.
  static int32_t AmbassadorCostFor(int32_t attitude);
  bool IsCampType() const;
  // The current values rebuilt when asked, then the final ones taken from them.
  void RefreshValues();
  // Population clamped to 0..final maximum, the change handed to the owner's total.
  void TickPopulation();
  // The red pulse and the "Demonize" particles while demon-owned; otherwise neither.
  void RefreshLook();

  // Enlisting a camp: the request to the host (false for a village that is no camp), the host's
  // answer, and what every machine does with it.
  bool RequestEnlist(int16_t side);
  void HandleEnlist(int16_t side);
  void ApplyEnlist(int16_t side, int16_t mode);

  VillageValues m_village;
  std::vector<LiveModification*> m_villageMods;  // not owned
  int16_t m_villageModCount = 0;
  uint8_t m_rebuildVillageValues = 0;
  uint8_t m_villageValuesChanged = 0;
  int32_t m_lastPopulationTick = -1;

protected:
  explicit cVillageInstance(int32_t kind);
  // The look refresh and the owner's race test shared with the camp.
  bool OwnerIsDemon(int16_t side) const;
  void NeutralIncome(int32_t time, const NeutralRates& rates);

private:
  void FillFromType();
  void AddTerms(const LiveModification& record, int sign);
};

#include "Game/Objects/cMerCampInstance.h"
