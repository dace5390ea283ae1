// The effects' and the triggers' per-step work: the combination of 50 effect instances for
// each of 1,000 armies (every army's statistics ask for it each step), and the trigger pass of
// 100 zones over a map with 1,000 armies. Neither may allocate once the level stands.
#include <benchmark/benchmark.h>

#include "tests/Game/TestLevel.h"
#include "AllocationCounter.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cUnitCapManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Rules/EffectManager.h"
#include "Game/Rules/EventManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/VQRMain/ORVMain.h"
#include "FreshMapBench.h"

namespace QM_FILE_LOCAL {

constexpr int kArmies = 1000;

// 1,000 armies of eight sides, spread over a 128 x 128 map's sectors.
class RulesScope {
public:
  // Builds the level in order: clock and map first, then the eight sides, then the armies, which
  // need a side number and a map sector to be entered in.
  RulesScope() {
    cGameMode::SetRunMode(ORVMain::MODE_GAME);
    cGameTimer::GetInstance()->m_total = 1000;
    cMapSystem* map = bench::FreshMap(128, 128);
    map->SetupMapSectors();
    cGameScenarioData* game = cGameScenarioData::GetInstance();
    for (int16_t side = 0; side < 8; ++side) game->CreateSide(side);
    cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    for (int i = 0; i < kArmies; ++i) {
      cArmyInstance* army = table->CreateBlankArmy(i);
      army->m_side = static_cast<int16_t>(i % 8);
      army->AttachActors();
      // Both factors are odd, so each coordinate runs through all 128 values and the pair repeats
      // after 128 armies. Army 5 stands at (57, 9), and so does army 133; the 1,000 armies
      // therefore share 128 cells, seven or eight to a cell.
      army->m_gridPos = GridPos(static_cast<int16_t>((i * 37) % 128), static_cast<int16_t>((i * 53) % 128));
      map->AddSectorObject(army->m_gridPos, army->m_id);
    }
  }
  // These are singletons that outlive the scope, so anything left standing here would still be
  // there for the next benchmark in the process.
  ~RulesScope() {
    EffectManager::DestroyInstance();
    EventManager::DestroyInstance();
    cActiveObjectInstanceManager::DestroyInstance();
    RenewHeldLevel();
    cMapSystem::DestroyInstance();
    cGameScenarioData::DestroyInstance();
    cGameTimer::DestroyInstance();
    ORVMain::DestroyInstance();
  }
};

void BM_ComputeModifiers1000Under50(benchmark::State& state) {
  HeldLevel();
  RulesScope scope;
  EffectManager* effects = EffectManager::GetInstance();
  for (int i = 0; i < 50; ++i) {
    const int32_t type = effects->AddEffectType();
    cEffectDefinition* def = effects->GetEffectType(type);
    // Of the 50 types, 17 (0, 3, up to 48) act on enemies and 33 on the own side, so both choices
    // occur in each army's pass.
    def->EffectFlags = EffectFlag_EffectsUnits | (i % 3 == 0 ? EffectFlag_EffectsEnemies : EffectFlag_EffectsSide);
    def->Modifiers.values[i % cEffectModifiers::kCount] = i % 2 ? 1.25f : 0.8f;
    // Ten of the 50 have the range flag set. The others get a range and a target point too, but
    // with the flag clear.
    def->inflict_on_range = i % 5 == 0;
    def->infliction_range = 20;
    cEffectInstance* instance = effects->GetEffectInstance(effects->CreateEffectInstance());
    instance->effect_id = type;
    instance->side = i % 8;
    // About a billion, far past the 1000 that the scope puts on the game timer, and still within a
    // signed 32-bit integer.
    instance->end_time = 1 << 30;
    instance->target_posX = instance->target_posY = 64;
  }
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  cEffectModifiers block;
  float sink = 0.0f;
  uint64_t allocations = 0;
  for (auto _ : state) {
    const uint64_t before = bench::Allocations();
    for (int i = 0; i < kArmies; ++i) {
      effects->ComputeModifiers(block, *table->GetObject(i));
      // Reading one value from each block keeps the computation alive; the sum itself has no
      // meaning.
      sink += block.values[cEffectModifiers::kCombatMul];
    }
    allocations += bench::Allocations() - before;
  }
  benchmark::DoNotOptimize(sink);
  state.counters["allocs_per_pass"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kArmies);
}
BENCHMARK(BM_ComputeModifiers1000Under50);

// The zones form a 10 by 10 grid, 12 cells apart, from (6, 6) to (114, 114), so all centres lie
// inside the 128 by 128 map. Zone 37, for example, is at (90, 42).
void BM_TriggerPass100Zones(benchmark::State& state) {
  HeldLevel();
  RulesScope scope;
  EventManager* events = EventManager::GetInstance();
  // Zones without scripts: the pass's own cost, the armies found and remembered.
  for (int i = 0; i < 100; ++i)
    events->CreateTriggerEvent(
        ScriptCall("", 0), ScriptCall("", 0), ScriptCall("", 0),
        GridPos(static_cast<int16_t>(6 + (i % 10) * 12), static_cast<int16_t>(6 + (i / 10) * 12)), 6, -1);
  // One pass runs before the measurement, so work done only the first time stays out of the
  // allocation count.
  events->Update();
  state.counters["allocs_per_pass"] = bench::AllocationsPerStep(state, [&] { events->Update(); });
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_TriggerPass100Zones);

}  // namespace QM_FILE_LOCAL
