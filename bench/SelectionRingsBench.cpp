// The ring pass of a frame with 128 selected armies and 20 hovered ones on a 64 x 64 map: every
// ring draped over the cells it touches, batched per kind into the kind's buffers. It allocates
// nothing once the level's resources exist.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "ArmyTableScope.h"
#include "Engine/ar3d/Actor.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Map/cMapSystem.h"
#include "bench/NullDeviceBench.h"
#include "FreshMapBench.h"

namespace QM_FILE_LOCAL {

constexpr int kSelected = 128, kHovered = 20;

void BM_RingPass128Selected20Hovered(benchmark::State& state) {
  bench::NullDeviceScope device;
  ArmyTableScope scope;
  cGameMode::SetLocalSide(0);
  cMapSystem* map = bench::FreshMap(64, 64);
  map->SetupMapSectors();
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (int i = 0; i < kSelected + kHovered; ++i) {
    cArmyInstance* army = table->CreateBlankArmy(i);
    army->m_side = i < kSelected ? 0 : 1;
    army->AttachActors();
    army->m_gridPos = GridPos(static_cast<int16_t>(2 + (i % 12) * 5), static_cast<int16_t>(2 + (i / 12) * 4));
    Actor* actor = new Actor();
    actor->init();
    actor->set_position(army->m_gridPos.x * 60.0f + 30.0f, army->m_gridPos.y * 60.0f + 30.0f, 100.0f);
    actor->shown = 1;
    army->m_actor = actor;
    army->m_selectable = 1;
    if (i < kSelected)
      army->Select();
    else
      army->HoverOn();
  }
  cSelectionManager::StartLevel();
  cSelectionManager::Update();
  // The blank armies have no type to size their rings by: the sizes of small and large units.
  for (int i = 0; i < kSelected + kHovered; ++i)
    if (const SelectionMarker* marker = cSelectionManager::FindMarker(i))
      const_cast<SelectionMarker*>(marker)->size = static_cast<int16_t>(i % 3 ? 40 : 150);
  cSelectionManager::DrawOverlays();
  const uint64_t before = bench::Allocations();
  for (auto _ : state) cSelectionManager::DrawOverlays();
  state.counters["allocs"] = static_cast<double>(bench::Allocations() - before);
  state.counters["markers"] = cSelectionManager::GetMarkerCount();
  state.SetItemsProcessed(state.iterations() * (kSelected + kHovered));

  cSelectionManager::DestroyInstance();
  for (int i = 0; i < kSelected + kHovered; ++i) {
    cMapObjectActiveInstance* army = table->GetObject(i);
    delete army->m_actor;
    army->m_actor = nullptr;
  }
  cInputHandler::DestroyHandlers();
  cMapSystem::DestroyInstance();
}
BENCHMARK(BM_RingPass128Selected20Hovered);

}  // namespace QM_FILE_LOCAL
