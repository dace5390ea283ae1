// Armies updated per second: the instance table's pass over 2,000 armies that idle, heal or lie
// dying and fading. None may allocate once the armies stand. And the armies' draw with the lines
// of four orders each shown: no allocation once the lines are made.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "ArmyTableScope.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cMoveOrder.h"
#include "Game/Hud/HudOrderLines.h"

namespace QM_FILE_LOCAL {

enum ArmyState { IDLE = 0, HEALING = 1, DYING = 2 };

constexpr int kArmies = 2000;

class ArmyScope : ArmyTableScope {
public:
  explicit ArmyScope(int state) {
    cGameTimer::GetInstance()->m_total = 1000;
    cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    for (int i = 0; i < kArmies; ++i) {
      cArmyInstance* army = table->CreateBlankArmy(i);
      army->m_side = static_cast<int16_t>(i % 8);
      army->AttachActors();
      army->m_stats.m_maxLife[cObjectStats::FINAL] = 1000;
      army->m_stats.m_life = state == HEALING ? 10.0f : 1000.0f;
      army->m_stats.m_healthRegen[cObjectStats::FINAL] = state == HEALING ? 0.001f : 0.0f;
      if (state == DYING) army->Die(nullptr);
    }
  }
};

void BM_ArmyUpdate2000(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  ArmyScope scope(kind);
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  cGameTimer* timer = cGameTimer::GetInstance();
  // The dying are held inside their fade, so that every pass fades every body and none goes.
  int32_t now = kind == DYING ? 1000 + 12000 : 1000;
  for (auto _ : state) {
    if (kind != DYING) now += 16;
    timer->m_total = now;
    table->Update(now, now);
  }
  state.SetItemsProcessed(state.iterations() * kArmies);
}
BENCHMARK(BM_ArmyUpdate2000)->Arg(IDLE)->Arg(HEALING)->Arg(DYING);

void BM_ArmyOrderLines2000(benchmark::State& state) {
  ArmyScope scope(IDLE);
  cOrderLineMaker::Register(HudOrderLineMaker());
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (InstanceId id = 0; id < kArmies; ++id) {
    cArmyInstance* army = static_cast<cArmyInstance*>(table->GetObject(id));
    for (int16_t i = 0; i < 4; ++i) army->m_orders.Append(std::make_unique<cMoveOrder>(GridPos(i, i)));
    army->m_orderLinesUntil = INT32_MAX;
  }
  // The first draw makes the lines.
  for (InstanceId id = 0; id < kArmies; ++id) table->GetObject(id)->Draw(1000);
  const uint64_t before = bench::Allocations();
  for (auto _ : state)
    for (InstanceId id = 0; id < kArmies; ++id) table->GetObject(id)->Draw(1000);
  state.counters["allocs"] = static_cast<double>(bench::Allocations() - before);
  state.SetItemsProcessed(state.iterations() * kArmies);
  cOrderLineMaker::Register(nullptr);
}
BENCHMARK(BM_ArmyOrderLines2000);

}  // namespace QM_FILE_LOCAL
