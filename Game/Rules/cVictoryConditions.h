// The victory conditions of the game being played: the victory type and the standard objectives
// it gives every side, the game-over flag, the sides this machine has learned are out, and the
// end of the game on this machine.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"

enum VictoryType : int32_t {
  VICTORY_ANNIHILATION = 0,
  VICTORY_KING_OF_THE_HILL = 1,
  VICTORY_DIEDIABLO = 2,
  VICTORY_DOMINATION = 3,
  VICTORY_CUSTOM = 4,
};

class cVictoryConditions : public SingletonBase<cVictoryConditions> {
public:
  enum { kSides = 8 };
  enum NoticeMode { DEFEAT_NOTICE = 0, VICTORY_NOTICE = 1 };

  // Sets the type and gives each side of the running scenario the type's standard primary
  // objective and loss condition; the custom type (and any unknown one) leaves every list empty.
  static void SetVictoryType(int type);
  // A new level plays again: the results are forgotten, the type and the objectives are kept.
  static void Reset();
  // The main loop's pass: the objectives are checked until the game is over.
  static void Update(uint32_t now);
  // Input is refused once the game has ended, except in a campaign after the player chose to
  // go on.
  static bool IsGameOver();
  // The game has ended on this machine, whatever the player chose.
  static bool IsDecided();
  // The game has ended on this machine at or after game time `time` (a word's date, -1 none):
  // a word of the game dated so belongs to the game as it was played up to its end.
  static bool EndedAtOrAfter(int32_t time);
  // This machine has learned that the side was defeated; false for an index outside 0..7.
  static bool IsSideOut(int side);
  // The victory/defeat notice's "go on playing".
  static void Acknowledge();
  // Set as a game starts: a campaign game (a battle of the campaign screen or of the scenario
  // series) lets input through once the result is acknowledged; `series` tells the series' own
  // battles apart, which the computer players fight as games outside a campaign.
  static void SetCampaignGame(bool campaign, bool series);
  // End the game on this machine. `side` is only shown (-1 none); a null key shows no text. A
  // second result while over repeats the steps with the new one.
  static void DoVictory(int side, const char* reasonKey);
  static void DoDefeat(int side, const char* reasonKey);

  virtual ~cVictoryConditions() = default;

  int32_t m_victoryType = VICTORY_ANNIHILATION;
  cString m_victoryText;
  uint8_t m_gameOver = 0;
  uint8_t m_resultAcknowledged = 0;
  uint8_t m_sideLost[kSides] = {};
  uint8_t m_campaignGame = 0;
  uint8_t m_seriesGame = 0;
  // The game time at which the game ended on this machine; -1 while it runs.
  int32_t m_endedAt = -1;

private:
  template <class T>
  friend class Singleton;
  cVictoryConditions() = default;
  static void EndGame(NoticeMode mode, int side, const char* reasonKey);
};
