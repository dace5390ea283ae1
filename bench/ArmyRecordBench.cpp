// Army records written and read per second: 2,000 armies of a saved game, each with event
// scripts, a move order, cool-downs and timers, saved into one stream and read back into blank
// armies in their slots.
#include <benchmark/benchmark.h>

#include <memory>

#include "ArmyTableScope.h"
#include "Framework/Base/cMemoryFile.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cMoveOrder.h"

namespace QM_FILE_LOCAL {

constexpr int kArmies = 2000;

void Fill(cArmyInstance* army, int i) {
  army->m_side = static_cast<int16_t>(i % 8);
  army->m_eventScripts.m_slots[cArmyEventScripts::ON_CREATE].SetFunction("OnBenchArmyCreated");
  army->m_eventScripts.m_slots[cArmyEventScripts::ON_DESTROY].SetFunction("OnBenchArmyDestroyed");
  army->m_orders.Append(std::make_unique<cMoveOrder>(GridPos(static_cast<int16_t>(i % 50), 7)));
  army->m_spellCooldowns = {SpellCooldown{3, 4000}, SpellCooldown{4, 9000}};
  army->m_knockedDownUntil = 2500;
  army->m_status.m_concealDelay = 5;
}

void BM_ArmyRecords2000(benchmark::State& state) {
  ArmyTableScope scope;
  cGameTimer::GetInstance()->m_total = 1000;
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (int i = 0; i < kArmies; ++i) Fill(table->CreateBlankArmy(i), i);
  const StoredContext at = SavedGameAt(91);
  for (auto _ : state) {
    cMemoryFile file;
    file.Open("armies", kFileReadWrite);
    for (InstanceId id = 0; id < kArmies; ++id)
      if (table->GetObject(id)->Save(file, at) != kStoredOk) state.SkipWithError("an army was not written");
    file.Seek(0, 0);
    for (InstanceId id = 0; id < kArmies; ++id) {
      table->DeleteObject(id);
      if (table->CreateBlankArmy(id)->Load(file, at) != kStoredOk) state.SkipWithError("an army was not read");
    }
    benchmark::DoNotOptimize(file.GetSize());
  }
  state.SetItemsProcessed(state.iterations() * kArmies);
}
BENCHMARK(BM_ArmyRecords2000)->Unit(benchmark::kMillisecond);

}  // namespace QM_FILE_LOCAL
