// The statistics recomputation that every object runs each tick in a game, with a few live
// modifications held, and a side-wide modification coming and going over a side's objects.
// The recomputation may not allocate.
#include <benchmark/benchmark.h>

#include "tests/Game/TestLevel.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/VQRMain/ORVMain.h"

namespace QM_FILE_LOCAL {

// 2,000 armies over eight sides, each side under four live statistics modifications.
class ModifiedScope {
public:
  // The run mode is set and the armies made before the modifications go live. The held level must
  // already exist, so both benchmarks call HeldLevel() ahead of this scope.
  ModifiedScope() {
    cGameMode::SetRunMode(ORVMain::MODE_GAME);
    cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    // The recomputing loop dereferences the object of each id from 0 to 1999 without a null check,
    // so these ids must all be filled. Taking i % 8 as the side gives 250 armies to each; army 11,
    // for example, joins side 3.
    for (int i = 0; i < 2000; ++i) {
      cArmyInstance* army = table->CreateBlankArmy(i);
      army->m_side = static_cast<int16_t>(i % 8);
      army->m_stats.m_level = 3;
      army->AttachActors();
    }
    cModificationManager* mods = cModificationManager::GetInstance();
    for (int d = 0; d < 4; ++d) {
      // AddDefinition takes ownership, so each pass needs a new object. The live modifications
      // below name the four definitions by index, 0 to 3.
      auto def = std::unique_ptr<cActiveModification>(new cActiveModification);
      def->combat.multiply = 1.25f;
      def->armor.add = 2.0f;
      def->armor.perLevel = 1;
      def->range.multiply = 1.5f;
      def->healthRegen.add = 1.5f;
      mods->AddDefinition(std::move(def));
    }
    // Eight sides times four definitions make 32 live modifications.
    for (int16_t side = 0; side < 8; ++side)
      for (int16_t d = 0; d < 4; ++d) mods->AddLiveModification(d, MOD_ACTIVE, -1, MOD_TARGET_ARMY, side);
  }
  ~ModifiedScope() {
    cActiveObjectInstanceManager::DestroyInstance();
    RenewHeldLevel();
    ORVMain::DestroyInstance();
  }
};

void BM_RecomputeStats2000(benchmark::State& state) {
  HeldLevel();
  ModifiedScope scope;
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (auto _ : state)
    for (InstanceId id = 0; id < 2000; ++id) table->GetObject(id)->RecomputeStats();
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_RecomputeStats2000);

// The id returned by the add goes straight into the removal, so every iteration ends with the 32
// modifications it began with. Side 3 already holds definition 0, so the timed one is a second
// instance of it.
void BM_SideModificationAddRemove(benchmark::State& state) {
  HeldLevel();
  ModifiedScope scope;
  cModificationManager* mods = cModificationManager::GetInstance();
  for (auto _ : state) mods->RemoveLiveModification(mods->AddLiveModification(0, MOD_ACTIVE, -1, MOD_TARGET_ARMY, 3));
}
BENCHMARK(BM_SideModificationAddRemove);

}  // namespace QM_FILE_LOCAL
