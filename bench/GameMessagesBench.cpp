// The game messages a client takes most, on Twin Fords loaded as a game: the host's path steps
// (302), each moving an army one cell, and its damage (331), each taking life off a unit. Beside
// them, in the same run, the dispatcher alone: the same steps for an army that stands on no cell,
// whose checks run and whose handler finds nothing to move. Nothing is allocated per message.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Game/Armies/cArmyInstance.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Platform/win32/LittleEndian.h"
#include "AllocationCounter.h"
#include "TwinFordsBench.h"
#include "tests/Game/Multiplayer/NetFrames.h"

namespace QM_FILE_LOCAL {

// Twin Fords with a one-player session whose host (this machine) sends every message; the game
// mode says which end takes them.
class Session {
public:
  explicit Session(cGameMode::Role role) {
    m_context.Machine().log = [](void*, const char*) {};
    cNetContext::SetCurrent(&m_context);
    cConnectionSettings settings;
    settings.protocol = 2;
    cMultiplayerManager::GetInstance()->Initialize(&settings, true);
    cMultiplayerManager::GetInstance()->Host("Single", 8);
    m_host = cMultiplayerManager::GetInstance()->GetLocalPlayerId();
    cGameMode::SetRunMode(ORVMain::MODE_GAME);
    cGameMode::SetRole(role);
    cGameMode::SetSessionRunning(true);
  }
  ~Session() {
    cGameMode::SetSessionRunning(false);
    cGameMode::SetRole(cGameMode::ROLE_SINGLE);
    cMultiplayerManager::DestroyInstance();
    cNetContext::SetCurrent(nullptr);
  }
  uint32_t host() const { return m_host; }
  // The first living army on the map with a free cell east of it.
  static cArmyInstance* Walker() {
    cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    for (InstanceId id = 0; id <= table->m_highestId; ++id) {
      cArmyInstance* army = dynamic_cast<cArmyInstance*>(table->GetObject(id));
      if (army && army->m_alive && army->IsOnMap() && army->CanOccupy(army->m_gridPos.x + 1, army->m_gridPos.y, false))
        return army;
    }
    return nullptr;
  }

private:
  cNetContext m_context;
  uint32_t m_host = 0;
};

// Steps east and back: every message moves the army, or, for the dispatcher alone, names an army
// of the walker's kind that stands on no cell.
void RunSteps(benchmark::State& state, bool moves) {
  bench::TwinFordsGame game;
  if (!game.loaded()) return state.SkipWithError("Twin Fords did not load");
  Session session(cGameMode::ROLE_CLIENT);
  cArmyInstance* army = Session::Walker();
  if (!army) return state.SkipWithError("no army can step");
  army->m_path.Clear();
  const GridPos home = army->m_gridPos;
  const cArmyInstance* named =
      moves ? army : cActiveObjectInstanceManager::GetInstance()->CreateArmy(army->m_typeId, army->m_side);
  if (!named) return state.SkipWithError("no army off the map");
  cPathTickMessage east, west;
  east.army = west.army = named->m_id;
  east.from = west.to = {home.x, home.y};
  east.to = west.from = {static_cast<int16_t>(home.x + 1), home.y};
  const std::vector<uint8_t> there = Framed(302, east), back = Framed(302, west);
  const uint64_t before = bench::Allocations();
  for (auto _ : state) {
    DispatchNetMessage(session.host(), there.data(), static_cast<uint16_t>(there.size()));
    DispatchNetMessage(session.host(), back.data(), static_cast<uint16_t>(back.size()));
  }
  state.SetItemsProcessed(state.iterations() * 2);
  state.counters["allocs_per_message"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations() * 2);
}

void BM_ClientTakesPathSteps(benchmark::State& state) { RunSteps(state, true); }
BENCHMARK(BM_ClientTakesPathSteps);

// The same messages for an army off the map: the dispatcher's row, the record's reading and the
// checks, with a handler that finds the army and nothing to move.
void BM_DispatchAloneOfPathSteps(benchmark::State& state) { RunSteps(state, false); }
BENCHMARK(BM_DispatchAloneOfPathSteps);

void BM_ClientTakesDamage(benchmark::State& state) {
  bench::TwinFordsGame game;
  if (!game.loaded()) return state.SkipWithError("Twin Fords did not load");
  Session session(cGameMode::ROLE_CLIENT);
  cArmyInstance* victim = Session::Walker();
  if (!victim) return state.SkipWithError("no army");
  victim->m_invincible = 0;
  cDamageMessage hit;
  hit.victim = victim->m_id;
  hit.attacker = -1;
  hit.damage = 0;
  hit.time = 0;
  const std::vector<uint8_t> m = Framed(331, hit);
  const uint64_t before = bench::Allocations();
  for (auto _ : state) DispatchNetMessage(session.host(), m.data(), static_cast<uint16_t>(m.size()));
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs_per_message"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ClientTakesDamage);

}  // namespace QM_FILE_LOCAL
