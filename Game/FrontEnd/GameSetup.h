// The map and rules of a game as one record: built by the map selection and the lobby start,
// kept by the side selection, sent to joining players and applied to the running game. Its
// stored form is fixed at 304 bytes, little-endian, written field by field.
#pragma once

#include <cstdint>
#include <string>

#include "Game/Scenario/StoredFields.h"

struct GameSetup {
  enum { kSize = 304, kMapNameSize = 180, kFolderSize = 80, kFixedFlagCount = 10 };
  // Order of the fixed flags.
  enum {
    kFixedHiddenMap,
    kFixedFogOfWar,
    kFixedAIResigns,
    kFixedRuleFlag1,
    kFixedRuleFlag2,
    kFixedVictory,
    kFixedAge,
    kFixedRuleValue,
    kFixedNeutralStrength,
    kFixedResource
  };

  char mapName[kMapNameSize];  // the display name of the map
  char folderName[kFolderSize];
  uint8_t hiddenMap;
  uint8_t fogOfWar;
  uint8_t aiResigns;
  uint8_t ruleFlag1;  // always 1
  uint8_t ruleFlag2;  // always 1
  uint8_t shareVisibility;
  int16_t victoryType;  // 0 annihilation, 1 king of the hill, 2 boss kill, 3 domination
  int32_t pointTarget;  // -1 unless domination
  int32_t timeLimit;    // milliseconds; -1 unless king of the hill
  int16_t age;          // entry of the age list; the count of ages means all ages
  int16_t ruleValue;    // always 5
  int16_t neutralStrength;
  int16_t resourceSetup;           // 0 low, 1 medium, 2 high
  uint8_t fixed[kFixedFlagCount];  // 1: the scenario fixes the rule
  int16_t mapHeight;
  int16_t mapWidth;
  int16_t maxPlayers;
  uint32_t checksum;

  // The stored form, 304 bytes; both names are cut to their fields and always terminated.
  template <class F>
  void Fields(F& f, const StoredContext&) {
    f("mapName", mapName);
    f("folderName", folderName);
    f("hiddenMap", hiddenMap);
    f("fogOfWar", fogOfWar);
    f("aiResigns", aiResigns);
    f("ruleFlag1", ruleFlag1);
    f("ruleFlag2", ruleFlag2);
    f("shareVisibility", shareVisibility);
    f("victoryType", victoryType);
    f("pointTarget", pointTarget);
    f("timeLimit", timeLimit);
    f("age", age);
    f("ruleValue", ruleValue);
    f("neutralStrength", neutralStrength);
    f("resourceSetup", resourceSetup);
    f("fixed", fixed);
    f("mapHeight", mapHeight);
    f("mapWidth", mapWidth);
    f("maxPlayers", maxPlayers);
    f("checksum", checksum);
  }
};

// All zero: empty names, every rule 0.
void ClearGameSetup(GameSetup* setup);
// The stored form; `out` holds GameSetup::kSize bytes.
void WriteGameSetup(const GameSetup& setup, uint8_t* out);
// False, with `setup` untouched, when fewer than GameSetup::kSize bytes are given. Both
// names are cut to their fields and always terminated.
bool ReadGameSetup(const uint8_t* data, int size, GameSetup* setup);

// The time-limit entries 0..5 are 10 to 60 minutes; any other entry gives 10 minutes.
int32_t TimeLimitFromIndex(int entry);
// The point-target entries 0..3 are 5000 to 20000 points; any other entry gives 5000.
int32_t PointsFromIndex(int entry);

// A scenario folder name that names one folder and nothing more: not empty, no separator,
// no drive, no "..", no control character. Every name that reaches a path is checked first.
bool IsPlainFolderName(const char* name);
// The scenario file of a folder name: "Scenario\<folder>\<folder>.qsc" when that file opens,
// else the same under the user scenario folder; empty when neither opens or the name is not
// plain. The one place a set-up's folder name becomes a path.
std::string ScenarioPathFromFolder(const char* folder);
// The scenario file of a listed display name (through the catalogue's folder name), as above;
// writes it into the buffer and returns it, or empties the buffer and returns null.
char* GetScenarioFilePath(const char* displayName, char* buffer, int size);

// The entry of a time limit (600000 to 3600000 ms) or a point target (5000 to 20000); any
// other value gives entry 0.
int TimeIndexFromLimit(int32_t milliseconds);
int PointsIndexFromValue(int32_t points);
