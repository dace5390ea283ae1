// The result a lobby program reads when it launched the game: 48 bytes the host writes to
// standard output as it announces a victory.
#pragma once

#include <cstdint>

struct LobbyResult {
  enum { SIZE = 48, MAX_LOSERS = 8 };
  enum Outcome { COMPUTER_WON = 2, PLAYER_WON = 1 };
  int32_t reserved = 0;  // nothing for the lobby; written as 0
  int32_t outcome = 0;
  int32_t winner = 0;               // the winner's lobby id; 0 when a computer side won
  int32_t losers[MAX_LOSERS] = {};  // the losing players' lobby ids, from the first entry; 0 after
  int32_t loserCount = 0;
  template <class F>
  void Fields(F& f) {
    f(reserved);
    f(outcome);
    f(winner);
    f(losers);
    f(loserCount);
  }
};

// The record of the running game won by the side: every side a player controls but the winner's
// (every such side when a computer side won) has lost.
LobbyResult MakeLobbyResult(int32_t winnerSide);
// The record's 48 bytes to the file descriptor in one write; false, with a line in the network
// log, when they did not all go.
bool WriteLobbyResult(const LobbyResult& result, int fd);
// In a game that a lobby launched (or that was set up with "-LOBBY"), the record of the side's
// victory to standard output, for the machine that announced it (the host); nothing otherwise.
void ReportLobbyResult(int32_t winnerSide);
