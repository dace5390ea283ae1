// A side of the running game: its alliances, stock, start city, diplomacy prices, victory
// points, spells and what research unlocked.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Game/GameData/cResourceAmounts.h"
#include "Game/Scenario/cSide.h"

struct LiveModification;

// The sides' part of the modifications: the side keeps the record it is handed (shared, so a
// record the manager drops is never left dangling in a side's list) until it is taken back by
// the same pointer.
void AddSideResourceModification(int16_t side, const std::shared_ptr<const LiveModification>& record);
void RemoveSideResourceModification(int16_t side, const LiveModification* record);

class cGameSide : public cSide {
public:
  enum { kSideSlots = 9 };  // entry 8 is the neutral side's
  enum { kResourceCount = 6 };
  // Limits of the spell list read from a stream, checked before anything is allocated.
  enum { kMaxSpells = 1024, kMaxSpellName = 256 };
  enum { kDiplomaticSettingsId = 360, kDiplomaticSettingsSize = 32 };

  // The stock starts from the scenario's resource setup, owned by the side.
  cGameSide(int16_t index, int resourceSetup);

  QM_STORED_RECORD()
  void Init() override;

  // The start city and the diplomacy prices travel only in saved games.
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    cSide::Fields(f, at);
    f("resources", m_resources.m_amount);
    f("resourceOwner", m_resources.m_owner);
    if (at.version >= 14 && at.SavedGame()) {
      f("startCity", m_startCity);
      f("ambassadorCost", m_ambassadorCost);
      f("tradingPercentage", m_tradingPercentage);
    }
    if (at.version >= 18) {
      std::vector<cString> names;
      if (!F::kReading) names = SpellNames();
      f.template List<int32_t>("spells", names, kMaxSpells,
                               [&](cString& name) { f.template Text<int32_t>("name", name, kSpellNameForm); });
      if (F::kReading) TakeSpells(names);
    }
    if (at.version >= 30) f("alliedWith", m_alliedWith);
    // Victory points were two bytes before version 90.
    if (at.version >= 90)
      f("victoryPoints", m_victoryPoints);
    else if (at.version >= 39)
      f.template As<int16_t>("victoryPoints", m_victoryPoints);
    if (at.version >= 40) f("bossKilled", m_bossKilled);
    if (at.version >= 44) f("canUpgradeBuildings", m_canUpgradeBuildings);
    if (at.version >= 71) f("canUpgradeVillages", m_canUpgradeVillages);
  }

  // False for an index outside 0..8.
  bool IsAlliedWith(int16_t side) const;
  // Only with a human side 0..7 of the running game: false and nothing changed otherwise.
  bool SetAlliance(int16_t side);
  bool ClearAlliance(int16_t side);
  // A mortal side keeps no blood, souls or stone, a demon side no food, gold or reputation.
  void ClearOtherRaceResources();
  // A game started from a scenario: the editor side's civilisation, race, resource level (3 is
  // the scenario's resource setup), starting units and team, and the stock of that level. Who
  // plays the side is the starter's to set.
  void TakeScenarioSide(const cSide& from, int resourceSetup);
  // The message body: side, then each cost and percentage as its low 16 bits.
  void WriteDiplomaticSettings(uint8_t out[kDiplomaticSettingsSize]) const;
  // A received diplomatic settings message. Taken only when it is whole, names an existing side
  // of the running game and comes from the host or from that side's own player.
  static bool OnDiplomaticSettings(uint32_t sender, bool fromHost, const uint8_t* message, uint16_t size);
  // The side is the computer's from now on, on the machine slot given (the host's); its
  // computer player is made by SideManager::HandToComputer.
  void ResetToComputer(int16_t hostSlot);

  // The side economy. Once per period every base rate is cleared, the side's objects add what
  // they produce, and ApplyIncomes turns the rates, after the side's resource modifications,
  // into stock.
  struct IncomeRate {
    float base = 0.0f;
    float current = 0.0f;
  };
  // reward = count x base reward x multiplier + addend
  struct PerEvent {
    float multiplier = 1.0f;
    float addend = 0.0f;
  };
  // Only resource records are kept; others are ignored. The side shares the record so that it
  // never holds one the modification manager has dropped.
  void AddModification(const std::shared_ptr<const LiveModification>& record);
  // Takes the same record back; a record not held or of another kind changes nothing.
  void RemoveModification(const LiveModification* record);
  // The pair that scales a reward of the resource (cResourceAmounts index) paid per event;
  // food has none, so it is paid as it stands.
  PerEvent GetPerEvent(int32_t resource) const;
  void ResetIncomes();
  void RecomputeIncomes();
  // A computer player earns its level's bonus.
  void ApplyIncomes(double minutes, bool computerPlayer);
  float GetFoodFactor() const;
  // What the side's food counts as wherever it is shown or judged for shortage: the stock plus
  // the food modifier.
  float FoodValue() const { return m_resources.m_amount[cResourceAmounts::FOOD] + m_foodModifier; }
  void AddPopulation(float delta);
  bool IsStarving() const;
  // The stock's ceiling after each payment.
  static constexpr float kStockLimit = 9999.0f;

  uint8_t m_alliedWith[kSideSlots] = {};
  int8_t m_specialsHostile[kSideSlots] = {};  // > 0: hostile
  uint8_t m_canUpgradeBuildings = 1;
  uint8_t m_canUpgradeVillages = 1;
  cResourceAmounts m_resources;
  int32_t m_startCity = -1;
  std::vector<int32_t> m_spells;
  int32_t m_ambassadorCost[8];
  int32_t m_tradingPercentage[kResourceCount];
  int32_t m_victoryPoints = 0;
  uint8_t m_bossKilled = 0;
  std::vector<int32_t> m_unlockIds;

  std::vector<std::shared_ptr<const LiveModification>> m_sideModifications;
  int16_t m_sideModificationCount = 0;
  IncomeRate m_goldIncome, m_foodIncome, m_reputationIncome, m_stoneIncome, m_soulsIncome, m_bloodIncome;
  PerEvent m_goldPerEvent, m_bloodPerEvent, m_soulsPerEvent, m_stonePerEvent, m_reputationPerEvent;
  float m_population = 0.0f;
  // Added to the food stock wherever the side's food is shown or judged (the stock itself is
  // what is paid from).
  float m_foodModifier = 0.0f;
  // What the side's armies eat of food (mortal) and blood (demon) per minute in the current
  // period, 0 or negative. The food and blood rates are already net of it; the resource bar
  // shows production and consumption apart from it. Cleared with the base rates each period,
  // so that it never counts an army twice.
  float m_foodUpkeep = 0.0f, m_bloodUpkeep = 0.0f;

private:
  // Each spell name is stored with its zero, cut to what a reader keeps.
  static constexpr StoredText kSpellNameForm = {kMaxSpellName, kMaxSpellName - 1, StoredText::kEndAlways, true};
  std::vector<cString> SpellNames() const;
  void TakeSpells(const std::vector<cString>& names);
  bool ChangeAlliance(int16_t side, uint8_t value);
};
