// A side's computer player: it keeps a census of the side's armies and settlements, pays the
// side a steady bonus income and runs its managers' steps in a fixed order. The object code
// tells it of armies made, lost, converted, hurt and queued for production.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Engine/ilib/VectorDynArray.h"
#include "Game/AI/AIBase.h"
#include "Game/AI/AIBudgetManager.h"
#include "Game/AI/AIBuildingManager.h"
#include "Game/AI/cAIMilitaryManager.h"
#include "Game/AI/cResourcePool.h"
#include "Game/Map/GridPos.h"

class cArmyInstance;
class cBuildingInstance;
class cMapObjectActiveInstance;

// The bias factors scripts set: the constants' values are these indexes.
enum AIBias : int32_t {
  ATTACK_BIAS = 0,
  DEFENSE_BIAS = 1,
  SCOUT_BIAS = 2,
  EXPANSION_BIAS = 3,
  SPELL_RESEARCH_BIAS = 4,
  RESOURCE_BIAS = 5,
  RESEARCH_BIAS = 6,
  BUILDING_BIAS = 7,
  kBiasCount = 8,
};

class cAIPlayer {
public:
  // A drainer of demon stones carries this bit in its class word.
  static constexpr uint32_t kStoneDrainer = 0x400;
  static constexpr int32_t kUnset = -1;

  // Counts the side's stone drainers already alive or queued, so a player made for a loaded
  // game or a takeover never counts below what the side has.
  explicit cAIPlayer(int32_t side);
  ~cAIPlayer();
  cAIPlayer(const cAIPlayer&) = delete;
  cAIPlayer& operator=(const cAIPlayer&) = delete;

  // The think step, on the machine that runs the game's logic.
  void Think();
  // The census of the side's live armies by type, and of its settlements.
  void CountUnits();
  void CountBuildings();

  // 0 for a kind outside 0..7; a kind outside or a value that is not finite is ignored.
  float GetBias(int32_t kind) const;
  void SetBias(int32_t kind, float value);
  // The census count of the type; a type not counted yet is entered with 0.
  int16_t GetUnitCount(int16_t typeId);
  // The census as it stands, by ascending type id.
  const std::vector<std::pair<int16_t, int16_t>>& GetCensus() const { return m_unitCensus; }

  // The objects' hooks.
  void OnUnitAdded(const cMapObjectActiveInstance* object, bool added);
  void OnUnitDied(const cMapObjectActiveInstance* object);
  void OnClassAdded(uint32_t classWord, bool added);
  void OnUnitTypeQueued(int32_t typeId, bool added);
  void OnUnitProduced(cArmyInstance* army);
  bool OnUnitDamaged(cArmyInstance* army, int32_t attackerId, float amount);
  // The side's tally of objects that drain a demon stone gained or lost one.
  static void CountStoneDrainer(int16_t side, cMapObjectActiveInstance* object, bool gained);

  // The later think steps: bases, diplomacy, demonstone spells, new armies into taskforces.
  void UpdateBases();
  void ThinkDiplomacy();
  void ThinkDemonstoneSpells();
  void AssignNewArmy(cArmyInstance* army);
  // A request left the AI queue: the slot that asked for it, when its base still holds it,
  // forgets the type it ordered if that is still the type.
  void ForgetSlotOrder(const AIRequester& requester, int32_t typeId);

  // The side's level, 0 easiest to 4 hardest; a stored level outside is taken as its bound.
  int32_t GetAILevel() const;
  // The bases (cAIPlayerBases.cpp): lost ones dropped and every lair, city and village of the
  // side without one given a fresh record.
  void RefreshBases();
  // The base's research choice and its slots' steps, once per 10 s of game time on a phase of
  // its own (the last digit of its id).
  void StepBase(int32_t baseId, AIBase& base);
  void StepSlot(int32_t baseId, AITaskforceSlot& slot);
  // A deleted taskforce: the first slot holding it has none again.
  void ForgetTaskforce(int32_t taskforceId);
  // The base building nearest the taskforce, or the cell; null when none is left.
  cBuildingInstance* FindNearestBase(const cAITaskforce* taskforce) const;
  cBuildingInstance* FindNearestBase(GridPos cell, int32_t* baseId) const;
  bool BaseHasSlot(int32_t baseId, int32_t slot) const;
  // The side lost its last base: it resigns, or its armies leave on a last attack.
  void CheckResignation();

  // Research (cAIPlayerResearch.cpp): the best unresearched tech or spell of the base's attached
  // buildings, queued when the base's pool (and a demon side's stock) can pay for it.
  void ChooseResearch(int32_t baseId, AIBase& base);
  // A demon side's portal level: 2 to 5 by its first upgraded portal; 0 for none and for a
  // mortal side.
  int32_t GetPortalLevel() const;

  // The threat and standing queries the managers and taskforces ask.
  // Whether the side's armies, queued ones included, fill its population or souls limit.
  bool IsAtPopulationLimit() const;
  // The summed threat of the hostile armies at work within 40 cells of the building, the last
  // one's side and the nearest one's cell; 0 (nothing written) for no such building.
  int32_t GetThreatNearBase(int32_t buildingId, int16_t* outSide, int32_t* outThreat, GridPos* outCell) const;
  // The first settlement or strategic point of the side with a threat above 1; -1 for none.
  int32_t FindThreatenedBase(int16_t* outSide, int32_t* outThreat, GridPos* outCell) const;

  int32_t m_side;
  cAIMilitaryManager m_military;
  AIBuildingManager m_buildings;
  AIBudgetManager m_budget;
  VectorDynArray<float> m_biases;
  cResourcePool m_income;
  int32_t m_nextDemonstoneCheck = kUnset;
  // (type id, count) pairs by ascending type id; its storage is kept from think to think.
  std::vector<std::pair<int16_t, int16_t>> m_unitCensus;
  int16_t m_villageCount = 0;
  int16_t m_cityCount = 0;
  int16_t m_lairCount = 0;
  int32_t m_nextDiplomacyCheck = kUnset;
  int32_t m_lastDiplomaticAction = kUnset;
  uint8_t m_hasAttacked = 0;
  int32_t m_startTime = kUnset;
  int32_t m_buildPlan = 2;
  // The bases by building id, stepped in ascending order.
  std::map<int32_t, AIBase> m_bases;

  // The income pool at creation: 20 of each, then food, gold, reputation, blood, souls and
  // stone per minute, up to 100.
  static constexpr float kStartIncome = 20.0f;
  static constexpr float kIncomeRates[6] = {1.0f, 5.0f, 5.0f, 1.0f, 1.0f, 1.0f};
  static constexpr int32_t kIncomeCap = 100;

private:
  void AddDrainers(int32_t delta);
  void Count(int16_t typeId);
};
