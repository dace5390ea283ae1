// The handlers of the army, order and unit messages, and the sends of the armies' movement:
// the host searches and steps every army and tells the others each path (300), step (302) and
// stop (303); a client asks the host for its own army's path and moves only by the host's word.
// Garrisons, creation, summons, dismissal, deaths and promotions are still to come.
#include <cstdarg>
#include <cstdio>

#include "Game/Armies/CompactPath.h"
#include "Game/Armies/GridPath.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/SendToAll.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Multiplayer/cNetPlayer.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"

namespace {

void NetLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void NetLog(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  cNetContext::GetCurrent()->Machine().Log("%s", line);
}

bool OnMap(NetCell c) {
  const cMapSystem* map = cArmyInstance::Map();
  return map && c.x >= 0 && c.y >= 0 && c.x < map->m_width && c.y < map->m_height;
}

// The living army a movement message (`what`) names; null, with the line, otherwise.
cArmyInstance* KnownArmy(int32_t id, const char* what) {
  cMapObjectActiveInstance* object =
      IsValidInstanceId(id) ? cActiveObjectInstanceManager::GetInstance()->GetObject(id) : nullptr;
  cArmyInstance* army = object && object->m_activeKind == KIND_ARMY ? static_cast<cArmyInstance*>(object) : nullptr;
  if (army && army->m_alive) return army;
  NetLog("Got %s for non existant army(%d)!", what, id);
  return nullptr;
}

bool FromHost(uint32_t sender) {
  const cNetPlayer* host = cDirectPlayPeer::GetInstance()->GetHostPlayer();
  return host && sender != 0 && sender == host->m_Id;
}

// The side's player sent it: a client speaks for its own armies only.
bool FromOwner(uint32_t sender, const cArmyInstance& army) {
  const cGameScenarioData* data = cGameScenarioData::GetInstance();
  const cGameSide* side = data ? data->GetGameSide(army.m_side) : nullptr;
  return side && side->m_playerId != -1 && static_cast<uint32_t>(side->m_playerId) == sender;
}

void MakePathMessage(const cArmyInstance& army, cPathMessage& m) {
  m.army = army.m_id;
  m.count = 0;
  m.at = {army.m_gridPos.x, army.m_gridPos.y};
  m.first = NetCell();
  m.goal = {army.m_path.request.dst.x, army.m_path.request.dst.y};
  army.m_path.Encode(m);
}

bool SamePath(const cPathMessage& a, const cPathMessage& b) {
  if (a.army != b.army || a.count != b.count || a.first.x != b.first.x || a.first.y != b.first.y) return false;
  for (int i = 0; i < a.count; ++i)
    if (a.entries[i] != b.entries[i]) return false;
  return true;
}

}  // namespace

// --- the sends --------------------------------------------------------------------------------

void cArmyInstance::SendPath() const {
  cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  if (!cGameMode::Get().IsMultiplayer() || !session) return;
  cPathMessage m;
  MakePathMessage(*this, m);
  uint8_t bytes[cPathMessage::MAX_SIZE];
  const uint16_t size = EncodeNet(m, bytes);
  if (size == 0) return;
  // Sent guaranteed: a lost path or stop would leave the others' copy of the army astray.
  const bool host = cGameMode::Get().IsHost();
  if (host)
    NetLog("Server: Send a path to everyone for unit %d, going from (%d,%d) to (%d,%d), a total of %d nodes", m_id,
           m_gridPos.x, m_gridPos.y, m_path.request.dst.x, m_path.request.dst.y, m_path.GetCount());
  session->Send(host ? cMultiplayerManager::TARGET_ALL : cMultiplayerManager::TARGET_HOST, 300, bytes, size,
                &DispatchNetMessage, true, false, false);
}

void cArmyInstance::SendPathTick(int16_t x, int16_t y) const {
  if (!cGameMode::Get().IsHost()) return;
  cPathTickMessage m;
  m.army = m_id;
  m.from = {m_gridPos.x, m_gridPos.y};
  m.to = {x, y};
  if (SendToAll(302, m))
    NetLog("Server: unit %d moved successful from (%d,%d) to (%d,%d). A pathtick (%d,%d) has been sent.", m_id,
           m_gridPos.x, m_gridPos.y, x, y, x, y);
}

void cArmyInstance::SendStop() const {
  cStopMessage m;
  m.army = m_id;
  m.cell = {m_gridPos.x, m_gridPos.y};
  if (SendToAll(303, m)) NetLog("Sending Stop for unit: %4d. (%3d,%3d).", m_id, m_gridPos.x, m_gridPos.y);
}

// --- the handlers -------------------------------------------------------------------------------

// The host's guard of a new demonstone: its maximum (kind 0) or current (kind 1) life.
void HandleNetMessage(int16_t, uint32_t, const cSetLifeMessage& message) {
  if (cGameMode::Get().IsSessionEnded()) {
    cNetContext::GetCurrent()->Machine().Log("Receive msg but the game has ended, therefore this msg can be ignored");
    return;
  }
  cMapObjectActiveInstance* army = cActiveObjectInstanceManager::GetInstance()->GetObject(message.army);
  if (!army || army->m_activeKind != KIND_ARMY) return;
  if (message.kind == 0)
    army->m_stats.m_maxLife[0] = message.value;
  else if (message.kind == 1)
    army->m_stats.m_life = static_cast<float>(message.value);
}

// The host takes a client's path for its own army as a request; a client installs the host's.
void HandleNetMessage(int16_t, uint32_t sender, const cPathMessage& message) {
  if (cGameMode::Get().IsSessionEnded()) {
    NetLog("Receive path army (%d) but the game has ended, therefore this msg can be ignored", message.army);
    return;
  }
  cArmyInstance* army = KnownArmy(message.army, "path message");
  const cMapSystem* map = cArmyInstance::Map();
  if (!army || !map) return;
  if (!army->IsOnMap()) {
    NetLog("Got path message for army not on map(%d)!", message.army);
    return;
  }
  CompactPath compact;
  static_cast<cPathMessage&>(compact) = message;
  GridPath path;
  if (!compact.Decode(path, map->m_width, map->m_height)) {
    NetLog("Got a path for unit %d that does not lie on the map: ignored", message.army);
    return;
  }
  cPathMessage current;
  MakePathMessage(*army, current);
  if (SamePath(message, current)) return;
  if (!cGameMode::Get().IsHost()) {
    if (!OnMap(message.at)) return;
    army->InstallHostPath(GridPos(message.at.x, message.at.y), path);
    return;
  }
  if (!FromOwner(sender, *army) || !OnMap(message.goal)) {
    NetLog("Got a path request for unit %d from player %u that may not move it there: ignored", message.army,
           static_cast<unsigned>(sender));
    return;
  }
  for (int32_t i = 0; i < path.GetCount(); ++i) {
    const GridPos at = path.At(i).cell;
    const cMapGrid* cell = map->GetGrid(at);
    if (cell && (cell->m_building || cell->m_featureCount > 0)) {
      NetLog(" Server: Got Path from client that has %s in node: unit %4d. (%3d,%3d).",
             cell->m_building ? "building" : "feature", message.army, at.x, at.y);
      break;
    }
  }
  army->AcceptPathRequest(path, GridPos(message.goal.x, message.goal.y));
}

// The host's step of an army: the client makes the same one.
void HandleNetMessage(int16_t, uint32_t, const cPathTickMessage& message) {
  if (cGameMode::Get().IsHost()) return;
  if (cGameMode::Get().IsSessionEnded()) {
    NetLog("Receive pathtick army (%d) but the game has ended, therefore this msg can be ignored", message.army);
    return;
  }
  cArmyInstance* army = KnownArmy(message.army, "pathtick message");
  if (army && army->IsOnMap() && OnMap(message.to)) army->TakePathTick(GridPos(message.to.x, message.to.y));
}

// The host ends an army's move; only it steps armies, so only its stops count.
void HandleNetMessage(int16_t, uint32_t sender, const cStopMessage& message) {
  if (cGameMode::Get().IsSessionEnded()) {
    NetLog("Receive stop army (%d) but the game has ended, therefore this msg can be ignored", message.army);
    return;
  }
  if (cGameMode::Get().IsHost() || !FromHost(sender)) return;
  cArmyInstance* army = KnownArmy(message.army, "stop");
  if (army && OnMap(message.cell)) army->TakeStop(GridPos(message.cell.x, message.cell.y));
}
// Not built yet: the armies' garrison orders over the network.
void HandleNetMessage(int16_t, uint32_t, const cGarrisonMessage&) {}
// Not built yet: the armies' ungarrison orders over the network.
void HandleNetMessage(int16_t, uint32_t, const cUngarrisonMessage&) {}
// The host ends or sets an army's invisibility; clients take it.
void HandleNetMessage(int16_t, uint32_t sender, const cConcealMessage& message) {
  if (cGameMode::Get().IsSessionEnded()) {
    NetLog("Receive xMESSAGE_CONCEAL army (%d) but the game has ended, therefore this msg can be ignored",
           message.army);
    return;
  }
  if (cGameMode::Get().IsHost() || !FromHost(sender)) return;
  if (cArmyInstance* army = KnownArmy(message.army, "xMESSAGE_CONCEAL"))
    army->TakeConceal(message.concealed, GridPos(message.cell.x, message.cell.y));
}
// Not built yet: the creation of another machine's army.
void HandleNetMessage(int16_t, uint32_t, const cCreateArmyMessage&) {}
// Not built yet: the summoning of units.
void HandleNetMessage(int16_t, uint32_t, const cSummonUnitMessage&) {}
// Not built yet: the dismissal of units over the network.
void HandleNetMessage(int16_t, uint32_t, const cDismissUnitMessage&) {}
// Not built yet: the armies' deaths over the network.
void HandleNetMessage(int16_t, uint32_t, const cArmyDieMessage&) {}
// Not built yet: the promotion of units over the network.
void HandleNetMessage(int16_t, uint32_t, const cPromoteMessage&) {}
