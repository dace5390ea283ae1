#include "Game/Multiplayer/NetChecks.h"

#include <cstdarg>
#include <cstdio>

#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cBuilding.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Multiplayer/cNetPlayer.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"

namespace netcheck {

void NetLog(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  cNetContext::GetCurrent()->Machine().Log("%s", line);
}

bool FromHost(uint32_t sender) {
  // A game without other players hears only itself, and decides everything.
  if (!cGameMode::Get().IsMultiplayer()) return true;
  const cNetPlayer* host = cDirectPlayPeer::GetInstance()->GetHostPlayer();
  return host && sender != 0 && sender == host->m_Id;
}

bool HostToClient(uint32_t sender) {
  return cGameMode::Get().IsMultiplayer() && !cHostOutbox::Level().Decides() && FromHost(sender);
}

bool SpeaksFor(uint32_t sender, int32_t side) {
  if (FromHost(sender)) return true;
  if (!IsPlayerSide(side)) return false;
  const cGameSide* record = cGameScenarioData::SideInGame(static_cast<int16_t>(side));
  return record && record->m_playerId != -1 && static_cast<uint32_t>(record->m_playerId) == sender;
}

bool SpeaksForObject(uint32_t sender, const cMapObjectActiveInstance& object) {
  return SpeaksFor(sender, object.m_side);
}

// The checks run only on a game's messages, which the dispatcher hands on only while a game's
// level is loaded: the level's managers are there.
bool OnMap(int32_t x, int32_t y) {
  const cMapSystem* map = cMapSystem::GetInstance();
  return x >= 0 && y >= 0 && x < map->m_width && y < map->m_height;
}

bool OnMap(NetCell cell) { return OnMap(cell.x, cell.y); }

bool IsIdOrNone(int32_t id) { return id == kNoInstance || IsValidInstanceId(id); }

cMapObjectActiveInstance* Living(int32_t id, int32_t kind) {
  if (!IsValidInstanceId(id)) return nullptr;
  cMapObjectActiveInstance* object = cActiveObjectInstanceManager::GetInstance()->GetObject(id);
  if (!object || !object->m_alive || (kind != -1 && object->m_activeKind != kind)) return nullptr;
  return object;
}

cArmyInstance* LivingArmy(int32_t id) { return static_cast<cArmyInstance*>(Living(id, KIND_ARMY)); }

cBuildingInstance* LivingBuilding(int32_t id) { return static_cast<cBuildingInstance*>(Living(id, KIND_BUILDING)); }

// The machines' clocks all run on the system time at the same speed (a network game has no
// speed choice) from starts a few messages apart; one falls behind another only while it stands
// still, loading or set aside, and a machine still past the peer time-out is dropped from the
// session. So no living peer's clock leads this one's by more than the time-out.
bool WithinPeersClock(int32_t time) {
  const int64_t ahead = int64_t{time} - int64_t{cGameTimer::GetInstance()->m_total};
  return ahead <= int64_t{cNetContext::GetCurrent()->Machine().peerTimeoutMs};
}

bool IsArmyType(int16_t typeId) {
  return dynamic_cast<const cArmy*>(cActiveObjectManager::GetInstance()->GetTypeById(typeId)) != nullptr;
}

bool IsBuildingType(int16_t typeId, int32_t kind) {
  const cBuilding* type = dynamic_cast<const cBuilding*>(cActiveObjectManager::GetInstance()->GetTypeById(typeId));
  return type && type->m_buildingKind == kind;
}

}  // namespace netcheck
