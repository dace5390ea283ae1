/*
 * Settles which army gets a chest. A request and its confirmation are the same message, told apart
 * by the request flag, and both come through the one handler. It first drops messages whose chest
 * or army no longer fits this machine's world, then asks RefuseOpenChest whether the sender may
 * say this. A request for an unclaimed chest is answered with a decision, and a decision claims
 * the chest.
 */
#include "Game/Objects/OpenChestMessage.h"

#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/NetChecks.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Multiplayer/SendToAll.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Scenario/cGameSide.h"

const char* RefuseOpenChest(uint32_t sender, const cOpenChestMessage& message, int16_t armySide, bool fromHost,
                            uint32_t selfId) {
  if (message.request > 1) return "the request flag is neither 0 nor 1";
  if (message.request == 0) return fromHost ? nullptr : "an opening is the host's to tell";
  // This machine's own request passes before the side is looked up, so it also works in a game
  // without a session, where no side need have a player.
  if (sender == selfId) return nullptr;
  const cGameScenarioData* data = cGameScenarioData::GetInstance();
  const cGameSide* side = armySide >= 0 && armySide < 8 ? data->GetGameSide(armySide) : nullptr;
  // The -1 of a side without a player is ruled out before the cast, as it would turn into
  // 4294967295 and could equal a sender's id.
  if (!side || side->m_playerId == -1 || static_cast<uint32_t>(side->m_playerId) != sender)
    return "the army is not the sender's";
  return nullptr;
}

void HandleNetMessage(int16_t id, uint32_t sender, const cOpenChestMessage& message) {
  DP8Machine& log = cNetContext::GetCurrent()->Machine();
  if (cGameMode::Get().IsSessionEnded()) {
    log.Log("Receive open chest (%d) but the game has ended, therefore this msg can be ignored", message.chest);
    return;
  }
  cChestInstance* chest = IsValidInstanceId(message.chest)
                              ? dynamic_cast<cChestInstance*>(building_lookup::ObjectById(message.chest))
                              : nullptr;
  // The cell has to match as well as the id, so a message about a chest that is gone cannot open a
  // different one now found under that id.
  if (!chest || chest->m_gridPos != GridPos(message.cell.x, message.cell.y)) {
    log.Log("message %d from player %u dropped: chest is no longer there-already taken?", id,
            static_cast<unsigned>(sender));
    return;
  }
  const cMapObjectActiveInstance* army =
      IsValidInstanceId(message.army) ? building_lookup::ObjectById(message.army) : nullptr;
  if (!army || army->m_activeKind != KIND_ARMY) {
    log.Log("message %d from player %u dropped: army %d does not exist", id, static_cast<unsigned>(sender),
            message.army);
    return;
  }
  const cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  const uint32_t selfId = session ? session->GetLocalPlayerId() : 0;
  // A game without a session has no players: this machine hears only itself.
  const uint32_t from = cGameMode::Get().IsMultiplayer() ? sender : selfId;
  if (const char* why = RefuseOpenChest(from, message, army->m_side, netcheck::FromHost(sender), selfId)) {
    log.Log("message %d from player %u dropped: %s", id, static_cast<unsigned>(sender), why);
    return;
  }
  if (message.request == 0) {
    chest->Claim(message.army);
    return;
  }
  // The first request wins; a later one finds the chest taken and changes nothing.
  if (chest->m_opener != kNoInstance) return;
  // The chest is not claimed here. The copy with flag 0 goes out as the host's decision and
  // returns to this handler, where the branch above claims it, so host and clients open it by the
  // same path.
  cOpenChestMessage confirmation = message;
  confirmation.request = 0;
  cHostOutbox::Level().Decide(319, confirmation);
}
