/*
 * Keeps the taken and activated demonstones of eight sides and the essence that pays for their
 * powers. A stone enters the taken list through TakeDemonStone and the activated list through
 * ActivateDemonStone, where Update runs its cooldown down. A use is tested by CanUseDemonStone,
 * sent by UseDemonStone and carried out by ApplyDemonStone, which finds the stone by its place in
 * the activated list. Activated stones also lend stat bonuses to new armies, and the groups of
 * summonable units are gathered from the side's civilisation or realm.
 */
#include "Game/Rules/cDemonstoneManager.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Framework/Base/cFile.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cDemonStone.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/SendToAll.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Rules/cRulesListener.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/ListFilesWithExtension.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scripting/ScriptingEngine.h"

namespace {

// The reputation a side gains for each power it uses (its resource index 2).
const int kReputation = 2;
const float kReputationPerUse = 2.0f;
// Instance ids a caster may have.
const int32_t kMaxCasterId = 99999;

bool ValidSide(int32_t side) { return side >= 0 && side < cDemonstoneManager::kSides; }
bool ValidKind(int32_t kind) { return kind >= 0 && kind < cDemonstoneManager::kKinds; }

// Static, so that GetActivatedStones can return a reference to it that outlives the call.
const std::vector<cActivatedStone>& NoStones() {
  static const std::vector<cActivatedStone> none;
  return none;
}

// The power fields of a kind for a side's race.
struct Power {
  const char* callback = "";
  const char* canCast = "";
  int16_t cost = 0;
  int16_t cooldown = 0;
};
// Picks the demon or the human set of fields by the side. A kind without a type gives empty names
// and zero cost, so callers need no null test. The two names point into the registry's type and
// are not copies.
Power PowerOf(int16_t side, int32_t kind) {
  Power power;
  const cDemonStone* type = cDemonstoneManager::KindType(kind);
  if (!type) return power;
  const cDemonStoneValues& v = type->m_own;
  const bool demon = cStatisticsManager::IsDemonSide(side);
  power.callback = demon ? v.deCallback : v.huCallback;
  power.canCast = demon ? v.deCanCast : v.huCanCast;
  power.cost = demon ? v.deCost : v.huCost;
  power.cooldown = demon ? v.deCooldown : v.huCooldown;
  return power;
}

}  // namespace

// The class in the low byte is tested before the flags, so a unit that matches the class and also
// has the greater or hero flag gets the class's notice. A race other than 0 or 1 gives none.
const char* cDemonstoneManager::SummonNotice(const cObjectTypeStats& stats) {
  const uint16_t unitClass = stats.m_class & 0xFF;
  const bool greater = (stats.m_flags & UF_GREATER) != 0, hero = (stats.m_flags & UF_HERO) != 0;
  if (stats.m_race == 0) {
    if (unitClass == 1) return "[GOD_SUMMONED]";
    if (greater) return "[GREATER_SUMMONED]";
    if (hero) return "[HERO_SUMMONED]";
  } else if (stats.m_race == 1) {
    if (unitClass == 2) return "[LORD_SUMMONED]";
    if (greater) return "[GENERAL_SUMMONED]";
    if (hero) return "[DEMON_SUMMONED]";
  }
  return nullptr;
}

namespace {
// The sum is formed in 32 bits and clamped before narrowing, so 32760 + 100 gives 32767 instead of
// wrapping to a negative number.
int16_t Saturated(int32_t value) { return static_cast<int16_t>(std::clamp<int32_t>(value, -32768, 32767)); }
}  // namespace

// The demonstone types lie in one run of the registry's table, so the kind is an offset from the
// run's start. With a start of 40, kind 3 is entry 43. The cast gives null if that entry is of
// another class.
const cDemonStone* cDemonstoneManager::KindType(int32_t kind) {
  if (!ValidKind(kind)) return nullptr;
  const cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  if (kind >= types->m_demonstoneCount || types->m_demonstoneStart < 0) return nullptr;
  const size_t index = static_cast<size_t>(types->m_demonstoneStart) + static_cast<size_t>(kind);
  return index < types->m_types.size() ? dynamic_cast<const cDemonStone*>(types->m_types[index]) : nullptr;
}

void cDemonstoneManager::Initialize() {
  std::fill(std::begin(m_essence), std::end(m_essence), int16_t(0));
  std::vector<std::string> files;
  ListFilesWithExtension(&files, "Assets/Scripts/Demonstones", ".lua");
  for (const std::string& file : files) ScriptingEngine::GetInstance()->LoadScript(file.c_str());
}

// The list must be emptied first: a side has room for 8 activated stones, exactly one of each
// kind, and ActivateDemonStone refuses a stone once the list is full.
void cDemonstoneManager::ActivateAllStones() {
  for (int16_t side = 0; side < kSides; ++side) {
    m_activated[side].clear();
    for (int16_t kind = 0; kind < kKinds; ++kind) ActivateDemonStone(side, kind);
  }
}

void cDemonstoneManager::Update(int32_t now) {
  // -1 means that no time has been noted yet. Without this step the first call would take the
  // whole clock value as elapsed and end cooldowns at once.
  if (m_lastUpdate == -1) {
    m_lastUpdate = now;
    return;
  }
  const int32_t elapsed = now - m_lastUpdate;
  m_lastUpdate = now;
  bool localCounted = false;
  const int16_t local = cGameMode::Get().GetLocalSide();
  for (int16_t side = 0; side < kSides; ++side)
    for (cActivatedStone& stone : m_activated[side]) {
      // Ready stones are passed over, so listeners are not told of a change when nothing was
      // counting down.
      if (stone.cooldown <= 0) continue;
      stone.cooldown = std::max(0, stone.cooldown - elapsed);
      if (side == local) localCounted = true;
    }
  // Told once after the loop, however many of the local side's stones moved. A stone that has just
  // reached 0 was still counted, so its becoming ready is reported too.
  if (localCounted) cRulesListeners::DemonstonesChanged(local);
}

// Finds the kind from the distance between type ids, which relies on the demonstone types having
// consecutive ids in table order. If the first has id 120, a typeId of 123 gives kind 3. The kind
// is not range-checked here; TakeDemonStone does that.
void cDemonstoneManager::SendTakeDemonStone(int16_t side, int16_t typeId, int16_t essence) {
  const cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  const size_t first = static_cast<size_t>(std::max<int16_t>(types->m_demonstoneStart, 0));
  if (types->m_demonstoneCount <= 0 || first >= types->m_types.size()) return;
  cTakeDemonStoneMessage message;
  message.side = side;
  message.kind = typeId - types->m_types[first]->m_id;
  message.essence = essence;
  cHostOutbox::Level().Decide(342, message);
}

void cDemonstoneManager::TakeDemonStone(int16_t side, int16_t kind, int16_t essence) {
  if (!ValidSide(side) || !ValidKind(kind)) return;
  m_taken[side][kind].push_back({side, kind, 0, 0});
  // The stone is kept even when the registry has no type for its kind, but essence and the
  // statistic are then left alone.
  if (!KindType(kind)) return;
  AddEssence(side, essence);
  cStatisticsManager::AddStat(STAT_ESSENCE_GAINED, side, -1, essence, -1, 1);
}

// True means that the message was announced, not that a stone is active yet. ActivateDemonStone
// repeats the same tests, so a list that fills up in the meantime still cannot pass 8.
bool cDemonstoneManager::SendActivateDemonStone(int16_t side, int16_t kind) {
  if (!ValidSide(side) || !ValidKind(kind) || GetActivatedCount(side) >= kMaxActivated) return false;
  cActivateDemonStoneMessage message;
  message.side = side;
  message.kind = kind;
  Announce(343, message);
  return true;
}

bool cDemonstoneManager::ActivateDemonStone(int16_t side, int16_t kind) {
  if (!ValidSide(side) || !ValidKind(kind) || GetActivatedCount(side) >= kMaxActivated) return false;
  std::vector<cActivatedStone>& taken = m_taken[side][kind];
  // Which taken stone goes does not matter, since those of one side and kind are alike. With none
  // taken, the activation still goes ahead with a new stone.
  if (!taken.empty()) taken.pop_back();
  // New stones join at the end, so the places of the stones before them, which use messages carry,
  // stay the same.
  m_activated[side].push_back({side, kind, 1, 0});
  if (side == cGameMode::Get().GetLocalSide()) cRulesListeners::DemonstonesChanged(side);
  return true;
}

int32_t cDemonstoneManager::FindActivated(int16_t side, int16_t kind) const {
  if (!ValidSide(side)) return -1;
  const std::vector<cActivatedStone>& stones = m_activated[side];
  for (size_t i = 0; i < stones.size(); ++i)
    if (stones[i].kind == kind) return static_cast<int32_t>(i);
  return -1;
}

bool cDemonstoneManager::CanUseDemonStone(int16_t side, int32_t caster, int16_t kind, int32_t target) const {
  if (caster < 0 || caster > kMaxCasterId) return false;
  // Looked up by id on every call, so a caster that no longer exists fails here instead of being
  // reached through an old pointer.
  const cMapObjectActiveInstance* object = cActiveObjectInstanceManager::GetInstance()->GetObject(caster);
  if (!object || (object->m_stats.m_class & kCasterClassBit) == 0) return false;
  const int32_t index = FindActivated(side, kind);
  if (index < 0 || m_activated[side][static_cast<size_t>(index)].cooldown > 0) return false;
  const Power power = PowerOf(side, kind);
  // Checked before the script is called, so the script test runs only for a ready stone that the
  // side can pay for.
  if (power.cost > m_essence[side]) return false;
  if (power.canCast[0] == '\0') return true;
  // A negative target means a use without one. The script function then gets the side and caster;
  // otherwise the name gains the suffix OnTarget and the target is a third argument, so "CanX"
  // becomes "CanXOnTarget".
  if (target < 0) {
    const double args[] = {static_cast<double>(side), static_cast<double>(caster)};
    // The cast drops the fraction first, so a script result of 0.5 counts as a refusal and 1 as
    // consent.
    return static_cast<int32_t>(CallScriptNumber(power.canCast, 2, args)) > 0;
  }
  char name[2 * cDemonStoneValues::CALLBACK_SIZE + 8];
  std::snprintf(name, sizeof name, "%s%s", power.canCast, "OnTarget");
  const double args[] = {static_cast<double>(side), static_cast<double>(caster), static_cast<double>(target)};
  return static_cast<int32_t>(CallScriptNumber(name, 3, args)) > 0;
}

// Makes none of the other tests of CanUseDemonStone, so a caller that wants them must ask first.
// The caster travels in the message's stone field and the place in the activated list in its place
// field.
void cDemonstoneManager::UseDemonStone(int16_t side, int32_t caster, int16_t kind, int32_t target) {
  const int32_t index = FindActivated(side, kind);
  if (index < 0) return;
  cUseDemonStoneMessage message;
  message.side = side;
  message.stone = caster;
  message.place = index;
  message.target = target;
  Announce(344, message);
}

// Checks the range of the place and the presence of the caster, but not the cooldown or the
// essence: those belong to CanUseDemonStone, before the message is sent.
void cDemonstoneManager::ApplyDemonStone(int16_t side, int32_t caster, int16_t index, int32_t target) {
  if (!ValidSide(side) || index < 0 || static_cast<size_t>(index) >= m_activated[side].size()) return;
  if (caster < 0 || caster > kMaxCasterId || !cActiveObjectInstanceManager::GetInstance()->GetObject(caster)) return;
  cActivatedStone& stone = m_activated[side][static_cast<size_t>(index)];
  const Power power = PowerOf(side, stone.kind);
  if (power.callback[0] == '\0') return;
  // The type gives seconds, the stone counts milliseconds: 30 becomes 30000. Set before the script
  // runs, so the script finds the stone already cooling, and the reference into the list is not
  // used after it.
  stone.cooldown = power.cooldown * 1000;
  // The argument count leaves the target out when it is negative, matching the two forms of the
  // test in CanUseDemonStone.
  ScriptingEngine::GetInstance()->CallFunction(power.callback, side, caster, target, target < 0 ? 2 : 3);
  if (cGameSide* record = cGameScenarioData::GetInstance()->GetGameSide(side))
    record->m_resources.Add(kReputation, kReputationPerUse);
  AddEssence(side, -power.cost);
  if (side == cGameMode::Get().GetLocalSide()) cRulesListeners::DemonstonesChanged(side);
}

void cDemonstoneManager::OnUnitSummoned(cArmyInstance* army, int16_t side, int16_t cost) {
  // The cost is paid before the army is looked at, so a null army still costs the side its
  // essence.
  if (ValidSide(side)) AddEssence(side, -cost);
  if (!army) return;
  if (army->m_type)
    if (const char* notice = SummonNotice(army->m_type->m_stats)) PostNotice(NoticeTagText(notice), nullptr);
  cParticleSpawnInfo info;
  info.m_scriptId = ParticleSystemManager::LookupParticleSystemId("LevelUp");
  info.m_actor = army->m_actor;
  info.m_mode = 1;
  ParticleSystemManager::CreateParticleSystemOnActor(info);
  // Integer arithmetic drops the fraction: a speed of 50 gives 3750 / 100 = 37.
  army->m_stats.m_moveSpeed[0] = static_cast<int16_t>(army->m_stats.m_moveSpeed[0] * 75 / 100);
}

// Every refusal comes before the first change, so an army is either left untouched or given the
// whole set of bonuses.
bool cDemonstoneManager::ApplyStoneBonuses(cArmyInstance* army, int16_t count) {
  if (!army || count < 1 || count > kMaxActivated || !ValidSide(army->m_side)) return false;
  const std::vector<cActivatedStone>& stones = m_activated[army->m_side];
  if (static_cast<int32_t>(stones.size()) < count) return false;
  cObjectStats& stats = army->m_stats;
  const auto add = [](int16_t& base, int16_t bonus) { base = Saturated(base + bonus); };
  // Given once per army, whatever the count; the leadership of each stone comes on top in the
  // loop.
  add(stats.m_leadership[0], 5);
  for (int16_t i = 0; i < count; ++i) {
    const cDemonStone* type = KindType(stones[static_cast<size_t>(i)].kind);
    if (!type) continue;
    const cDemonStoneValues& bonus = type->m_own;
    add(stats.m_armor[0], bonus.armor);
    add(stats.m_attackSpeed[0], bonus.attackSpeed);
    add(stats.m_combat[0], bonus.combat);
    add(stats.m_damage[0], bonus.damage);
    add(stats.m_leadership[0], bonus.leadership);
    add(stats.m_moveSpeed[0], bonus.moveSpeed);
    if (bonus.life > 0) {
      const int16_t before = stats.m_maxLife[0];
      add(stats.m_maxLife[0], bonus.life);
      // Current life grows in step with the maximum, so the army keeps its share of health: 100 of
      // 200 becomes 125 of 250. A former maximum of 0 or less is left out, as it cannot be divided
      // by.
      if (before > 0) stats.m_life *= static_cast<float>(stats.m_maxLife[0]) / static_cast<float>(before);
    }
  }
  army->m_statsDirty = 1;
  return true;
}

// The reference is to the live list, so it must not be kept across a call that adds or clears
// stones.
const std::vector<cActivatedStone>& cDemonstoneManager::GetActivatedStones(int16_t side) const {
  return ValidSide(side) ? m_activated[side] : NoStones();
}

int32_t cDemonstoneManager::GetActivatedCount(int16_t side) const {
  return static_cast<int32_t>(GetActivatedStones(side).size());
}

int32_t cDemonstoneManager::GetTakenCount(int16_t side, int16_t kind) const {
  return ValidSide(side) && ValidKind(kind) ? static_cast<int32_t>(m_taken[side][kind].size()) : 0;
}

int32_t cDemonstoneManager::GetTakenTotal(int16_t side) const {
  int32_t total = 0;
  for (int16_t kind = 0; kind < kKinds; ++kind) total += GetTakenCount(side, kind);
  return total;
}

int16_t cDemonstoneManager::GetEssence(int16_t side) const { return ValidSide(side) ? m_essence[side] : 0; }

// The side's m_civilisation is looked up among the civilisations for a mortal side and among the
// realms for any other. That yields the age or realm index under which the registry lists its
// heroes, greater units and rulers.
std::vector<cDemonstoneUnitGroup> cDemonstoneManager::GetSummonableTypes(int16_t side) const {
  std::vector<cDemonstoneUnitGroup> groups;
  const cGameSide* record = ValidSide(side) ? cGameScenarioData::GetInstance()->GetGameSide(side) : nullptr;
  if (!record) return groups;
  const bool mortal = record->m_race == cSide::kMortal;
  int index = -1;
  const char* title = nullptr;
  if (mortal) {
    const CivDefinition* civ = cCivManager::GetInstance()->Get(record->m_civilisation);
    const AgeDefinition* age = civ ? cAgeManager::GetInstance()->Get(civ->age) : nullptr;
    // Only a missing civilisation ends the search; a missing age just leaves the title empty,
    // because the index comes from the civilisation.
    if (!civ) return groups;
    index = civ->age;
    title = age ? age->text : "";
  } else {
    const RealmDefinition* realm = cRealmManager::GetInstance()->Get(record->m_civilisation);
    if (!realm) return groups;
    index = realm->index;
    title = realm->text;
  }
  cActiveObjectManager* registry = cActiveObjectManager::GetInstance();
  const int race = mortal ? 0 : 1;
  cDemonstoneUnitGroup group;
  for (const std::vector<int32_t>* list :
       {&registry->GetHeroTypes(race, index), &registry->GetGreaterTypes(race, index),
        &registry->GetRulerTypes(race, index)})
    group.types.insert(group.types.end(), list->begin(), list->end());
  if (group.types.empty()) return groups;
  // snprintf cuts a long text to 47 characters, so the heading stays terminated.
  std::snprintf(group.heading, sizeof group.heading, "%s", cTextLibrary::Text(title));
  groups.push_back(std::move(group));
  return groups;
}

bool cDemonstoneManager::IsActivated(int16_t side, int16_t kind) const { return FindActivated(side, kind) >= 0; }

// A kind without a type costs 0 and so counts as affordable while the side's essence is not
// negative.
bool cDemonstoneManager::CanAfford(int16_t side, int16_t kind) const {
  return ValidSide(side) && m_essence[side] >= PowerOf(side, kind).cost;
}

void cDemonstoneManager::GetActivatableKinds(int16_t side, std::vector<int32_t>* out) const {
  out->clear();
  for (int16_t kind = 0; kind < kKinds; ++kind)
    if (!IsActivated(side, kind) && CanAfford(side, kind)) out->push_back(kind);
}

void cDemonstoneManager::AddEssence(int16_t side, int32_t amount) {
  if (!ValidSide(side)) return;
  m_essence[side] = Saturated(m_essence[side] + amount);
}

// Lists the stones in the order in which they are saved. The activated flag in each stone, not its
// position, tells Keep which list it came from.
std::vector<cActivatedStone> cDemonstoneManager::AllStones() const {
  std::vector<cActivatedStone> all;
  for (int16_t side = 0; side < kSides; ++side) {
    for (const std::vector<cActivatedStone>& taken : m_taken[side]) all.insert(all.end(), taken.begin(), taken.end());
    all.insert(all.end(), m_activated[side].begin(), m_activated[side].end());
  }
  return all;
}

// Indexes the lists without a range test. Fields checks the side and kind of each stone first and
// calls this only when the whole list was read well, so a refused block adds nothing.
void cDemonstoneManager::Keep(const cActivatedStone& stone) {
  if (stone.activated != 0)
    m_activated[stone.side].push_back(stone);
  else
    m_taken[stone.side][stone.kind].push_back(stone);
}

int16_t cDemonstoneManager::Save(cFile& stream, const StoredContext& at) const {
  return WriteRecord(stream, *this, at);
}

int16_t cDemonstoneManager::Load(cFile& stream, const StoredContext& at) { return ReadRecord(stream, *this, at); }

std::vector<cDemonstoneUnitGroup> cDemonstoneManager::GetUnitGroups(int16_t side) const {
  std::vector<cDemonstoneUnitGroup> groups;
  const cGameSide* record = ValidSide(side) ? cGameScenarioData::GetInstance()->GetGameSide(side) : nullptr;
  if (!record) return groups;
  const std::vector<UnitGroupDefinition>* defined = nullptr;
  if (record->m_race == cSide::kMortal) {
    if (const CivDefinition* civ = cCivManager::GetInstance()->Get(record->m_civilisation)) defined = &civ->unitGroups;
  } else if (const RealmDefinition* realm = cRealmManager::GetInstance()->Get(record->m_civilisation)) {
    defined = &realm->unitGroups;
  }
  std::vector<cDemonstoneUnitGroup> summonable = GetSummonableTypes(side);
  // Without groups from the game data the summonable group, if there is one, is the whole answer.
  if (!defined || defined->empty()) return summonable;
  // The age's or realm's own beings keep the last place the screen has, after the groups the
  // game data gives the civilisation or realm.
  const size_t places = kShownGroups - summonable.size();
  const cActiveObjectManager* registry = cActiveObjectManager::GetInstance();
  for (const UnitGroupDefinition& definition : *defined) {
    if (groups.size() == places) break;
    cDemonstoneUnitGroup group;
    // Copies the whole array, so a definition's heading must not be longer than the 48 characters
    // of the group's.
    std::copy(std::begin(definition.heading), std::end(definition.heading), std::begin(group.heading));
    group.value = definition.value;
    // A name the game data gives no army type is passed over, so the columns close up.
    for (const std::string& name : definition.types)
      if (const cArmy* type = dynamic_cast<const cArmy*>(registry->GetType(name.c_str())))
        group.types.push_back(type->m_id);
    // A group is kept even if none of its names was found, so it still takes one of the places.
    groups.push_back(std::move(group));
  }
  groups.insert(groups.end(), summonable.begin(), summonable.end());
  return groups;
}
