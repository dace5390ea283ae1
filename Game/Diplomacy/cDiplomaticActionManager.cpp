/*
 * Holds the registry of diplomatic and espionage actions, fills it from Lua scripts, and carries
 * an attempt from request to outcome. LoadActions empties the registry and runs the scripts;
 * ReadTable turns a script table into a record and adds a copy of it. GetLegalActions filters the
 * records for a site, RequestDiplomaticAction starts the cooldown and runs the action's request
 * script, and PerformAction decides the attempt or asks the owner's player. The decision changes
 * nothing by itself: it goes out as a message, and the handler of that message runs the accept or
 * refuse script on each machine. The result bar and the generation counter live outside the
 * registry object, so they outlast its replacement at a level load.
 */
#include "Game/Diplomacy/cDiplomaticActionManager.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Diplomacy/DiplomacyMessages.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Objects/cVillageInstance.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/ListFilesWithExtension.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scripting/HostArgs.h"
#include "Game/Scripting/ScriptingEngine.h"

namespace {

// The handler of the outcome message finds the action again by its Id and runs CallAccept or
// CallRefuse with the same amount, site and side.
constexpr int16_t kOutcomeId = 363;
constexpr int16_t kAllianceRequestId = 366;

// The table keys of the flag bits 0x1 to 0x80000, lowest bit first.
constexpr const char* kFlagKeys[] = {
    "Flag_Diplomacy",     "Flag_Espionage",  "Flag_EspionageDemon",  "Flag_City",
    "Flag_Village",       "Flag_Lair",       "Flag_TargetMortal",    "Flag_TargetDemon",
    "Flag_CostsGold",     "Flag_CostsFood",  "Flag_CostsReputation", "Flag_CostsSouls",
    "Flag_CostsBlood",    "Flag_CostsStone", "Flag_NeutralOnly",     "Flag_NonNeutralOnly",
    "Flag_HumanDecision", "Flag_Camp",       "Flag_HasAttachedSite", "Flag_HasGarrison",
};
// The position in the table is the bit number: "Flag_CostsGold" is at index 8, and 1 << 8 is
// 0x100. The check catches a missing or extra key but not two swapped ones, so a new flag needs
// its key at the matching place.
static_assert(sizeof kFlagKeys / sizeof *kFlagKeys == 20 && Flag_HasGarrison == 1u << 19, "one key a bit");

// The cost flags, each with the resource it charges and whether mortals or demons pay it.
struct CostKey {
  uint32_t bit;
  int resource;
  bool mortal;
  bool demon;
};
constexpr CostKey kCostKeys[] = {
    {Flag_CostsGold, cResourceAmounts::GOLD, true, false},
    {Flag_CostsFood, cResourceAmounts::FOOD, true, false},
    {Flag_CostsReputation, cResourceAmounts::REPUTATION, true, true},
    {Flag_CostsSouls, cResourceAmounts::SOULS, false, true},
    {Flag_CostsBlood, cResourceAmounts::BLOOD, false, true},
    {Flag_CostsStone, cResourceAmounts::STONE, false, true},
};

// Pairs a table key with the field it fills, so that ReadTable can read all fields of one type in
// a single loop; a new field of that type needs only a new row.
template <class T>
struct MemberKey {
  const char* key;
  T cDiplomaticAction::*member;
};
constexpr MemberKey<cString> kTextKeys[] = {{"Name", &cDiplomaticAction::Name},
                                            {"Description", &cDiplomaticAction::Description},
                                            {"Detail", &cDiplomaticAction::Detail},
                                            {"Requirements", &cDiplomaticAction::Requirements}};
constexpr MemberKey<int32_t> kNumberKeys[] = {{"DetailInputs", &cDiplomaticAction::DetailInputs},
                                              {"Cost", &cDiplomaticAction::Cost},
                                              {"RangeMin", &cDiplomaticAction::RangeMin},
                                              {"RangeMax", &cDiplomaticAction::RangeMax},
                                              {"NumAmbassadorsRequired", &cDiplomaticAction::NumAmbassadorsRequired}};
constexpr MemberKey<ScriptCall> kCallKeys[] = {
    {"BaseAmountFunc", &cDiplomaticAction::BaseAmountFunc}, {"AmountFunc", &cDiplomaticAction::AmountFunc},
    {"RequestFunc", &cDiplomaticAction::RequestFunc},       {"LegalFunc", &cDiplomaticAction::LegalFunc},
    {"DecisionFunc", &cDiplomaticAction::DecisionFunc},     {"RefuseFunc", &cDiplomaticAction::RefuseFunc},
    {"AcceptFunc", &cDiplomaticAction::AcceptFunc}};

// An action need not name every function: an empty call is skipped here, so CallRequest,
// CallAccept and CallRefuse then do nothing.
void Run(const ScriptCall& call, int32_t amount, int32_t site, int32_t side) {
  if (!call.IsEmpty())
    ScriptingEngine::GetInstance()->CallFunction(call.GetFunction().GetText(), amount, site, side, 3);
}

// Exact comparison, case included. A null other matches nothing, while an id without text counts
// as the empty string.
bool SameId(const cString& id, const char* other) {
  return other && std::strcmp(id.GetText() ? id.GetText() : "", other) == 0;
}

// The range is checked before the cast to 16 bits, which could otherwise fold a large number onto
// a real side: 65536 would become 0. Null also stands for a neutral owner, so IsHuman and
// IsComputer are both false for one.
const cGameSide* SideRecord(int32_t side) {
  return side >= 0 && side < 8 ? cGameScenarioData::SideInGame(static_cast<int16_t>(side)) : nullptr;
}
bool IsHuman(int32_t side) {
  const cGameSide* record = SideRecord(side);
  return record && record->m_controller == cSide::kHuman;
}
bool IsComputer(int32_t side) {
  const cGameSide* record = SideRecord(side);
  return record && record->m_controller == cSide::kComputer;
}

// Reads the site's kind without a null check, so callers must have ruled out a missing site. Both
// the kind and the class must say village before the camp type is asked for.
bool IsCamp(const cBuildingInstance* site) {
  const cVillageInstance* village = dynamic_cast<const cVillageInstance*>(site);
  return site->m_kind == BK_VILLAGE && village && village->IsCampType();
}

// The race the site's owner is of; the site's own for a neutral site.
int32_t TargetRace(const cBuildingInstance* site) {
  if (const cGameSide* owner = SideRecord(site->m_side)) return owner->m_race;
  // A neutral site without a type record counts as mortal.
  return site->m_type ? site->m_type->m_stats.m_race : cSide::kMortal;
}

}  // namespace

// --- The action record -----------------------------------------------------------------------

bool cDiplomaticAction::ReadTable(const HostArgs& args, int table) {
  std::string text;
  if (args.FieldText(table, "Id", &text)) {
    // A longer Id would be cut in the 32-byte message field, and FindAction on the receiving
    // machine, which compares exactly, would then find no action. The check comes before any field
    // is written.
    if (text.size() > static_cast<size_t>(kMaxIdLength)) return false;
    Id.Assign(text.c_str());
  }
  // A text key absent from the table leaves its field as it was, unlike a flag key below, whose
  // absence clears the bit.
  for (const auto& k : kTextKeys)
    if (args.FieldText(table, k.key, &text)) (this->*k.member).Assign(NoticeTagText(text.c_str()));
  for (const auto& k : kNumberKeys) args.FieldInt(table, k.key, &(this->*k.member));
  for (const auto& k : kCallKeys)
    if (args.FieldText(table, k.key, &text)) (this->*k.member).SetFunction(text.c_str());
  for (uint32_t i = 0; i < sizeof kFlagKeys / sizeof *kFlagKeys; ++i) {
    const uint32_t bit = 1u << i;
    int32_t value = 0;
    // A cost flag's value is both switch and amount: Flag_CostsGold = 250 sets bit 0x100 and
    // stores 250 under GOLD, while 0 or a missing key clears the bit and the amount.
    const bool set = args.FieldInt(table, kFlagKeys[i], &value) && value != 0;
    m_flags = set ? (m_flags | bit) : (m_flags & ~bit);
    for (const CostKey& c : kCostKeys)
      if (c.bit == bit) m_costs[c.resource] = set ? value : 0;
  }
  // The registry stores a copy, so later changes to this record do not reach the registered one.
  // Nothing here rejects an Id already in use.
  cDiplomaticActionManager::GetInstance()->AddAction(*this);
  return true;
}

// With gold at 100 and souls at 50 both flagged, a mortal payer gets gold 100 alone and a demon
// souls 50 alone. Reputation is the one resource charged to both.
cResourceAmounts cDiplomaticAction::GetCost(bool mortal) const {
  cResourceAmounts cost;
  for (const CostKey& c : kCostKeys)
    if ((m_flags & c.bit) && (mortal ? c.mortal : c.demon))
      cost.m_amount[c.resource] = static_cast<float>(m_costs[c.resource]);
  return cost;
}

// The order of the tests decides for an action with several class flags: with both Flag_Diplomacy
// and Flag_Espionage it is 0 here, though GetLegalActions offers it under class 0 and class 1.
int cDiplomaticAction::GetClass() const {
  if (m_flags & Flag_Diplomacy) return 0;
  if (m_flags & Flag_Espionage) return 1;
  if (m_flags & Flag_EspionageDemon) return 2;
  return -1;
}

void cDiplomaticAction::CallRequest(int32_t amount, int32_t site, int32_t side) const {
  Run(RequestFunc, amount, site, side);
}
bool cDiplomaticAction::CallDecision(int32_t amount, int32_t site, int32_t side) const {
  // An action without a decision function is refused.
  if (DecisionFunc.IsEmpty()) return false;
  const double args[3] = {static_cast<double>(amount), static_cast<double>(site), static_cast<double>(side)};
  // The script's number loses its fraction before the test: 0.5 becomes 0 and refuses, 1 accepts,
  // and so does -1.
  return std::trunc(CallScriptNumber(DecisionFunc.GetFunction().GetText(), 3, args)) != 0.0;
}
void cDiplomaticAction::CallAccept(int32_t amount, int32_t site, int32_t side) const {
  Run(AcceptFunc, amount, site, side);
}
void cDiplomaticAction::CallRefuse(int32_t amount, int32_t site, int32_t side) const {
  Run(RefuseFunc, amount, site, side);
}

cDiplomaticOutcomeMessage cDiplomaticAction::Outcome(int32_t amount, int32_t site, int32_t side, bool accepted) const {
  cDiplomaticOutcomeMessage message;
  std::snprintf(message.action, sizeof message.action, "%s", Id.GetText() ? Id.GetText() : "");
  message.amount = amount;
  message.site = site;
  message.side = side;
  message.accepted = accepted ? 1 : 0;
  return message;
}

// The receiving handler drops an outcome unless its sender is the host or the player of the
// requesting side, so this has to run on one of those machines.
void cDiplomaticAction::BroadcastOutcome(int32_t amount, int32_t site, int32_t side, bool accepted) const {
  SendDiplomacyMessage(kOutcomeId, Outcome(amount, site, side, accepted));
}

// --- The result bar ----------------------------------------------------------------------------

namespace {
// Not owned: whoever registers a bar must keep it alive while it is registered, since even the
// registry's destructor calls Remove through this pointer. Null means no display.
cDiplomaticResultBar* s_resultBar = nullptr;
}  // namespace

void cDiplomaticResultBar::Register(cDiplomaticResultBar* bar) { s_resultBar = bar; }
cDiplomaticResultBar* cDiplomaticResultBar::Registered() { return s_resultBar; }

// One bar at a time over the site of the latest attempt, shown only to the side that made it.
void cDiplomaticActionManager::ShowResultPanel(int32_t siteId, int32_t side, const char* text, bool diplomacy) {
  // Another side's result returns before the removal below, so it leaves the local side's current
  // bar in place.
  if (side != cGameMode::Get().GetLocalSide() || siteId < 0 || siteId > 99999 || !building_lookup::ObjectById(siteId))
    return;
  RemoveResultPanel();
  if (s_resultBar) s_resultBar->Show(siteId, text ? text : "", diplomacy);
}

void cDiplomaticActionManager::RemoveResultPanel() {
  if (s_resultBar) s_resultBar->Remove();
}

// --- The registry ------------------------------------------------------------------------------

void cDiplomaticActionManager::Initialize() { GetInstance()->LoadActions(); }

namespace {
// Kept outside the registry so that the count goes on when one registry is destroyed and another
// made; a counter inside would restart and make an old list look current.
uint32_t s_generation = 1;
}  // namespace

uint32_t cDiplomaticActionManager::GetGeneration() { return s_generation; }

// The bar over a site shows this registry's outcomes: it goes with it.
cDiplomaticActionManager::~cDiplomaticActionManager() {
  RemoveResultPanel();
  ++s_generation;
}

void cDiplomaticActionManager::Clear() {
  m_actions.clear();
  m_overrides.clear();
  ++s_generation;
}

// The registry is emptied before the scripts run, so a second load does not register every action
// twice. A script that fails to load or defines no registration function is passed over, and the
// rest still run.
void cDiplomaticActionManager::LoadActions(const char* folder) {
  Clear();
  // The screens' lists point into the registry: they go with it.
  RemoveResultPanel();
  std::vector<std::string> files;
  ListFilesWithExtension(&files, folder, ".lua");
  ScriptingEngine* engine = ScriptingEngine::GetInstance();
  for (const std::string& file : files) {
    if (!engine->LoadScript(file.c_str())) continue;
    if (!engine->IsFunctionDefined("RegisterDiplomaticAction")) continue;
    engine->CallFunction("RegisterDiplomaticAction");
    // Each script defines the same global name. Without this step, a following script that lacks
    // the function would pass the check above and run the previous script's registration again.
    engine->ClearGlobal("RegisterDiplomaticAction");
  }
}

void cDiplomaticActionManager::AddAction(const cDiplomaticAction& action) { m_actions.push_back(action); }

// With a duplicate Id the one registered first wins, so the later record can be offered by
// GetLegalActions but never found here. A null id finds nothing.
cDiplomaticAction* cDiplomaticActionManager::FindAction(const char* id) {
  for (cDiplomaticAction& action : m_actions)
    if (SameId(action.Id, id)) return &action;
  return nullptr;
}

// An action that does not belong at the site is left out; one that belongs but fails a site or
// race condition is listed with legal 0. At a mortal's city, an action with Flag_TargetMortal but
// no Flag_City appears disabled. The entries point into the registry and are good only until the
// generation changes.
int cDiplomaticActionManager::GetLegalActions(int actionClass, int16_t, const cBuildingInstance* site,
                                              std::vector<cLegalActionEntry>* out) const {
  out->clear();
  // The range test relies on lair, city and village being neighbours in the kind enumeration. The
  // list is already cleared, so an early return leaves it empty.
  if (!site || site->m_kind < BK_LAIR || site->m_kind > BK_VILLAGE) return 0;
  static constexpr uint32_t kClassBits[] = {Flag_Diplomacy, Flag_Espionage, Flag_EspionageDemon};
  if (actionClass < 0 || actionClass > 2) return 0;
  const int32_t owner = site->m_side;
  const bool humanOwner = IsHuman(owner);
  const bool neutral = owner < 0 || owner >= cScenarioData::kNeutralSide;
  const bool camp = IsCamp(site);
  const int32_t race = TargetRace(site);
  for (const cDiplomaticAction& action : m_actions) {
    const uint32_t f = action.m_flags;
    if (!(f & kClassBits[actionClass])) continue;
    // Camps and other sites share no actions: a camp gets only those with Flag_Camp, any other
    // site only those without it.
    if (camp != ((f & Flag_Camp) != 0)) continue;
    // An action that a human owner answers himself skips both ownership filters, so
    // Flag_NeutralOnly does not hide it at that player's site.
    if (!((f & Flag_HumanDecision) && humanOwner)) {
      if (!neutral && (f & Flag_NeutralOnly)) continue;
      if (neutral && (f & Flag_NonNeutralOnly)) continue;
    }
    // A camp is a village by kind but is exempt from Flag_Village, having been matched by
    // Flag_Camp above.
    const bool illegal =
        (site->m_kind == BK_CITY && !(f & Flag_City)) || (site->m_kind == BK_VILLAGE && !camp && !(f & Flag_Village)) ||
        (site->m_kind == BK_LAIR && !(f & Flag_Lair)) || ((f & Flag_HasAttachedSite) && site->m_attachedCount < 1) ||
        (race == cSide::kMortal && !(f & Flag_TargetMortal)) || (race == cSide::kDemon && !(f & Flag_TargetDemon));
    out->push_back({&action, static_cast<uint8_t>(illegal ? 0 : 1)});
  }
  return static_cast<int>(out->size());
}

// Reaches only actions already registered; one added later brings its own switches, which are 1 by
// default. Call it after LoadActions.
void cDiplomaticActionManager::SetAvailabilityForAll(int32_t side, uint8_t value) {
  if (side < 0 || side > 7) return;
  for (cDiplomaticAction& action : m_actions) action.m_availability[side] = value;
}

bool cDiplomaticActionManager::SetAvailability(int32_t side, const char* id, uint8_t value) {
  cDiplomaticAction* action = FindAction(id);
  if (!action || side < 0 || side > 7) return false;
  action->m_availability[side] = value;
  return true;
}

uint8_t cDiplomaticActionManager::GetAvailability(int32_t side, const char* id) {
  const cDiplomaticAction* action = FindAction(id);
  return action && side >= 0 && side <= 7 ? action->m_availability[side] : 0;
}

// Three ways to an outcome. A human asking at a human's site, for a non-espionage action with
// Flag_HumanDecision, sends the owner a question and stops. The same request at a computer's site
// is refused at once. Everything else is decided here, by an override or by the decision script.
void cDiplomaticActionManager::PerformAction(const char* id, int32_t amount, int32_t siteId, int32_t side) {
  const cDiplomaticAction* action = FindAction(id);
  const cBuildingInstance* site = DiplomaticSite(siteId);
  if (!action || !site || side < 0 || side > 7) return;
  const int32_t owner = site->m_side;
  const bool espionage = (action->m_flags & (Flag_Espionage | Flag_EspionageDemon)) != 0;
  // Only these attempts may use an override: at a neutral site, by a computer side, or by
  // espionage. They also never raise a question to the owner, even with Flag_HumanDecision set.
  const bool scripted = owner < 0 || owner >= cScenarioData::kNeutralSide || IsComputer(side) || espionage;
  if (!scripted && IsHuman(side) && (action->m_flags & Flag_HumanDecision)) {
    if (!IsHuman(owner)) {
      action->BroadcastOutcome(amount, siteId, side, false);
      return;
    }
    // The owner's player answers; the host turns the answer into the outcome.
    cAllianceRequestMessage question{{}, amount, siteId, side, owner, 1, 0};
    std::snprintf(question.action, sizeof question.action, "%s", action->Id.GetText() ? action->Id.GetText() : "");
    SendDiplomacyMessage(kAllianceRequestId, question);
    return;
  }
  bool accepted = false;
  cDiplomaticOverride* forced = scripted ? FindOverride(side, id, owner) : nullptr;
  // With uses at 2, the next two attempts take the forced result and the third goes to the
  // decision script. The spent record stays at 0 uses until AddOverride renews it or it is
  // removed.
  if (forced && forced->uses > 0) {
    --forced->uses;
    accepted = forced->result != 0;
  } else {
    accepted = action->CallDecision(amount, siteId, side);
  }
  action->BroadcastOutcome(amount, siteId, side, accepted);
}

void cDiplomaticActionManager::AddOverride(int32_t side, const char* id, int32_t target, int32_t result, int32_t uses) {
  if (side < 0 || side > 7 || target < 0 || target > cScenarioData::kNeutralSide || !id) return;
  // Keeps one record for each side, action and target: a repeated call replaces the result and the
  // uses left, and does not add to them.
  if (cDiplomaticOverride* same = FindOverride(side, id, target)) {
    same->result = result;
    same->uses = uses;
    return;
  }
  cDiplomaticOverride record;
  record.side = side;
  record.target = target;
  record.result = result;
  record.uses = uses;
  record.Id.Assign(id);
  // Makes room for 30 more at a time. Growth moves the records, so a pointer from FindOverride
  // must not be kept across an addition.
  if (m_overrides.capacity() == m_overrides.size()) m_overrides.reserve(m_overrides.size() + 30);
  m_overrides.push_back(record);
}

void cDiplomaticActionManager::RemoveOverride(int32_t side, const char* id, int32_t target) {
  for (auto it = m_overrides.begin(); it != m_overrides.end(); ++it)
    if (it->side == side && it->target == target && SameId(it->Id, id)) {
      m_overrides.erase(it);
      // The erase invalidates the iterator, so the loop must end here; AddOverride's rule of one
      // record per combination makes one removal enough.
      return;
    }
}

cDiplomaticOverride* cDiplomaticActionManager::FindOverride(int32_t side, const char* id, int32_t target) {
  for (cDiplomaticOverride& record : m_overrides)
    if (record.side == side && record.target == target && SameId(record.Id, id)) return &record;
  return nullptr;
}

// --- Sites and requests ------------------------------------------------------------------------

cBuildingInstance* DiplomaticSite(int32_t siteId) {
  if (siteId < 0 || siteId > 99999) return nullptr;
  cBuildingInstance* site = building_lookup::BuildingById(siteId);
  return site && site->m_kind >= BK_LAIR && site->m_kind <= BK_VILLAGE ? site : nullptr;
}

// Checks neither legality nor cost, and starts the cooldown before the script runs. An action
// without a RequestFunc therefore still uses up the cooldown and returns true.
bool RequestDiplomaticAction(int16_t side, cBuildingInstance* site, int32_t amount, bool ambassador,
                             const cDiplomaticAction* action) {
  if (!site || !action) return false;
  site->StartSideCooldown(side, ambassador);
  action->CallRequest(amount, site->m_id, side);
  return true;
}
