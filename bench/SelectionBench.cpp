// A drag-box selection over 2,000 armies of the local side, once per frame as the selection
// manager runs it while the player drags: the selection is replaced every frame (128 taken),
// with the markers' upkeep. It allocates nothing once the markers exist.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "ArmyTableScope.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/View.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Input/cSelectionManager.h"

namespace QM_FILE_LOCAL {

constexpr int kArmies = 2000;

void BM_DragSelect2000(benchmark::State& state) {
  ArmyTableScope scope;
  cGameMode::SetLocalSide(0);
  main_view.init();
  main_view.set_target(nullptr, nullptr, 0, 0, 1023, 767);
  CameraParams camera;
  camera.init();
  camera.target = {1500.0f, 1500.0f, 0.0f};
  camera.distance = 3000.0f;
  camera.pitch = 0.8f;
  main_view.set_camera(&camera);
  main_view.update_matrices();

  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (int i = 0; i < kArmies; ++i) {
    cArmyInstance* army = table->CreateBlankArmy(i);
    army->m_side = 0;
    army->AttachActors();
    army->m_gridPos = GridPos(static_cast<int16_t>(i % 50), static_cast<int16_t>(i / 50));
    Actor* actor = new Actor();
    actor->init();
    actor->set_position(army->m_gridPos.x * 60.0f + 30.0f, army->m_gridPos.y * 60.0f + 30.0f, 100.0f);
    actor->shown = 1;
    army->m_actor = actor;
  }
  cSelectionManager::SetDragStart(-2000, -2000);
  cSelectionManager::SetDragEnd(6000, 6000);
  cSelectionManager::Update();
  const uint64_t before = bench::Allocations();
  for (auto _ : state) cSelectionManager::Update();
  state.counters["allocs"] = static_cast<double>(bench::Allocations() - before);
  state.SetItemsProcessed(state.iterations() * kArmies);

  cSelectionManager::DestroyInstance();
  for (int i = 0; i < kArmies; ++i) {
    cMapObjectActiveInstance* army = table->GetObject(i);
    delete army->m_actor;
    army->m_actor = nullptr;
  }
  cInputHandler::DestroyHandlers();
  main_view.release();
}
BENCHMARK(BM_DragSelect2000);

}  // namespace QM_FILE_LOCAL
