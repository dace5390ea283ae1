#include "Game/FrontEnd/MultiplayerJoin.h"

#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Platform/win32/LittleEndian.h"

namespace {
// The joiner's request to enter the host's lobby, with its player id.
constexpr int16_t kJoinRequest = 201;
}  // namespace

JoinResult JoinFoundGame(const GUID& instance) {
  cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  if (!session->Connect(instance)) return JoinResult::kConnectFailed;
  // The session's clock: the wait holds this frame, and the game's clock with it.
  const DP8Machine& machine = cNetContext::GetCurrent()->Machine();
  const DWORD connected = machine.Now();
  for (;;) {
    if (session->GetLocalIndex() != -1 && session->AllPlayersKnown()) break;
    if (session->IsJoinRefused()) return JoinResult::kRefused;
    if (session->IsVersionMismatch()) return JoinResult::kVersionMismatch;
    if (machine.Now() - connected > static_cast<DWORD>(kJoinAdmitTimeoutMs)) return JoinResult::kTimedOut;
    session->Update(&DispatchNetMessage, false);
  }
  uint8_t payload[4];
  put_le32(payload, session->GetLocalPlayerId());
  session->Send(cMultiplayerManager::TARGET_HOST, kJoinRequest, payload, sizeof(payload), &DispatchNetMessage, true,
                true, true);
  return JoinResult::kAdmitted;
}
