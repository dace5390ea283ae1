// Whole game messages as a machine of a running game receives them, through the dispatcher and
// the checks of what they name and who sent them, on a small map with armies of two sides and a
// building of each: any id, any size, any bytes, from the host or from another player, taken by
// the host or by a client; then what waited for its time, and a second of the objects' own steps. Whatever comes, every
// cell that names an army names one the table holds at that cell.
#include "FuzzSupport.h"
#include "GameSessionFuzz.h"

#include <algorithm>
#include <cstdlib>

#include "Game/Armies/PathFinder.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/VQRMain/ORVMain.h"
#include "Platform/win32/LittleEndian.h"
#include "tests/Game/TestLevel.h"

namespace {

constexpr int kArmies = 4;
constexpr int16_t kSize = 24;
const GridPos kStart[kArmies] = {{4, 4}, {5, 4}, {12, 12}, {20, 6}};
constexpr uint32_t kOtherPlayer = 2;

void MakeWorld() {
  fuzz::init();
  HeldLevel();
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  for (int16_t side = 0; side < 2; ++side) scenario->CreateSide(side);
  scenario->GetGameSide(1)->m_playerId = kOtherPlayer;
  cGameMode::SetLocalSide(0);
  // A level always has its type registry: the checks of a message's type ids ask it.
  cActiveObjectManager::GetInstance();
  cMapSystem* map = cMapSystem::GetInstance();
  map->Initialize(kSize, kSize);
  map->SetupMapSectors();
  for (int16_t x = 0; x < kSize; ++x)
    for (int16_t y = 0; y < kSize; ++y) map->GetGrid(x, y)->m_height = 400;
  PathFinder::GetInstance()->InitPathfinder(*map);
  fuzz::HostAloneQuietly();
}

// The world as it began: what an input made goes, the armies and buildings come back anew.
void Reset() {
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  // Blank objects do not raise the table's highest id; those the messages made do.
  for (InstanceId id = 0; id <= std::max<InstanceId>(table->m_highestId, kArmies + 2); ++id)
    if (table->GetObject(id)) table->DeleteObject(id);
  for (int i = 0; i < kArmies; ++i) {
    cArmyInstance* army = table->CreateBlankArmy(i);
    army->m_side = static_cast<int16_t>(i % 2);
    army->AttachActors();
    if (!army->PlaceAtCell(kStart[i], 1)) std::abort();
  }
  for (int16_t side = 0; side < 2; ++side) {
    cBuildingInstance* city = table->CreateBlankCity(kArmies + side);
    city->m_side = side;
    city->AttachActors();
  }
}

void Check() {
  const cMapSystem* map = cMapSystem::GetInstance();
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (int16_t x = 0; x < kSize; ++x)
    for (int16_t y = 0; y < kSize; ++y) {
      const cArmyInstance* named = map->GetGrid(x, y)->m_army;
      if (named && (!IsValidInstanceId(named->m_id) || table->GetObject(named->m_id) != named)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeWorld();
  return 0;
}

// Byte 0: bit 0 the host's end (else a client's), bit 1 the sender (another player, else the
// host). Then messages, each a 16-bit size and that many bytes (id and payload), while the input
// lasts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  cGameMode::SetRole(data[0] & 1 ? cGameMode::ROLE_HOST : cGameMode::ROLE_CLIENT);
  cGameMode::SetSessionRunning(true);
  cGameTimer::GetInstance()->m_total = 1000;
  Reset();
  const uint32_t sender = data[0] & 2 ? kOtherPlayer : cMultiplayerManager::GetInstance()->GetLocalPlayerId();
  const uint8_t* p = data + 1;
  size_t left = size - 1;
  while (left >= 2) {
    const uint16_t n = static_cast<uint16_t>(std::min<size_t>(le16(p), left - 2));
    DispatchNetMessage(sender, p + 2, n);
    p += 2 + n;
    left -= 2 + n;
    Check();
  }
  // The words dated ahead of the clock (swings, casts, buildings) are carried out as the frame
  // that reaches their time would, and none waits into the next input.
  cNetContext::GetCurrent()->ReleaseHeld(1000 +
                                         static_cast<int32_t>(cNetContext::GetCurrent()->Machine().peerTimeoutMs));
  Check();
  fuzz::RunASecond(&Check);
  return 0;
}
