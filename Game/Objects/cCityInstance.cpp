/*
 * Runs a city on the map: its population, its gold and food, its ambassador prices and its look
 * when demons hold it. In game mode Update settles the modified values first, then a neutral
 * city's prices, then income in an economy period, and last the population step, which needs the
 * settled values. The values that modifications touch are base, modified and final triples:
 * modifications act on the modified slot, and RecomputeValues copies it to the final one, which
 * the population code reads. The population is mirrored in the base's m_initialPopulation and
 * counted in the owning side's total, so a change has to reach both.
 */
#include "Game/Objects/cCityInstance.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Game/GameData/StreamFields.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cCity.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/SideAttitudes.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameSide.h"

namespace {
// Stores of older versions had no ambassador figures and reserved area; these stand in for them.
const int32_t kOldAmbassadorCost = 10;
const int32_t kOldReservedFill = 50;
// A neutral city's own stock grows by these amounts per minute of game time.
const float kNeutralGoldPerMinute = 15.0f;
const float kNeutralFoodPerMinute = 25.0f;
const int32_t kPopulationStep = 1000;
// An empty demon-held city loses an attached building this often.
const int32_t kAttachedLossDelay = 20000;
}  // namespace

void CityValues::FillOlderTail() {
  for (int32_t& v : ambassadorCost) v = kOldAmbassadorCost;
  // Eight int32 of 50 from the reserved area on: they also cover the two creation values.
  uint8_t fill[32];
  // Each 50 is laid out low byte first, so bytes 28 to 31 are 50, 0, 0, 0. The reserved area takes
  // bytes 0 to 28 and ends with that 50, and the zeros left over make both creation values 0.
  for (int i = 0; i < 8; ++i) {
    const uint32_t v = static_cast<uint32_t>(kOldReservedFill);
    for (int b = 0; b < 4; ++b) fill[i * 4 + b] = static_cast<uint8_t>(v >> (8 * b));
  }
  std::copy(fill, fill + kReservedBytes, reserved);
  creationShort = static_cast<int16_t>(fill[29] | (fill[30] << 8));
  creationByte = fill[31];
}

cCityInstance::cCityInstance() : cBuildingKind(BK_CITY) {}

cCityInstance::cCityInstance(const cBuildingStart& start) : cBuildingKind(BK_CITY, start) { FillFromType(); }

// Fills all three slots of a triple alike, so the final values are usable before the first
// RecomputeValues. If the type is not a cCity, the values keep their zero defaults.
void cCityInstance::FillFromType() {
  const cCity* type = dynamic_cast<const cCity*>(m_type);
  if (!type) return;
  const cCityValues& own = type->m_own;
  for (int i = 0; i < 3; ++i) {
    m_city.maxPopulation[i] = own.max;
    m_city.growth[i] = own.mortalRegen;
    m_city.goldRate[i] = own.mortalGold;
    m_city.foodRate[i] = own.mortalFood;
    m_city.decline[i] = own.demonDegen;
    m_city.soulsRate[i] = 0.0f;
    m_city.bloodRate[i] = own.demonBlood;
  }
  m_city.population = own.start;
  SyncPopulation();
}

const cGameSide* cCityInstance::SideRecord(int16_t side) { return cGameScenarioData::SideInGame(side); }

void cCityInstance::AttachActors() {
  cBuildingInstance::AttachActors();
  m_city.demonHeld = GetRace() == cSide::kDemon ? 1 : 0;
  UpdateDemonLook();
}

void cCityInstance::OnAttached() {
  cBuildingInstance::OnAttached();
  // Only a mark: the next Update in game mode rebuilds the values with the modifications listed by
  // then.
  m_rebuildCityValues = 1;
}

void cCityInstance::ChangeSide(int16_t newSide, int16_t oldSide, int withFamily) {
  cBuildingInstance::ChangeSide(newSide, oldSide, withFamily);
  const cGameSide* owner = SideRecord(newSide);
  m_city.demonHeld = owner && owner->m_race == cSide::kDemon ? 1 : 0;
  // A deadline set under the old owner must not carry over; -1 gives the new owner a full delay.
  m_nextAttachedLoss = -1;
  UpdateDemonLook();
}

void cCityInstance::Die(cMapObjectActiveInstance* killer) {
  // Read before the base's Die, so that the difference below covers just what happens during that
  // call.
  const float before = m_city.population;
  cBuildingInstance::Die(killer);
  SyncPopulation();
  // Whoever owns the city afterwards answers for what its population did meanwhile.
  if (m_side >= 0 && m_side < 8) AddSidePopulation(m_side, m_city.population - before);
}

void cCityInstance::UpdateDemonLook() {
  static const int32_t kRed[3] = {240, 0, 0};
  if (m_city.demonHeld)
    StartFlash(3000, 1000, kRed);
  else
    StopFlash();
  ShowDemonizeEffect(m_city.demonHeld);
}

void cCityInstance::Update(int32_t gameTime, int32_t realTime) {
  if (cGameMode::Get().IsGame()) {
    // Has to precede the steps below: the final values lag behind an added or removed modification
    // until this call.
    RecomputeValues();
    if (m_side == 8) UpdateAmbassadorCosts();
    if (cActiveObjectInstanceManager::GetInstance()->IsEconomyPeriod()) ApplyUpkeep(gameTime);
    // m_sideChangeTime holds the time of the last population step, or -1 for none yet. After a
    // step at 5000, an update at 5990 skips it and one at 6000 runs it.
    if (m_sideChangeTime == -1 || gameTime - m_sideChangeTime >= kPopulationStep) {
      UpdatePopulation(gameTime);
      m_sideChangeTime = gameTime;
    }
  }
  cBuildingInstance::Update(gameTime, realTime);
}

// Enters the whole loaded population into the owner's total, while later changes are reported as
// differences; a second call for the same load would count it twice.
void cCityInstance::LoadDone(const StoredContext&) {
  SyncPopulation();
  m_sideChangeTime = building_lookup::GameNow();
  if (m_side >= 0 && m_side < 8) AddSidePopulation(m_side, m_city.population);
  UpdateDemonLook();
}

// A rebuild restarts the modified values from base and applies each listed modification again. A
// plain change only needs the copy to final, since AddCityModTerms has already adjusted the
// modified slot. The flags are cleared last because ApplyCityMod raises m_cityValuesChanged during
// a rebuild.
void cCityInstance::RecomputeValues() {
  if (m_rebuildCityValues) {
    m_city.maxPopulation[CityValues::MODIFIED] = m_city.maxPopulation[CityValues::BASE];
    for (float* t :
         {m_city.growth, m_city.goldRate, m_city.foodRate, m_city.decline, m_city.soulsRate, m_city.bloodRate})
      t[CityValues::MODIFIED] = t[CityValues::BASE];
    for (const LiveModification* record : m_cityMods) ApplyCityMod(*record);
  }
  if (m_rebuildCityValues || m_cityValuesChanged) {
    m_city.maxPopulation[CityValues::FINAL] = m_city.maxPopulation[CityValues::MODIFIED];
    for (float* t :
         {m_city.growth, m_city.goldRate, m_city.foodRate, m_city.decline, m_city.soulsRate, m_city.bloodRate})
      t[CityValues::FINAL] = t[CityValues::MODIFIED];
  }
  m_rebuildCityValues = 0;
  m_cityValuesChanged = 0;
}

// Adds a modification's terms with sign 1 and takes them back with -1. Terms are figured from the
// base, not from the current modified value, so multipliers do not compound: two of 1.5 on a base
// of 100 give 100 + 50 + 50 = 200, not 225.
void cCityInstance::AddCityModTerms(const LiveModification& record, int sign) {
  const auto* def = dynamic_cast<const cCityVillageModification*>(
      cModificationManager::GetInstance()->GetModification(record.kind, record.defIndex));
  if (!def) return;
  const int16_t base = m_city.maxPopulation[CityValues::BASE];
  int16_t& population = m_city.maxPopulation[CityValues::MODIFIED];
  // Each term is cut to a whole number before the sign is applied, so a removal takes away just
  // what the addition gave.
  population =
      static_cast<int16_t>(population + sign * static_cast<int16_t>(base * def->maxPopulation.multiply - base));
  population = static_cast<int16_t>(population + sign * static_cast<int16_t>(def->maxPopulation.add));
  const struct {
    float* triple;
    const ModifierValue* value;
  } rates[] = {{m_city.growth, &def->regeneration},   {m_city.goldRate, &def->goldFraction},
               {m_city.foodRate, &def->foodFraction}, {m_city.decline, &def->demonDegen},
               {m_city.soulsRate, &def->incomeSouls}, {m_city.bloodRate, &def->incomeBlood}};
  for (const auto& r : rates) {
    const float b = r.triple[CityValues::BASE];
    r.triple[CityValues::MODIFIED] += sign * (b * r.value->multiply - b);
    r.triple[CityValues::MODIFIED] += sign * r.value->add;
  }
  m_cityValuesChanged = 1;
}

bool cCityInstance::AddModification(LiveModification* record) {
  if (!record || record->kind != MOD_CITYVILLAGE) return cBuildingInstance::AddModification(record);
  // A record that ListOnce turns down must not reach ApplyCityMod, or its terms would count
  // without an entry of their own in the list.
  if (!IsTargetOf(*record) || !ListOnce(m_cityMods, record)) return false;
  m_cityModCount = static_cast<int32_t>(m_cityMods.size());
  ApplyCityMod(*record);
  return true;
}

void cCityInstance::RemoveModification(LiveModification* record) {
  if (!record || record->kind != MOD_CITYVILLAGE) return cBuildingInstance::RemoveModification(record);
  if (!Unlist(m_cityMods, record)) return;
  m_cityModCount = static_cast<int32_t>(m_cityMods.size());
  RemoveCityMod(*record);
}

// Sums the flat gold additions of the resource modifications in both of the building's lists, as
// gold per minute; with none the result is 0.
float cCityInstance::GetGoldIncome() {
  const cModificationManager* manager = cModificationManager::GetInstance();
  float sum = 0.0f;
  for (const std::vector<LiveModification*>* list : {&m_statMods, &m_typeMods})
    for (const LiveModification* live : *list) {
      if (!live || live->kind != MOD_RESOURCE) continue;
      if (const auto* def =
              dynamic_cast<const cResourceModification*>(manager->GetModification(live->kind, live->defIndex)))
        sum += def->goldIncome.add;
    }
  return sum;
}

void cCityInstance::ApplyUpkeep(int32_t time) {
  if (m_side == 8) {
    if (!cGameMode::Get().IsGame() || m_city.demonHeld) return;
    // Pays for the time since the last call: 30000 ms is half a minute, so 7.5 gold and 12.5 food.
    // While m_lastIncomeTime is 0 there is no interval to pay for, and the call only records the
    // time.
    if (m_lastIncomeTime != 0) {
      m_incomePerMinute[cResourceAmounts::FOOD] = 0;
      m_incomePerMinute[cResourceAmounts::GOLD] = 0;
      const float minutes = static_cast<float>(time - m_lastIncomeTime) / 60000.0f;
      m_stock.Add(cResourceAmounts::GOLD, kNeutralGoldPerMinute * minutes);
      m_stock.Add(cResourceAmounts::FOOD, kNeutralFoodPerMinute * minutes);
    }
    m_lastIncomeTime = time;
    return;
  }
  // Kept current for owned cities too, so that one turning neutral is not paid for its time under
  // an owner.
  m_lastIncomeTime = time;
  const cGameSide* owner = SideRecord(m_side);
  if (!owner) return;
  // A city costs no upkeep (GetUpkeep is 0), so the side's upkeep totals take nothing from it.
  if (owner->m_race == cSide::kMortal) {
    const float gold = GetGoldIncome();
    const float food = GetFoodIncome();
    // The delay is the time in which one gold is earned: at 30 a minute, 1000 / (30 / 60) = 2000
    // ms. It is set only when idle, as doing so on each call would keep pushing the delivery back.
    // Testing for no income first also avoids a division by zero.
    if (gold <= 0.0f)
      m_kindTimers[kGoldDelivery] = -1;
    else if (m_kindTimers[kGoldDelivery] == -1)
      m_kindTimers[kGoldDelivery] = time + static_cast<int32_t>(1000.0f / (gold / 60.0f));
    m_incomePerMinute[cResourceAmounts::FOOD] = static_cast<int32_t>(food);
    m_incomePerMinute[cResourceAmounts::GOLD] = static_cast<int32_t>(gold);
    m_incomePerMinute[cResourceAmounts::BLOOD] = 0;
    m_incomePerMinute[cResourceAmounts::SOULS] = 0;
  } else {
    m_incomePerMinute[cResourceAmounts::GOLD] = 0;
    m_incomePerMinute[cResourceAmounts::BLOOD] = 0;
    m_incomePerMinute[cResourceAmounts::SOULS] = 0;
    if (cGameMode::Get().IsGame() && m_side == cGameMode::Get().GetLocalSide())
      for (int32_t& t : m_kindTimers) t = -1;
  }
  if (m_city.demonHeld) LoseAttachedBuildings(time);
}

// The first call sets a deadline, and the first call past it takes one building and resets to -1.
// Starting at 50000, the deadline is 70000; the call after the loss begins the next delay.
void cCityInstance::LoseAttachedBuildings(int32_t time) {
  if (m_city.population > 0.0f || m_attached.empty()) return;
  if (m_nextAttachedLoss < 0) {
    m_nextAttachedLoss = time + kAttachedLossDelay;
    return;
  }
  if (time <= m_nextAttachedLoss) return;
  m_nextAttachedLoss = -1;
  // The last attached building still standing: one already falling is not lost twice.
  for (auto at = m_attached.rbegin(); at != m_attached.rend(); ++at) {
    cBuildingInstance* last = building_lookup::BuildingById(*at);
    if (!last || !last->m_alive) continue;
    last->m_destroyOnDeath = 1;
    last->Die(this);
    break;
  }
  if (m_side == cGameMode::Get().GetLocalSide() && IsOnScreen()) StartNamedEffect("Plus1Stone", m_position);
}

void cCityInstance::RollAttitudes() {
  const cCity* type = dynamic_cast<const cCity*>(m_type);
  // Mortals roll -2..5, two better for the city's own civilisation and one worse otherwise.
  RollSideAttitudes(m_disposition,
                    {cSide::kMortal, cSide::kDemon, -2, 5, type != nullptr, type ? type->m_own.civ : 0, 2, -1});
}

// An attitude of 5 or more is free, 1 to 4 costs 10 and 0 costs 20. Below zero each point adds 10,
// so -1 gives 30 and -7 gives 90; from -8 down the price stays at 100.
void cCityInstance::UpdateAmbassadorCosts() {
  for (int side = 0; side < 8; ++side) {
    const int32_t a = m_disposition[side];
    int32_t cost;
    if (a >= 5)
      cost = 0;
    else if (a >= 1)
      cost = 10;
    else if (a == 0)
      cost = 20;
    else if (a >= -7)
      cost = 20 - 10 * a;
    else
      cost = 100;
    m_city.ambassadorCost[side] = cost;
  }
}

// Negative when demons hold the city. Otherwise the owner's food factor scales the growth, and a
// city without a side record grows at the plain rate.
float cCityInstance::GetPopulationGrowth() {
  if (m_city.demonHeld) return -m_city.decline[CityValues::FINAL];
  const cGameSide* owner = SideRecord(m_side);
  return m_city.growth[CityValues::FINAL] * (owner ? owner->GetFoodFactor() : 1.0f);
}

// Only brings the population back within 0 and the final maximum; growth is not added here. At 120
// with a maximum of 100 it becomes 100, and the owner's total gets -20.
void cCityInstance::UpdatePopulation(int32_t) {
  const float old = m_city.population;
  m_city.population = std::max(0.0f, m_city.population);
  m_city.population = std::min(m_city.population, static_cast<float>(m_city.maxPopulation[CityValues::FINAL]));
  SyncPopulation();
  if (SideRecord(m_side)) AddSidePopulation(m_side, m_city.population - old);
}

std::string cCityInstance::CityLine() {
  const int16_t local = cGameMode::Get().GetLocalSide();
  const cGameSide* localRecord = SideRecord(local);
  const int16_t ambassador =
      cActiveObjectManager::GetInstance() ? cActiveObjectManager::GetInstance()->GetTypeId("ambassador") : int16_t(-1);
  bool hasAmbassador = false;
  if (ambassador >= 0 && local >= 0 && local < cListManager::kSideCount)
    for (cMapObjectActiveInstance* o = cListManager::GetInstance()->m_sideHeads[local]; o && !hasAmbassador;
         o = o->m_sideNext)
      hasAmbassador = o->m_activeKind == KIND_ARMY && o->m_typeId == ambassador;
  const cGameScenarioData* game = cGameScenarioData::InGame();
  const bool allied = game && game->AreAllied(m_side, local);
  if (hasAmbassador && localRecord && m_side != local && !allied) {
    // A neutral city's stored price is halved, so 20 shows as 10, while an owned city quotes its
    // owner's figure. A cost of -1 means no price applies and leads to an empty line.
    int32_t cost;
    if (m_side == 8) {
      cost = m_city.ambassadorCost[local] / 2;
    } else {
      const cGameSide* owner = SideRecord(m_side);
      if (!owner || owner->m_race == cSide::kDemon)
        cost = -1;
      else
        cost = owner->m_ambassadorCost[local];
    }
    const bool demonLocal = localRecord->m_race == cSide::kDemon;
    if (cost > 0 && demonLocal) cost = 0;
    if (cost < 0) return std::string();
    char line[256];
    std::snprintf(line, sizeof line, "%s : %d %s", NoticeTagText("[AMBASSADOR_COST]"), cost,
                  NoticeTagText(demonLocal ? "[BLOOD]" : "[GOLD]"));
    return line;
  }
  return FormatText(NoticeTagText("[POPULATIONN]"), {static_cast<int16_t>(m_city.population)});
}

void cCityInstance::GetDisplayName(char* out, size_t outSize, char* out2, size_t out2Size) {
  cBuildingInstance::GetDisplayName(out, outSize, out2, out2Size);
  // Leaving here on a size of 0 matters: out2Size - 1 below would wrap round to a huge count.
  if (!out2 || out2Size == 0) return;
  const std::string line = CityLine();
  const size_t n = std::min(line.size(), out2Size - 1);
  std::copy(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(n), out2);
  out2[n] = 0;
}
