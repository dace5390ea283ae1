#include "Game/Objects/RepairMessage.h"

#include <cmath>

#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetChecks.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Multiplayer/SendToAll.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameTimer.h"

void SendRepairMessage(int32_t building, float amount, uint8_t repairing, int32_t time, float life) {
  cNetContext::GetCurrent()->Machine().Log("Sending Repair: B=%d, L=%d", building, static_cast<int>(amount));
  cRepairMessage message;
  message.building = building;
  message.amount = amount;
  message.repairing = repairing;
  message.time = time;
  message.life = life;
  SendToAll(316, message);
}

const char* RefuseRepair(uint32_t sender, const cBuildingInstance& building, bool onHost, uint32_t selfId,
                         uint32_t hostId) {
  if (!onHost) return hostId != 0 && sender == hostId ? nullptr : "a repair is the host's to tell";
  if (sender == selfId) return nullptr;
  const cGameScenarioData* data = cGameScenarioData::GetInstance();
  const cGameSide* side = building.m_side >= 0 && building.m_side < 8 ? data->GetGameSide(building.m_side) : nullptr;
  if (!side || side->m_playerId == -1 || static_cast<uint32_t>(side->m_playerId) != sender)
    return "the building is not the sender's";
  return nullptr;
}

namespace {

cBuildingInstance* RepairedBuilding(int32_t id) {
  // A message may arrive in the lobby or after the game closed: it finds nothing then.
  cMapObjectActiveInstance* object = cGameMode::Get().IsGame() && IsValidInstanceId(id)
                                         ? cActiveObjectInstanceManager::GetInstance()->GetObject(id)
                                         : nullptr;
  return dynamic_cast<cBuildingInstance*>(object);
}

// The host's step, start or stop, carried out at its time or, late, from the life the host told,
// grown again by this machine's passes since: the host's step came after the building regrew in
// that pass.
void TakeHostsRepair(const cRepairMessage& message) {
  cBuildingInstance* building = RepairedBuilding(message.building);
  if (!building) return;
  building->ApplyRepair(false, message.amount, message.repairing, message.life);
  if (message.life >= 0.0f && building->m_alive && message.time < cGameTimer::GameTime())
    cCombat::GrowSince(*building, message.time, true);
}

}  // namespace

void HandleNetMessage(int16_t id, uint32_t sender, const cRepairMessage& message) {
  DP8Machine& log = cNetContext::GetCurrent()->Machine();
  cBuildingInstance* building = RepairedBuilding(message.building);
  if (!building) {
    log.Log("message %d from player %u dropped: building %d does not exist", id, static_cast<unsigned>(sender),
            message.building);
    return;
  }
  if (!std::isfinite(message.amount) || message.amount < 0.0f || message.repairing > 1 ||
      !(message.life == -1.0f || (std::isfinite(message.life) && message.life >= 0.0f))) {
    log.Log("message %d from player %u dropped: the repair is not a repair", id, static_cast<unsigned>(sender));
    return;
  }
  // One id carries a player's request and the host's word alike: the machine that decides takes
  // requests, every other the host's word.
  const bool onHost = cHostOutbox::Level().Decides();
  const cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  const uint32_t hostId = session->GetPlayerId(session->GetHostIndex());
  if (const char* why = RefuseRepair(sender, *building, onHost, session->GetLocalPlayerId(), hostId)) {
    log.Log("message %d from player %u dropped: %s", id, static_cast<unsigned>(sender), why);
    return;
  }
  if (onHost) {
    building->ApplyRepair(true, message.amount, message.repairing);
    return;
  }
  if (message.time < 0 || !netcheck::WithinPeersClock(message.time)) {
    log.Log("message %d from player %u dropped: the host's repair is not dated within the game", id,
            static_cast<unsigned>(sender));
    return;
  }
  // Dated ahead of this machine's clock, it waits for it, as it acted on the host after that
  // pass's regrowth.
  cNetContext* context = cNetContext::GetCurrent();
  if (message.time > cGameTimer::GameTime() && context->HoldRecord<cRepairMessage, &TakeHostsRepair>(message, sender))
    return;
  // Late, it still comes after the host's dated words that wait here for the end of this frame.
  if (context->HoldBehindHeld<cRepairMessage, &TakeHostsRepair>(message, sender, message.time)) return;
  TakeHostsRepair(message);
}
