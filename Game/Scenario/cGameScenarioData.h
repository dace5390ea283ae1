// The scenario of the running game: the header with the rules chosen for this game, the eight
// game sides, the side this computer's player controls and the number of sides at the start.
// Nearly every game subsystem asks it which side is local, which sides exist and who is allied.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cScenarioData.h"

class cGameScenarioData : public cScenarioData, public SingletonBase<cGameScenarioData> {
public:
  // The game's scenario while a game is open or loading; null in the editor and the front end,
  // which keep none. A game's level makes it (cScenarioLoader::MakeLevel), so a game
  // without it is a programming error, asserted here.
  static cGameScenarioData* InGame();
  // InGame()'s record of the side: null outside a game, for 8 (neutral), any index outside 0..7
  // and an empty slot.
  static cGameSide* SideInGame(int16_t index);

  cGameScenarioData() = default;

  // No stream: the defaults. Otherwise the header and sides, then the local side and the number
  // of sides at the start; a damaged stream changes nothing.
  int16_t Load(cFile* stream, const StoredContext& at) override;
  int16_t Save(cFile* stream, const StoredContext& at) override;
  void SetDefaults() override;
  int16_t LoadSides(cFile& stream, const StoredContext& at) override;
  int16_t SaveSides(cFile& stream, const StoredContext& at) override;

  // Null for 8 (neutral), any index outside 0..7 and an empty slot.
  cGameSide* GetGameSide(int16_t index) const;
  // A side is allied with itself; other sides when they share a team or both set the alliance.
  bool AreAllied(int16_t a, int16_t b) const;
  // AreAllied in the game's scenario, for side numbers of any width: a number outside 0..7 is
  // allied only with itself.
  static bool SidesAllied(int32_t a, int32_t b);
  // Whether the special units of b are hostile to a: always between races, else a's flag for b.
  bool AreSpecialsHostile(int16_t a, int16_t b) const;
  // The economy's steps around the objects' update, when the object table's period elapsed.
  void ResetIncomes();
  // Bit i of computerSides: side i is played by a computer player.
  void ApplyIncomes(int32_t elapsedMs, uint8_t computerSides);

  int16_t m_localSide = 0;         // -1: no side is this computer's
  int32_t m_scenarioChecksum = 0;  // the host's scenario file, multiplayer only; not stored
  int16_t m_startSideCount = 0;

protected:
  cSide* NewSide(int16_t index) override;
};
