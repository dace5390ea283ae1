/*
 * Keeps a resource site's income in step with who owns it. The demon-owned flag is worked out from
 * the owner's race when actors are attached and when the side changes, and it chooses between two
 * income paths: gold and food summed from resource modifications, or a stored blood figure. In a
 * running game, Update calls ApplyUpkeep on economy periods for completed sites of the local side,
 * and ApplyUpkeep writes the per-minute figures and the income timer.
 */
#include "Game/Objects/cSiteInstance.h"

#include <cmath>

#include "Game/GameData/cModificationManager.h"
#include "Game/GameData/cSite.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Scenario/cGameSide.h"
#include "Platform/win32/LittleEndian.h"

namespace {

// Slot in m_kindTimers for the time the next gold falls due; -1 there means no gold is being
// earned.
const int kIncomeTime = 0;

}  // namespace

cSiteInstance::cSiteInstance() : cBuildingKind(BK_SITE) {}

cSiteInstance::cSiteInstance(const cBuildingStart& start) : cBuildingKind(BK_SITE, start) { FillFromType(); }

void cSiteInstance::FillFromType() {
  const cSite* type = dynamic_cast<const cSite*>(m_type);
  // Without a site type the current values stay. demonSecond is not taken from the type in either
  // case.
  if (!type) return;
  put_le32(m_site.typeHead, static_cast<uint32_t>(type->m_own.reserved));
  m_site.demonIncome = type->m_own.demonBlood;
  put_le32(m_site.typeMiddle, static_cast<uint32_t>(type->m_own.siteType));
}

void cSiteInstance::RefreshLook() { ShowDemonizeEffect(m_site.demonOwned); }

void cSiteInstance::AttachActors() {
  cBuildingInstance::AttachActors();
  // Replaces a loaded flag too, so the owner's race decides and not the stored value.
  m_site.demonOwned = GetRace() == 1 ? 1 : 0;
  RefreshLook();
}

void cSiteInstance::ChangeSide(int16_t newSide, int16_t oldSide, int withFamily) {
  cBuildingInstance::ChangeSide(newSide, oldSide, withFamily);
  m_site.demonOwned = GetRace() == 1 ? 1 : 0;
  RefreshLook();
}

void cSiteInstance::Update(int32_t gameTime, int32_t realTime) {
  if (cGameMode::Get().IsGame() && m_complete && m_side == cGameMode::Get().GetLocalSide() &&
      cActiveObjectInstanceManager::GetInstance()->IsEconomyPeriod())
    ApplyUpkeep(gameTime);
  cBuildingInstance::Update(gameTime, realTime);
}

void cSiteInstance::LoadDone(const StoredContext& at) {
  // The limit matches the version test in Fields, which reads the site record only above 8; the
  // two must change together.
  if (at.version <= 8) FillFromType();
}

void cSiteInstance::Die(cMapObjectActiveInstance* killer) {
  cBuildingInstance::Die(killer);
  Deselect();
  m_production.CancelAll();
}

// Adds up the picked value over both modification lists; null records, other kinds and failed
// lookups add nothing, so a site without matches gives 0.
float cSiteInstance::SumResource(float (*pick)(const cResourceModification&)) const {
  cModificationManager* manager = cModificationManager::GetInstance();
  float sum = 0.0f;
  for (const std::vector<LiveModification*>* list : {&m_typeMods, &m_statMods})
    for (const LiveModification* record : *list)
      if (record && record->kind == MOD_RESOURCE)
        if (const auto* def =
                dynamic_cast<const cResourceModification*>(manager->GetModification(record->kind, record->defIndex)))
          sum += pick(*def);
  return sum;
}

float cSiteInstance::GetGoldIncome() {
  if (m_site.demonOwned) return 0.0f;
  return SumResource([](const cResourceModification& m) { return m.goldIncome.add; });
}

float cSiteInstance::GetFoodIncome() {
  if (m_site.demonOwned) return 0.0f;
  return SumResource([](const cResourceModification& m) { return m.foodIncome.add; });
}

void cSiteInstance::ApplyUpkeep(int32_t time) {
  cBuildingInstance::ApplyUpkeep(time);
  if (m_side == 8) return;
  if (m_site.demonOwned) {
    m_incomePerMinute[cResourceAmounts::GOLD] = 0;
    m_incomePerMinute[cResourceAmounts::FOOD] = 0;
    m_incomePerMinute[cResourceAmounts::BLOOD] = m_site.demonSecond;
    if (cGameMode::Get().IsGame() && m_side == cGameMode::Get().GetLocalSide()) m_kindTimers[kIncomeTime] = -1;
    // GetUpkeep() is 0: the owner's demon upkeep does not change.
    return;
  }
  const float gold = GetGoldIncome();
  const float food = GetFoodIncome();
  // The timer holds when the next single gold is due: at 30 gold per minute, 0.5 per second, that
  // is 2000 ms after time. It is set only while negative, so a period already running is not
  // restarted by later calls.
  if (gold <= 0.0f)
    m_kindTimers[kIncomeTime] = -1;
  else if (m_kindTimers[kIncomeTime] < 0)
    m_kindTimers[kIncomeTime] = time + static_cast<int32_t>(1000.0f / (gold / 60.0f));
  // The casts drop fractions, so 12.9 is kept as 12, while the timer above uses the exact rate.
  m_incomePerMinute[cResourceAmounts::FOOD] = static_cast<int32_t>(food);
  m_incomePerMinute[cResourceAmounts::GOLD] = static_cast<int32_t>(gold);
  m_incomePerMinute[cResourceAmounts::BLOOD] = 0;
  // GetUpkeep() is 0: the owner's mortal upkeep does not change.
}
