/*
 * Reports a lobby game's end as one fixed-size record: ReportLobbyResult checks the session,
 * MakeLobbyResult fills the record from the running game's sides, and WriteLobbyResult encodes and
 * writes it.
 */
#include "Game/Multiplayer/LobbyResult.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"

namespace {

// A human side whose player id is -1 counts as no player's, so LobbyIdOf only gets ids that are
// set.
bool IsPlayers(const cGameSide* side) { return side && side->m_controller == cSide::kHuman && side->m_playerId != -1; }

int32_t LobbyIdOf(const cGameSide& side) {
  return cDirectPlayPeer::GetInstance()->GetPlayerLobbyId(static_cast<uint32_t>(side.m_playerId));
}

}  // namespace

LobbyResult MakeLobbyResult(int32_t winnerSide) {
  LobbyResult r;
  // Checked before the cast, or 65536 would narrow to side 0; out of range counts as a computer
  // win.
  const cGameSide* winner =
      winnerSide >= 0 && winnerSide <= 7 ? cGameScenarioData::SideInGame(static_cast<int16_t>(winnerSide)) : nullptr;
  const bool playerWon = IsPlayers(winner);
  r.outcome = playerWon ? LobbyResult::PLAYER_WON : LobbyResult::COMPUTER_WON;
  r.winner = playerWon ? LobbyIdOf(*winner) : 0;
  for (int16_t s = 0; s < 8 && r.loserCount < LobbyResult::MAX_LOSERS; ++s) {
    const cGameSide* side = cGameScenarioData::SideInGame(s);
    // With players on sides 0, 2 and 5, winner 2 gives two losers, 0 and 5; computer winner 3
    // gives all three.
    if (!IsPlayers(side) || (playerWon && s == winnerSide)) continue;
    r.losers[r.loserCount++] = LobbyIdOf(*side);
  }
  return r;
}

bool WriteLobbyResult(const LobbyResult& result, int fd) {
  uint8_t bytes[LobbyResult::SIZE];
  EncodeNet(result, bytes);
  const ssize_t wrote = ::write(fd, bytes, sizeof bytes);
  // A short write is not resumed: it counts as failure.
  if (wrote == static_cast<ssize_t>(sizeof bytes)) return true;
  cNetContext::GetCurrent()->Machine().Log("The lobby result was not written: %s",
                                           wrote < 0 ? std::strerror(errno) : "the write was cut short");
  return false;
}

void ReportLobbyResult(int32_t winnerSide) {
  const cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  if (!session || !session->IsLobbyGame()) return;
  WriteLobbyResult(MakeLobbyResult(winnerSide), STDOUT_FILENO);
}
