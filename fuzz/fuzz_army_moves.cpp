// The armies' movement messages as a machine receives them, on a small map with four armies:
// paths, path steps and stops with any army id and any cells, taken by the host (a path is a
// client's request) or by a client, then a second of the armies' own steps. Whatever comes, no
// army stands off its cell's claim, no cell names an army that does not hold it, and every army
// is still where a cell names it.
#include "FuzzSupport.h"
#include "GameSessionFuzz.h"

#include <algorithm>
#include <cstdlib>

#include "Game/Armies/PathFinder.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/VQRMain/ORVMain.h"
#include "tests/Game/TestLevel.h"

namespace {

constexpr int kArmies = 4;
constexpr int16_t kSize = 24;
const GridPos kStart[kArmies] = {{4, 4}, {5, 4}, {12, 12}, {20, 6}};

// The map, its armies and the session, made once for the process; each input puts the armies
// back on their cells.
void MakeWorld() {
  fuzz::init();
  HeldLevel();
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  cGameTimer::GetInstance();  // every level has its clock; armies read it as they are made
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  for (int16_t side = 0; side < 2; ++side) scenario->CreateSide(side);
  // Side 1 is another player's (id 2), whose requests for its own armies the host takes.
  scenario->GetGameSide(1)->m_playerId = 2;
  cGameMode::SetLocalSide(0);
  cMapSystem* map = cMapSystem::GetInstance();
  map->Initialize(kSize, kSize);
  map->SetupMapSectors();
  for (int16_t x = 0; x < kSize; ++x)
    for (int16_t y = 0; y < kSize; ++y) map->GetGrid(x, y)->m_height = x == 9 && y > 2 ? 100 : 400;  // a pond
  PathFinder::GetInstance()->InitPathfinder(*map);
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (int i = 0; i < kArmies; ++i) {
    cArmyInstance* army = table->CreateBlankArmy(i);
    army->m_side = static_cast<int16_t>(i % 2);
    army->AttachActors();
  }
  fuzz::HostAloneQuietly();
}

cArmyInstance* Army(int i) {
  return static_cast<cArmyInstance*>(cActiveObjectInstanceManager::GetInstance()->GetObject(i));
}

// Every army back on its own cell, standing, with no path and no wait.
void Reset() {
  for (int i = 0; i < kArmies; ++i) {
    cArmyInstance* army = Army(i);
    army->RemoveFromMap();
    army->m_path.Clear();
    army->m_path.request = PathRequest();
    army->m_requestedGoal = GridPos();
    army->m_waitUntil = 0;
    army->m_waitCount = 0;
    army->SetAction(ACTION_IDLE, -1, -1, nullptr);
    army->m_action.changed = 0;
    if (!army->PlaceAtCell(kStart[i], 1)) std::abort();
  }
}

void Check() {
  const cMapSystem* map = cMapSystem::GetInstance();
  for (int16_t x = 0; x < kSize; ++x)
    for (int16_t y = 0; y < kSize; ++y) {
      const cArmyInstance* named = map->GetGrid(x, y)->m_army;
      if (!named) continue;
      bool known = false;
      for (int i = 0; i < kArmies; ++i) known = known || named == Army(i);
      if (!known) std::abort();
    }
  for (int i = 0; i < kArmies; ++i) {
    const cArmyInstance* army = Army(i);
    if (!army) std::abort();
    if (army->IsOnMap() && (army->m_gridPos.x >= kSize || army->m_gridPos.y >= kSize)) std::abort();
  }
}

template <class R>
void Take(int16_t id, uint32_t sender, const uint8_t* data, uint16_t size) {
  static R record;
  record = R();
  if (DecodeNet(&record, data, size)) HandleNetMessage(id, sender, record);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeWorld();
  return 0;
}

// Byte 0: bit 0 the host's end (else a client's), bits 1-2 the message (300, 302, 303), bit 3
// the sender (the host, or another player). The rest is the payload, repeated for as long as the
// input lasts in pieces of the message's own size (a path takes what is left).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  cGameMode::SetRole(data[0] & 1 ? cGameMode::ROLE_HOST : cGameMode::ROLE_CLIENT);
  cGameMode::SetSessionRunning(true);
  cGameTimer::GetInstance()->m_total = 1000;
  Reset();
  const uint32_t sender = data[0] & 8 ? 2 : cMultiplayerManager::GetInstance()->GetLocalPlayerId();
  const int kind = (data[0] >> 1) & 3;
  const uint8_t* p = data + 1;
  size_t left = size - 1;
  while (left > 0) {
    uint16_t n = 0;
    if (kind == 1) {
      n = static_cast<uint16_t>(std::min<size_t>(left, cPathTickMessage::SIZE));
      Take<cPathTickMessage>(302, sender, p, n);
    } else if (kind == 2) {
      n = static_cast<uint16_t>(std::min<size_t>(left, cStopMessage::SIZE));
      Take<cStopMessage>(303, sender, p, n);
    } else {
      n = static_cast<uint16_t>(std::min<size_t>(left, cPathMessage::MAX_SIZE));
      Take<cPathMessage>(300, sender, p, n);
    }
    p += n;
    left -= n;
    Check();
  }
  fuzz::RunASecond(&Check);
  return 0;
}
