#include "Game/Objects/cCityInstance.h"

#include <algorithm>

#include "Game/GameData/StreamFields.h"
#include "Game/GameData/cCity.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/ObjectsNeeds.h"
#include "Game/Objects/SideAttitudes.h"
#include "Game/Session/cGameSide.h"

using namespace building_lookup;

namespace {
// Stores of older versions had no ambassador figures and reserved area; these stand in for them.
const int32_t kOldAmbassadorCost = 10;
const int32_t kOldReservedFill = 50;
// A neutral city's own stock grows by these amounts per minute of game time.
const float kNeutralGoldPerMinute = 15.0f;
const float kNeutralFoodPerMinute = 25.0f;
const int32_t kPopulationStep = 1000;

void WriteTriple(cFieldWriter& w, const float (&t)[3]) {
  for (float v : t) w.F32(v);
}
void ReadTriple(cFieldReader& r, float (&t)[3]) {
  for (float& v : t) v = r.F32();
}
}  // namespace

void CityValues::Save(cFile& stream, int32_t version) const {
  cFieldWriter w(stream);
  for (int16_t v : maxPopulation) w.I16(v);
  WriteTriple(w, growth);
  WriteTriple(w, goldRate);
  if (version >= 11) WriteTriple(w, foodRate);
  WriteTriple(w, decline);
  WriteTriple(w, soulsRate);
  WriteTriple(w, bloodRate);
  w.F32(population);
  w.U8(demonHeld);
  if (version < 14) return;
  for (int32_t v : ambassadorCost) w.I32(v);
  for (uint8_t v : reserved) w.U8(v);
  w.I16(creationShort);
  w.U8(creationByte);
}

bool CityValues::Load(cFile& stream, int32_t version) {
  cFieldReader r(stream);
  CityValues in;
  for (int16_t& v : in.maxPopulation) v = r.I16();
  ReadTriple(r, in.growth);
  ReadTriple(r, in.goldRate);
  if (version >= 11) ReadTriple(r, in.foodRate);
  ReadTriple(r, in.decline);
  ReadTriple(r, in.soulsRate);
  ReadTriple(r, in.bloodRate);
  in.population = r.F32();
  in.demonHeld = r.U8();
  if (version >= 14) {
    for (int32_t& v : in.ambassadorCost) v = r.I32();
    for (uint8_t& v : in.reserved) v = r.U8();
    in.creationShort = r.I16();
    in.creationByte = r.U8();
  } else {
    for (int32_t& v : in.ambassadorCost) v = kOldAmbassadorCost;
    // Eight int32 of 50 from the reserved area on: they also cover the two creation values.
    uint8_t fill[32];
    for (int i = 0; i < 8; ++i) {
      const uint32_t v = static_cast<uint32_t>(kOldReservedFill);
      for (int b = 0; b < 4; ++b) fill[i * 4 + b] = static_cast<uint8_t>(v >> (8 * b));
    }
    std::copy(fill, fill + kReservedBytes, in.reserved);
    in.creationShort = static_cast<int16_t>(fill[29] | (fill[30] << 8));
    in.creationByte = fill[31];
  }
  if (!r.Ok()) return false;
  *this = in;
  return true;
}

cCityInstance::cCityInstance() : cBuildingInstance(BK_CITY) {
  m_destroyOnDeath = 0;
  m_attachFlag = 1;
}

cCityInstance::cCityInstance(InstanceId id, int16_t side, int16_t typeId, const cBuildingValueTriples& values,
                             const cObjectStats& stats, const ProductionOptionList (&options)[kRaces][kProductionKinds],
                             uint8_t complete)
    : cBuildingInstance(id, side, typeId, values, BK_CITY, stats, options, complete) {
  m_destroyOnDeath = 0;
  m_attachFlag = 1;
  FillFromType();
}

cCityInstance::cCityInstance(InstanceId id, int16_t side, int16_t typeId, const cObjectStats& stats, uint8_t complete)
    : cBuildingInstance(id, side, typeId, BK_CITY, stats, complete) {
  m_destroyOnDeath = 0;
  m_attachFlag = 1;
  FillFromType();
}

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
}

const cGameSide* cCityInstance::SideRecord(int16_t side) {
  if (side < 0 || side >= 8 || !cGameScenarioData::HasInstance()) return nullptr;
  return cGameScenarioData::GetInstance()->GetGameSide(side);
}

void cCityInstance::AttachActors() {
  cBuildingInstance::AttachActors();
  const cGameSide* owner = SideRecord(m_side);
  m_city.demonHeld = owner && owner->m_race == cSide::kDemon ? 1 : 0;
}

void cCityInstance::Update(int32_t gameTime, int32_t realTime) {
  if (InGame()) {
    RecomputeValues();
    if (m_side == 8) UpdateAmbassadorCosts();
    if (cActiveObjectInstanceManager::HasInstance() && cActiveObjectInstanceManager::GetInstance()->IsEconomyPeriod())
      ApplyUpkeep(gameTime);
    if (m_sideChangeTime == -1 || gameTime - m_sideChangeTime >= kPopulationStep) {
      UpdatePopulation(gameTime);
      m_sideChangeTime = gameTime;
    }
  }
  cBuildingInstance::Update(gameTime, realTime);
}

void cCityInstance::Save(cFile& stream, int32_t version) {
  cBuildingInstance::Save(stream, version);
  m_city.Save(stream, version);
}

bool cCityInstance::Load(cFile& stream, int32_t version) {
  if (!cBuildingInstance::Load(stream, version)) return false;
  if (!m_city.Load(stream, version)) return false;
  m_sideChangeTime = GameNow();
  if (m_side >= 0 && m_side < 8) AddSidePopulation(m_side, m_city.population);
  return true;
}

void cCityInstance::RecomputeValues() {
  if (m_rebuildCityValues) {
    // The city-and-village modifications are applied again by whoever holds them.
    m_city.maxPopulation[CityValues::MODIFIED] = m_city.maxPopulation[CityValues::BASE];
    for (float* t :
         {m_city.growth, m_city.goldRate, m_city.foodRate, m_city.decline, m_city.soulsRate, m_city.bloodRate})
      t[CityValues::MODIFIED] = t[CityValues::BASE];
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

void cCityInstance::ApplyUpkeep(int32_t time) {
  if (m_side == 8) {
    if (!InGame() || m_city.demonHeld) return;
    if (m_lastUpkeepTime != 0) {
      m_incomePerMinute[cResourceAmounts::FOOD] = 0;
      m_incomePerMinute[cResourceAmounts::GOLD] = 0;
      const float minutes = static_cast<float>(time - m_lastUpkeepTime) / 60000.0f;
      m_stock.Add(cResourceAmounts::GOLD, kNeutralGoldPerMinute * minutes);
      m_stock.Add(cResourceAmounts::FOOD, kNeutralFoodPerMinute * minutes);
    }
    m_lastUpkeepTime = time;
    return;
  }
  m_lastUpkeepTime = time;
  const cGameSide* owner = SideRecord(m_side);
  if (!owner) return;
  if (owner->m_race == cSide::kMortal) {
    m_incomePerMinute[cResourceAmounts::FOOD] = static_cast<int32_t>(GetFoodIncome());
    m_incomePerMinute[cResourceAmounts::GOLD] = static_cast<int32_t>(GetGoldIncome());
    m_incomePerMinute[cResourceAmounts::BLOOD] = 0;
    m_incomePerMinute[cResourceAmounts::SOULS] = 0;
  } else {
    m_incomePerMinute[cResourceAmounts::GOLD] = 0;
    m_incomePerMinute[cResourceAmounts::BLOOD] = 0;
    m_incomePerMinute[cResourceAmounts::SOULS] = 0;
  }
}

void cCityInstance::RollAttitudes() {
  const cCity* type = dynamic_cast<const cCity*>(m_type);
  // Mortals roll -2..5, two better for the city's own civilisation and one worse otherwise.
  RollSideAttitudes(m_disposition, {cSide::kMortal, cSide::kDemon, -2, 5, type != nullptr,
                                    type ? type->m_own.civ : 0, 2, -1});
}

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

float cCityInstance::GetPopulationGrowth() {
  if (m_city.demonHeld) return -m_city.decline[CityValues::FINAL];
  return m_city.growth[CityValues::FINAL];
}

void cCityInstance::UpdatePopulation(int32_t) {
  const float old = m_city.population;
  m_city.population = std::max(0.0f, m_city.population);
  m_city.population = std::min(m_city.population, static_cast<float>(m_city.maxPopulation[CityValues::FINAL]));
  if (SideRecord(m_side)) AddSidePopulation(m_side, m_city.population - old);
}
