// Hits resolved per second: melee blows and missile impacts between armies whose side is led by
// 200 commanders and starves, so that every blow asks the leadership and the hunger; and the
// leadership at a cell with those 200 commanders. A hit allocates nothing.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "ArmyTableScope.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cMoraleManager.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Rules/cCombat.h"
#include "Game/Scenario/cGameSide.h"

namespace QM_FILE_LOCAL {

constexpr int kCommanders = 200;
constexpr int kFighters = 64;
// The stats are arrays, and the setup below fills this entry alone.
constexpr int kFinal = cObjectStats::FINAL;

// Side 0 led by its commanders and starving, side 1 its enemy; fighters 0..63 of each.
class CombatScope : ArmyTableScope {
public:
  CombatScope() {
    cGameMode::SetLocalSide(-1);
    cGameTimer::GetInstance()->m_total = 1000;
    cGameScenarioData* scenario = cGameScenarioData::GetInstance();
    for (int16_t side = 0; side < 2; ++side) scenario->CreateSide(side);
    cGameSide* hungry = scenario->GetGameSide(0);
    // Stock, income and the upkeep total below are written directly, as no economy step runs here
    // to work them out.
    hungry->m_resources.m_amount[cResourceAmounts::FOOD] = 0.0f;
    hungry->m_foodIncome.current = -5.0f;
    cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    table->m_upkeepTotal[0] = 10;
    cMoraleManager::Initialize();
    cCommanderList* list = cMoraleManager::GetList(0);
    // Set before the first Add, so that the list never holds more commanders than its limit.
    list->m_limit = kCommanders;
    for (int i = 0; i < kCommanders; ++i) {
      // Ids 1000 to 1199 keep clear of the fighters' 0 to 127.
      cArmyInstance* c = Army(1000 + i, 0);
      c->m_stats.m_flags |= UF_HERO;
      c->m_stats.m_leadership[kFinal] = static_cast<int16_t>(1 + i % 7);
      // Forty columns by five rows, 5 cells apart: commander 87 stands at (35, 10). The fighters'
      // rows 10 and 11 run through this field.
      c->m_gridPos = GridPos(static_cast<int16_t>(i % 40 * 5), static_cast<int16_t>(i / 40 * 5));
      list->Add(c);
    }
    // Even ids are side 0 and odd ids side 1, each pair in the same column of neighbouring rows:
    // pair 5 is armies 10 and 11 at (5, 10) and (5, 11).
    for (int i = 0; i < kFighters; ++i) {
      Army(i * 2, 0)->m_gridPos = GridPos(static_cast<int16_t>(i), 10);
      Army(i * 2 + 1, 1)->m_gridPos = GridPos(static_cast<int16_t>(i), 11);
    }
  }
  // The base scope is destroyed after this body, so the combat and morale singletons go while it
  // still stands.
  ~CombatScope() {
    cCombat::DestroyInstance();
    cMoraleManager::DestroyInstance();
  }

private:
  // A fighter that never falls.
  static cArmyInstance* Army(InstanceId id, int16_t side) {
    cArmyInstance* army = cActiveObjectInstanceManager::GetInstance()->CreateBlankArmy(id);
    army->m_side = side;
    army->AttachActors();
    army->m_stats.m_combat[kFinal] = static_cast<int16_t>(5 + id % 20);
    army->m_stats.m_damage[kFinal] = 12;
    army->m_stats.m_armor[kFinal] = static_cast<int16_t>(id % 30);
    // Near 1.0e30 neighbouring floats lie about 7.6e22 apart, so taking off ordinary damage rounds
    // back to the same life and every pass meets the same fighters.
    army->m_stats.m_life = 1.0e30f;
    return army;
  }
};

// An iteration is 64 hits, so both figures are per hit: one stray allocation in 10 iterations
// shows as 1/640, about 0.0016.
void Report(benchmark::State& state, uint64_t allocations) {
  state.SetItemsProcessed(state.iterations() * kFighters);
  state.counters["allocs_per_hit"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations() * kFighters);
}

void BM_MeleeHits(benchmark::State& state) {
  CombatScope scope;
  cCombat* combat = cCombat::GetInstance();
  // Every pair fights once before the count is taken, so that what is allocated on first use does
  // not show up as a cost per hit.
  for (int i = 0; i < kFighters; ++i) combat->DoCombat(i * 2, i * 2 + 1, 0, 0, 0, 0, 1.0f);
  const uint64_t before = bench::Allocations();
  for (auto _ : state)
    for (int i = 0; i < kFighters; ++i) combat->DoCombat(i * 2, i * 2 + 1, 0, 0, 0, 0, 1.0f);
  Report(state, bench::Allocations() - before);
}
BENCHMARK(BM_MeleeHits);

void BM_MissileHits(benchmark::State& state) {
  CombatScope scope;
  cCombat* combat = cCombat::GetInstance();
  cObjectStats launch;
  launch.m_combat[kFinal] = 14;
  launch.m_damage[kFinal] = 9;
  // An untimed pass, as for the melee. The argument after the launch stats alternates between 0
  // and 1, so each value gets 32 of the 64 shots.
  for (int i = 0; i < kFighters; ++i) combat->DoMissileCombat(i * 2, launch, i % 2, i * 2 + 1, 0, 0, 0, 0, 1.0f);
  const uint64_t before = bench::Allocations();
  for (auto _ : state)
    for (int i = 0; i < kFighters; ++i) combat->DoMissileCombat(i * 2, launch, i % 2, i * 2 + 1, 0, 0, 0, 0, 1.0f);
  Report(state, bench::Allocations() - before);
}
BENCHMARK(BM_MissileHits);

void BM_LeadershipAt200Commanders(benchmark::State& state) {
  CombatScope scope;
  const cCommanderList* list = cMoraleManager::GetList(0);
  int32_t sum = 0;
  int16_t x = 0;
  for (auto _ : state) {
    sum += list->GetLeadershipAt(GridPos(x, static_cast<int16_t>(x / 2)));
    // 7 and 200 share no factor, so x visits all 200 columns before it repeats: 196 is followed by
    // 3, and y goes from 98 to 1.
    x = static_cast<int16_t>((x + 7) % 200);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LeadershipAt200Commanders);

}  // namespace QM_FILE_LOCAL
