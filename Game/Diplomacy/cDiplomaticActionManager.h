// Diplomacy and espionage as data: every action a side may attempt at a site through its agents
// there is a Lua table that a script of "Assets/Scripts/Diplomacy" registers at level load. The
// registry lists the actions offered at a site, keeps per-side availability switches and forced
// outcomes, and turns a request into one outcome that every machine applies (message 363).
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "Framework/Base/LevelManager.h"
#include "Framework/Base/cString.h"
#include "Game/GameData/cResourceAmounts.h"
#include "Game/Scripting/ScriptCall.h"

class HostArgs;
class cBuildingInstance;
struct cDiplomaticOutcomeMessage;

enum DiplomaticActionFlag : uint32_t {
  Flag_Diplomacy = 0x1,
  Flag_Espionage = 0x2,
  Flag_EspionageDemon = 0x4,
  Flag_City = 0x8,
  Flag_Village = 0x10,
  Flag_Lair = 0x20,
  Flag_TargetMortal = 0x40,
  Flag_TargetDemon = 0x80,
  Flag_CostsGold = 0x100,
  Flag_CostsFood = 0x200,
  Flag_CostsReputation = 0x400,
  Flag_CostsSouls = 0x800,
  Flag_CostsBlood = 0x1000,
  Flag_CostsStone = 0x2000,
  Flag_NeutralOnly = 0x4000,
  Flag_NonNeutralOnly = 0x8000,
  Flag_HumanDecision = 0x10000,
  Flag_Camp = 0x20000,
  Flag_HasAttachedSite = 0x40000,
  Flag_HasGarrison = 0x80000,
};

class cDiplomaticAction {
public:
  // The Id travels in 32-byte message fields, terminated.
  static constexpr int kMaxIdLength = 31;
  // The six cost flags' amounts, by cResourceAmounts index.
  enum { kCostCount = cResourceAmounts::COUNT };

  virtual ~cDiplomaticAction() = default;

  // Fills the record from the script table at that argument position and hands it to the
  // registry. False, with nothing registered, for an Id that would not fit a message.
  bool ReadTable(const HostArgs& args, int table);
  // One attempt's cost for a payer of that race: a mortal pays food, gold and reputation, a
  // demon souls, blood, stone and reputation; each only when its cost flag is set.
  cResourceAmounts GetCost(bool mortal) const;
  // 0 ambassadors, 1 spies, 2 succubi: the first class flag set; -1 for none.
  int GetClass() const;

  void CallRequest(int32_t amount, int32_t site, int32_t side) const;
  // Non-zero accepts.
  bool CallDecision(int32_t amount, int32_t site, int32_t side) const;
  void CallAccept(int32_t amount, int32_t site, int32_t side) const;
  void CallRefuse(int32_t amount, int32_t site, int32_t side) const;
  // The outcome of the action as message 363.
  cDiplomaticOutcomeMessage Outcome(int32_t amount, int32_t site, int32_t side, bool accepted) const;
  // Message 363 to every machine, this one included.
  void BroadcastOutcome(int32_t amount, int32_t site, int32_t side, bool accepted) const;

  cString Id, Name, Description, Detail, Requirements;
  int32_t DetailInputs = 0;
  int32_t RangeMin = 0;
  int32_t RangeMax = 0;
  int32_t Cost = 0;
  int32_t m_costs[kCostCount] = {};
  ScriptCall BaseAmountFunc{"", 1}, AmountFunc{"", 1}, RequestFunc{"", 0}, LegalFunc{"", 1}, DecisionFunc{"", 1},
      RefuseFunc{"", 0}, AcceptFunc{"", 0};
  int32_t NumAmbassadorsRequired = 0;
  uint32_t m_flags = 0;
  uint8_t m_availability[8] = {1, 1, 1, 1, 1, 1, 1, 1};
};

// One action offered at a site; legal 0 shows it disabled.
struct cLegalActionEntry {
  const cDiplomaticAction* action = nullptr;
  uint8_t legal = 0;
};

// A forced outcome for the next script-decided attempts of a side, action and site owner.
struct cDiplomaticOverride {
  int32_t side = 0;
  int32_t target = 0;
  int32_t result = 0;
  int32_t uses = 0;
  cString Id;
};

// The bar over a site that shows the local side the result of its latest attempt: the
// application draws it and registers it when it starts; without one nothing is shown.
class cDiplomaticResultBar {
public:
  // Replaces the bar that is up with one over the site.
  virtual void Show(int32_t siteId, const char* text, bool diplomacy) = 0;
  virtual void Remove() = 0;

  static void Register(cDiplomaticResultBar* bar);
  static cDiplomaticResultBar* Registered();

protected:
  ~cDiplomaticResultBar() = default;
};

class cDiplomaticActionManager : public LevelManager<cDiplomaticActionManager> {
public:
  // The level load's step: the registry afresh from the level's scripts.
  static void Initialize();

  virtual ~cDiplomaticActionManager();
  cDiplomaticActionManager(const cDiplomaticActionManager&) = default;
  cDiplomaticActionManager& operator=(const cDiplomaticActionManager&) = default;

  // Forgets every action and override, then runs every "*.lua" of the folder and its
  // "RegisterDiplomaticAction".
  void LoadActions(const char* folder = "Assets/Scripts/Diplomacy");
  void AddAction(const cDiplomaticAction& action);
  // The first action registered under exactly that Id.
  cDiplomaticAction* FindAction(const char* id);
  int GetActionCount() const { return static_cast<int>(m_actions.size()); }
  // Counts the loads and ends of registries in this program: a list of offered actions made
  // under another count points at nothing.
  static uint32_t GetGeneration();

  // The actions offered at the site for that agent class; the entry count.
  int GetLegalActions(int actionClass, int16_t side, const cBuildingInstance* site,
                      std::vector<cLegalActionEntry>* out) const;
  void SetAvailabilityForAll(int32_t side, uint8_t value);
  // False for an unknown Id or a side outside 0..7.
  bool SetAvailability(int32_t side, const char* id, uint8_t value);
  // 0 for an unknown Id or a side outside 0..7.
  uint8_t GetAvailability(int32_t side, const char* id);

  // Decides an attempt on this machine and has every machine apply it.
  void PerformAction(const char* id, int32_t amount, int32_t siteId, int32_t side);

  // The text over the site, for the local side only.
  void ShowResultPanel(int32_t siteId, int32_t side, const char* text, bool diplomacy);
  void RemoveResultPanel();

  // Sides 0..7 and targets 0..8 only.
  void AddOverride(int32_t side, const char* id, int32_t target, int32_t result, int32_t uses);
  void RemoveOverride(int32_t side, const char* id, int32_t target);
  cDiplomaticOverride* FindOverride(int32_t side, const char* id, int32_t target);

  // A registry of no actions; the level makes the one GetInstance() finds.
  cDiplomaticActionManager() = default;

private:
  void Clear();

  // Stable addresses: offered lists point at the records while scripts may still register.
  std::deque<cDiplomaticAction> m_actions;
  std::vector<cDiplomaticOverride> m_overrides;
};

// A site where actions are attempted: a lair, city or village of the level; null otherwise.
cBuildingInstance* DiplomaticSite(int32_t siteId);
// Starts the site's cooldown for the side (the ambassadors' or the spies') and runs the action's
// RequestFunc; the cost is the scripts' to take. False when the site or action is missing.
bool RequestDiplomaticAction(int16_t side, cBuildingInstance* site, int32_t amount, bool ambassador,
                             const cDiplomaticAction* action);
