/*
 * Runs a village on the map: its population, the values that modifications change, its own income
 * while neutral, and the enlisting of camps. Each Update first brings the final values up to date,
 * because the population clamp after it reads the final maximum. Modifications write the current
 * values only, while the income and growth getters read the final ones, so a refresh must stand
 * between them. The demon-owned flag decides both the look and which incomes flow. Enlisting runs
 * from a request through the host's decision to ApplyEnlist.
 */
#include "Game/Objects/cVillageInstance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Framework/Services/cDice.h"
#include "Framework/Text/TextFormat.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/GameData/StreamFields.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/GameData/cVillage.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Rules/cStatisticsManager.h"

namespace {

const int16_t kEnlistRequestId = 333, kEnlistResultId = 334;
const int16_t kEnlistNeutral = 2, kEnlistOwned = 1;

// Per minute, in the order gold, food, reputation, stone, blood: 30 seconds give a village 4 gold
// and a camp 25.
const cVillageInstance::NeutralRates kVillageRates = {8.0f, 5.0f, 5.0f, 5.0f, 5.0f};
const cVillageInstance::NeutralRates kCampRates = {50.0f, 50.0f, 60.0f, 70.0f, 70.0f};

void AddPopulationOf(int16_t side, float amount) {
  if (cGameSide* record = cGameScenarioData::SideInGame(side)) record->AddPopulation(amount);
}

const cCityVillageModification* VillageModification(const LiveModification& record) {
  return dynamic_cast<const cCityVillageModification*>(
      cModificationManager::GetInstance()->GetModification(record.kind, record.defIndex));
}

// The buffer must already hold a terminated string, since its length is measured first. Text that
// does not fit is cut, and the end mark stays inside the buffer.
void Append(char* out, size_t size, const std::string& text) {
  if (!out || size == 0) return;
  const size_t used = std::strlen(out);
  if (used + 1 >= size) return;
  std::snprintf(out + used, size - used, "%s", text.c_str());
}

// The format must hold exactly two %d, for the sender and then the id; the sender is made signed
// to match.
void DropLog(const char* format, uint32_t sender, int32_t id) {
  char line[160];
  std::snprintf(line, sizeof line, format, static_cast<int32_t>(sender), id);
  cNetContext::GetCurrent()->Machine().Log("%s", line);
}

}  // namespace

cVillageInstance::cVillageInstance() : cBuildingKind(BK_VILLAGE) {}

cVillageInstance::cVillageInstance(int32_t kind) : cBuildingKind(kind) {}

cVillageInstance::cVillageInstance(const cBuildingStart& start) : cBuildingKind(BK_VILLAGE, start) { FillFromType(); }

void cVillageInstance::FillFromType() {
  const cVillage* type = dynamic_cast<const cVillage*>(m_type);
  if (!type) return;
  const cVillageValues& own = type->m_own;
  // All three entries of a triple start equal, so the final values can be read before any refresh.
  for (int i = 0; i < 3; ++i) {
    m_village.maxPopulation[i] = own.max;
    m_village.goldFraction[i] = own.mortalGold;
    m_village.foodFraction[i] = own.mortalFood;
    m_village.regeneration[i] = own.mortalRegen;
    m_village.demonDegen[i] = own.demonDegen;
    m_village.soulsIncome[i] = static_cast<float>(own.demonSouls);
    m_village.bloodIncome[i] = own.demonBlood;
  }
  m_village.population = own.start;
  std::fill(m_village.sideValue, m_village.sideValue + 8, static_cast<int32_t>(VillageValues::kOldSideValue));
}

bool cVillageInstance::IsCampType() const {
  const cVillage* type = dynamic_cast<const cVillage*>(m_type);
  return type && type->m_own.isCamp;
}

bool cVillageInstance::OwnerIsDemon(int16_t side) const {
  const cGameSide* record = cGameScenarioData::SideInGame(side);
  return record && record->m_race == cSide::kDemon;
}

void cVillageInstance::RefreshLook() { ShowDemonizeEffect(m_village.demonOwned); }

void cVillageInstance::AttachActors() {
  cBuildingInstance::AttachActors();
  m_village.demonOwned = GetRace() == 1 ? 1 : 0;
  RefreshLook();
  // The record a saved game brought back is kept: the actors are attached after the load.
  if (IsCampType() && !m_campRecord) m_campRecord.reset(new CampRecord());
}

void cVillageInstance::ChangeSide(int16_t newSide, int16_t oldSide, int withFamily) {
  cBuildingInstance::ChangeSide(newSide, oldSide, withFamily);
  m_village.demonOwned = newSide != 8 && OwnerIsDemon(newSide) ? 1 : 0;
  RefreshLook();
}

void cVillageInstance::Update(int32_t gameTime, int32_t realTime) {
  if (cGameMode::Get().IsGame()) {
    // Before the population tick, which clamps to the final maximum refreshed here.
    RefreshValues();
    if (m_side == 8) UpdateAmbassadorCosts();
    if (cActiveObjectInstanceManager::GetInstance()->IsEconomyPeriod()) ApplyUpkeep(gameTime);
    // The initial -1 makes the first update tick at once; after a tick at 5000 the next comes at
    // 6000 or later.
    if (m_lastPopulationTick < 0 || gameTime - m_lastPopulationTick >= kPopulationTick) {
      TickPopulation();
      m_lastPopulationTick = gameTime;
    }
  }
  cBuildingInstance::Update(gameTime, realTime);
}

void cVillageInstance::LoadDone(const StoredContext&) {
  AddPopulationOf(m_side, m_village.population);
  RefreshLook();
}

void cVillageInstance::TickPopulation() {
  const float old = m_village.population;
  float population = std::max(0.0f, old);
  population = std::min(population, static_cast<float>(m_village.maxPopulation[VillageValues::FINAL]));
  m_village.population = population;
  // With 120 people and a final maximum of 100, the village drops to 100 and the owner's total
  // changes by -20.
  AddPopulationOf(m_side, population - old);
}

void cVillageInstance::Die(cMapObjectActiveInstance* killer) {
  // Side and population are read before the base call, which may change both. If 80 people become
  // 30 as the side changes, the old side loses 80 and the new one gains 30; with the same side the
  // totals are left alone here.
  const int16_t before = m_side;
  const float population = m_village.population;
  cBuildingInstance::Die(killer);
  // The village's people count for whoever holds it now.
  if (m_side != before) {
    AddPopulationOf(before, -population);
    AddPopulationOf(m_side, m_village.population);
  }
}

// Each term is worked out from the base value, so modifications add up instead of compounding:
// base 100 with multiply 1.5 and add 10 gives a term of 60, and two such records lead to 220. Only
// the current values change; RefreshValues carries them to the final ones.
void cVillageInstance::AddTerms(const LiveModification& record, int sign) {
  const cCityVillageModification* def = VillageModification(record);
  if (!def) return;
  const int C = VillageValues::CURRENT, B = VillageValues::BASE;
  VillageValues& v = m_village;
  const float popBase = v.maxPopulation[B];
  const float popTerm = popBase * def->maxPopulation.multiply - popBase + def->maxPopulation.add;
  // The sum is cut to a whole number at every step: 100 plus a term of 12.5 is stored as 112.
  v.maxPopulation[C] = static_cast<int16_t>(v.maxPopulation[C] + sign * popTerm);
  const struct {
    float* t;
    const ModifierValue* m;
  } pairs[] = {{v.goldFraction, &def->goldFraction}, {v.foodFraction, &def->foodFraction},
               {v.regeneration, &def->regeneration}, {v.demonDegen, &def->demonDegen},
               {v.soulsIncome, &def->incomeSouls},   {v.bloodIncome, &def->incomeBlood}};
  for (const auto& p : pairs) p.t[C] += sign * (p.t[B] * p.m->multiply - p.t[B] + p.m->add);
}

bool cVillageInstance::AddModification(LiveModification* record) {
  if (!record || record->kind != OwnModificationKind()) return cBuildingInstance::AddModification(record);
  // Terms go in only after the record is listed, so a refused record leaves the values untouched.
  // The list keeps the pointer and a rebuild reads it again, so the record must live until it is
  // removed.
  if (!IsTargetOf(*record) || !ListOnce(m_villageMods, record)) return false;
  m_villageModCount = static_cast<int16_t>(m_villageMods.size());
  AddTerms(*record, 1);
  m_villageValuesChanged = 1;
  return true;
}

void cVillageInstance::RemoveModification(LiveModification* record) {
  if (!record || record->kind != OwnModificationKind()) return cBuildingInstance::RemoveModification(record);
  if (!Unlist(m_villageMods, record)) return;
  m_villageModCount = static_cast<int16_t>(m_villageMods.size());
  // Summed again from the base rather than the terms taken off, so that floating-point values
  // come back exactly to what they were.
  m_rebuildVillageValues = 1;
  // The record is off the list by now, so the rebuild leaves its terms out, and the final values
  // are right on return. AddModification instead waits for the next refresh.
  RefreshValues();
  m_villageValuesChanged = 1;
}

void cVillageInstance::RefreshValues() {
  VillageValues& v = m_village;
  const int B = VillageValues::BASE, C = VillageValues::CURRENT, F = VillageValues::FINAL;
  float* triples[] = {v.goldFraction, v.foodFraction, v.regeneration, v.demonDegen, v.soulsIncome, v.bloodIncome};
  // A rebuild starts from the base and adds every listed record once; starting from the current
  // values would count the terms twice.
  if (m_rebuildVillageValues) {
    v.maxPopulation[C] = v.maxPopulation[B];
    for (float* t : triples) t[C] = t[B];
    for (LiveModification* record : m_villageMods) AddTerms(*record, 1);
  }
  if (m_rebuildVillageValues || m_villageValuesChanged) {
    v.maxPopulation[F] = v.maxPopulation[C];
    for (float* t : triples) t[F] = t[C];
  }
  m_rebuildVillageValues = 0;
  m_villageValuesChanged = 0;
}

void cVillageInstance::NeutralIncome(int32_t time, const NeutralRates& rates) {
  // Zero means no time has been noted: the first call pays nothing and only starts the clock. From
  // 1000 to 31000 is half a minute, worth 25 gold to a camp.
  if (m_lastIncomeTime != 0) {
    const float minutes = static_cast<float>(time - m_lastIncomeTime) / 60000.0f;
    m_stock.Add(cResourceAmounts::GOLD, minutes * rates.gold);
    m_stock.Add(cResourceAmounts::FOOD, minutes * rates.food);
    m_stock.Add(cResourceAmounts::REPUTATION, minutes * rates.reputation);
    m_stock.Add(cResourceAmounts::STONE, minutes * rates.stone);
    m_stock.Add(cResourceAmounts::BLOOD, minutes * rates.blood);
  }
  m_lastIncomeTime = time;
}

void cVillageInstance::ApplyUpkeep(int32_t time) {
  cBuildingInstance::ApplyUpkeep(time);
  if (m_side != 8) {
    // The clock moves on while a side holds the village, so that the time held is not paid as
    // neutral income if it becomes neutral later.
    m_lastIncomeTime = time;
    std::fill(m_incomePerMinute, m_incomePerMinute + 6, 0);
    // GetUpkeep() is 0: neither of the owner's upkeep totals changes.
    return;
  }
  if (m_village.demonOwned || !cGameMode::Get().IsGame()) return;
  NeutralIncome(time, IsCampType() ? kCampRates : kVillageRates);
}

void cVillageInstance::RollAttitudes() {
  for (int16_t side = 0; side < 8; ++side) {
    m_disposition[side] = 0;
    const cGameSide* record = cGameScenarioData::SideInGame(side);
    if (!record) continue;
    if (record->m_race == cSide::kMortal) {
      cDice* dice = cDice::GetInstance();
      m_disposition[side] = dice ? dice->RandomRange(-2, 5) : 0;
    } else if (record->m_race == cSide::kDemon) {
      // Far below the mortal rolls: UpdateAmbassadorCosts turns -20 into the highest price, 100,
      // while a roll of -2 costs 40.
      m_disposition[side] = -20;
    }
  }
}

// The price falls as the attitude rises: -3 costs 50, 0 costs 20, 1 to 4 cost 10, and 5 or more is
// free. The formula reaches 90 at -7, and everything lower costs 100.
int32_t cVillageInstance::AmbassadorCostFor(int32_t a) {
  if (a >= 5) return 0;
  if (a >= 1) return 10;
  if (a == 0) return 20;
  if (a >= -7) return 20 - 10 * a;
  return 100;
}

void cVillageInstance::UpdateAmbassadorCosts() {
  for (int side = 0; side < 8; ++side) m_village.ambassadorCost[side] = AmbassadorCostFor(m_disposition[side]);
}

float cVillageInstance::GetPopulationGrowth() {
  // People under a demon owner dwindle, so the growth is negative and the food factor plays no
  // part.
  if (m_village.demonOwned) return -m_village.demonDegen[VillageValues::FINAL];
  const float regeneration = m_village.regeneration[VillageValues::FINAL];
  if (m_side == 8) return regeneration;
  const cGameSide* owner = cGameScenarioData::SideInGame(m_side);
  return regeneration * (owner ? owner->GetFoodFactor() : 1.0f);
}

float cVillageInstance::GetSoulsIncome() {
  if (!m_village.demonOwned) return 0.0f;
  const float souls = m_village.soulsIncome[VillageValues::FINAL];
  // A village without people still yields half: 6 souls become 3.
  return m_village.population <= 0.0f ? souls / 2.0f : souls;
}

float cVillageInstance::GetBloodIncome() {
  if (!m_village.demonOwned) return 0.0f;
  const float blood = m_village.bloodIncome[VillageValues::FINAL];
  return m_village.population <= 0.0f ? blood / 2.0f : blood;
}

// The base call fills both texts first. The second then gains either the ambassador price or the
// population, not both, and stays as the base left it when no local side is found.
void cVillageInstance::GetDisplayName(char* out, size_t outSize, char* out2, size_t out2Size) {
  cBuildingInstance::GetDisplayName(out, outSize, out2, out2Size);
  if (!out2 || out2Size == 0) return;
  const int16_t local = cGameMode::Get().GetLocalSide();
  const cGameSide* localRecord = cGameScenarioData::SideInGame(local);
  if (!localRecord) return;
  // An ambassador of the local side standing on the map.
  const int16_t ambassadorType = cActiveObjectManager::GetInstance()->GetTypeId("ambassador");
  bool hasAmbassador = false;
  if (ambassadorType >= 0) {
    cListIterator it;
    it.Init(1, 1, local);
    for (cMapObjectActiveInstance* o = it.First(); o && !hasAmbassador; o = it.Next())
      hasAmbassador = o->m_typeId == ambassadorType && o->m_alive;
  }
  const cGameScenarioData* game = cGameScenarioData::InGame();
  // An ally's village is not foreign, so it shows no price.
  const bool foreign = m_side == 8 || (m_side != local && game && !game->AreAllied(m_side, local));
  if (hasAmbassador && foreign) {
    int32_t cost;
    if (m_side == 8) {
      // Half the stored price is shown for a neutral village, so 50 appears as 25; -1 stands for
      // no price and leads on to the population line.
      cost = local >= 0 && local < 8 ? m_village.ambassadorCost[local] / 2 : -1;
    } else {
      const cGameSide* owner = cGameScenarioData::SideInGame(m_side);
      cost = !owner || owner->m_race == cSide::kDemon || local < 0 || local > 7 ? -1 : owner->m_ambassadorCost[local];
    }
    if (cost > 0 && localRecord->m_race == cSide::kDemon) cost = 0;
    if (cost >= 0) {
      char line[256];
      std::snprintf(line, sizeof line, "%s : %d %s", cTextLibrary::Text("[AMBASSADOR_COST]"), cost,
                    cTextLibrary::Text(localRecord->m_race == cSide::kDemon ? "[BLOOD]" : "[GOLD]"));
      Append(out2, out2Size, line);
      return;
    }
  }
  if (!IsCampType())
    Append(out2, out2Size,
           FormatText(cTextLibrary::Text("[POPULATIONN]"), {static_cast<int16_t>(m_village.population)}));
}

// Nothing changes on this machine yet; the camp changes hands in ApplyEnlist.
bool cVillageInstance::RequestEnlist(int16_t side) {
  if (!IsCampType()) return false;
  cEnlistCampRequestMessage message;
  message.village = m_id;
  message.side = side;
  uint8_t payload[cEnlistCampRequestMessage::SIZE];
  EncodeNet(message, payload);
  cMultiplayerManager::GetInstance()->Send(1, kEnlistRequestId, payload, cEnlistCampRequestMessage::SIZE, nullptr, true,
                                           false, true);
  return true;
}

void cVillageInstance::HandleEnlist(int16_t side) {
  if (!IsCampType()) return;
  if (side >= 0 && side < 8 && cStatisticsManager::IsDemonSide(side)) return;
  cEnlistCampMessage message;
  message.village = m_id;
  message.side = side;
  // Judged from the side that holds the camp as the host decides, and sent along, so the receivers
  // need not judge it again.
  message.mode = m_side == 8 ? kEnlistNeutral : kEnlistOwned;
  cHostOutbox::Level().Decide(kEnlistResultId, message);
}

void cVillageInstance::ApplyEnlist(int16_t side, int16_t mode) {
  if (!cGameScenarioData::SideInGame(side) || mode != kEnlistNeutral) return;
  if (m_garrisonGroup != -1)
    if (UnitGroup* group = UnitGroupManager::GetInstance()->GetGroup(m_garrisonGroup)) {
      // The units are gathered before the first dies, because a death may change the group being
      // walked.
      std::vector<cArmyInstance*> inside;
      for (int16_t i = 0; i < group->GetCount(); ++i)
        if (cArmyInstance* unit = group->GetUnit(i)) inside.push_back(unit);
      for (cArmyInstance* unit : inside) unit->Die(nullptr);
    }
  ApplyCapture(side, nullptr);
  if (!m_campRecord) m_campRecord.reset(new CampRecord());
  *m_campRecord = CampRecord();
}

// The village messages as the dispatcher hands them over: it has checked the size and the
// sender's role; the ids they name are checked here, and a message naming no camp is dropped
// with a line in the log.
void HandleNetMessage(int16_t, uint32_t sender, const cEnlistCampRequestMessage& message) {
  cVillageInstance* village = dynamic_cast<cVillageInstance*>(building_lookup::ObjectById(message.village));
  // The cast also passes classes built on cVillageInstance, so the kind is tested too. The side is
  // checked before it is narrowed to 16 bits, where 65536 would turn into 0.
  if (!village || village->m_kind != BK_VILLAGE || message.side < 0 || message.side > 7) {
    DropLog("enlist request from player %d dropped: no village %d or no such side", sender, message.village);
    return;
  }
  village->HandleEnlist(static_cast<int16_t>(message.side));
}

void HandleNetMessage(int16_t, uint32_t sender, const cEnlistCampMessage& message) {
  cVillageInstance* village = dynamic_cast<cVillageInstance*>(building_lookup::ObjectById(message.village));
  if (!village || village->m_kind != BK_VILLAGE || message.side < 0 || message.side > 7) {
    DropLog("enlist result from player %d dropped: no village %d or no such side", sender, message.village);
    return;
  }
  village->ApplyEnlist(static_cast<int16_t>(message.side), message.mode);
}
