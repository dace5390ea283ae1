#include "Game/FrontEnd/MultiplayerJoin.h"

#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Platform/win32/LittleEndian.h"
#include "Platform/win32/Win32Time.h"

namespace {
// The joiner's request to enter the host's lobby, with its player id.
constexpr int16_t kJoinRequest = 201;
}  // namespace

JoinResult JoinFoundGame(const GUID& instance) {
  cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  if (!session->Connect(instance)) return JoinResult::kConnectFailed;
  const DWORD connected = timeGetTime();
  for (;;) {
    if (session->GetLocalIndex() != -1 && session->AllPlayersKnown()) break;
    if (session->IsJoinRefused()) return JoinResult::kRefused;
    if (session->IsVersionMismatch()) return JoinResult::kVersionMismatch;
    if (timeGetTime() - connected > static_cast<DWORD>(kJoinAdmitTimeoutMs)) return JoinResult::kTimedOut;
    session->Update(&DispatchNetMessage, false);
  }
  uint8_t payload[4];
  put_le32(payload, session->GetLocalPlayerId());
  session->Send(cMultiplayerManager::TARGET_HOST, kJoinRequest, payload, sizeof(payload), &DispatchNetMessage, true,
                true, true);
  return JoinResult::kAdmitted;
}
