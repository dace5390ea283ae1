// One side of the side-selection screen and the records it travels in: the lobby messages
// (state, row change, civilisation and realm lists) and the saved game's block. Each record
// has its own writer and reader, field by field, little-endian; a reader checks every count
// and every field's range and, when one is out, refuses the whole record and changes nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "Game/FrontEnd/GameSetup.h"
#include "Game/Scenario/StoredFields.h"

struct SideRow {
  enum { kSize = 58, kNameSize = 32, kFlagCount = 5 };
  enum { kOpen = 0, kClosed = 1, kHuman = 2, kComputer = 3 };
  enum { kNoRace = -1, kMortal = 0, kDemon = 1 };
  // Order of the fixed flags.
  enum { kFixedCiv, kFixedResource, kFixedUnits, kFixedTeam, kFixedOther };

  int16_t side = 0;  // 0..7
  int16_t colour = 0;
  int16_t civ = 0;  // a civilisation id for a mortal side, a realm id for a demon side
  int16_t race = kNoRace;
  int16_t resourceLevel = 0;
  int16_t startingUnits = 0;
  int16_t team = 0;
  uint8_t ready = 0;
  int16_t playerIndex = -1;   // the session's player list index of the human holding it
  int16_t computerLevel = 0;  // 0 easy .. 4 impossible
  int16_t controller = kClosed;
  char name[kNameSize] = {};
  uint8_t fixed[kFlagCount] = {};

  // Every field a peer or a file could set out of range is checked, so that no widget, table
  // or array is ever indexed by a received value.
  template <class F>
  void Fields(F& f, const StoredContext&) {
    f("side", side);
    f.Check(side >= 0 && side <= 7);
    f("colour", colour);
    f.Check(colour >= 0 && colour <= 7);
    f("civ", civ);
    f("race", race);
    f.Check(race >= -1 && race <= 1);
    f("resourceLevel", resourceLevel);
    f("startingUnits", startingUnits);
    f("team", team);
    f.Check(team >= 0 && team <= 7);
    f("ready", ready);
    f.Check(ready <= 1);
    f("playerIndex", playerIndex);
    f.Check(playerIndex >= -1 && playerIndex <= 7);
    f("computerLevel", computerLevel);
    f.Check(computerLevel >= 0 && computerLevel <= 4);
    f("controller", controller);
    f.Check(controller >= 0 && controller <= 3);
    f("name", name);
    f("fixed", fixed);
  }
};

// Copies the name into the row's field, cut and always terminated.
void SetSideRowName(SideRow* row, const char* name);

// The writers fill exactly their record's size at `out`.
void WriteSideRow(const SideRow& row, uint8_t* out);
// False, and the row untouched, when the size is short or a field is out of its range.
bool ReadSideRow(const uint8_t* data, int size, SideRow* row);

// The side selection's state as the lobby and the saved games carry it.
struct SideSelectionState {
  enum { kRows = 8, kBlockVersion = 68 };
  // Each row in its own side's slot.
  SideSelectionState() {
    for (int i = 0; i < kRows; ++i) rows[i].side = int16_t(i);
  }
  SideRow rows[kRows];
  int16_t order[kRows] = {-1, -1, -1, -1, -1, -1, -1, -1};  // the side shown at each position
  int16_t localPosition = -1;
  int16_t listedRows = 0;
  GameSetup setup = {};

  // The saved game's block (see SideBlockSize): the rows and the local row position, from
  // version 68 the row order and the set-up. The rows must name their own slots and the order
  // each side at most once; the set-up's folder name becomes a path on this machine.
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    for (SideRow& row : rows) f.Record("row", row, at);
    f("localPosition", localPosition);
    f.Check(localPosition >= -1 && localPosition <= 7);
    if (at.version >= kBlockVersion) {
      f("order", order);
      f.Record("setup", setup, at);
      f.Check(SetupAcceptable(setup));
    }
    f.Check(RowsAgree());
  }
  bool RowsAgree() const;
  static bool SetupAcceptable(const GameSetup& setup);
};

// The saved game's block: rows, local row position, row order, set-up; written whole, as a
// file of version 68 and later holds it.
enum { kSideBlockSize = 786, kSideBlockVersion = SideSelectionState::kBlockVersion };
void WriteSideBlock(const SideSelectionState& state, uint8_t* out);
// Version 62 and lower carry nothing of the block (0 bytes), 63 to 67 the rows and the
// local row position (466), 68 and above all of it. False, state untouched, on a short or
// damaged block.
int SideBlockSize(int32_t version);
bool ReadSideBlock(const uint8_t* data, int size, int32_t version, SideSelectionState* state);

// Lobby message 202 (host to a joining player): rows, row order, set-up, listed rows.
enum { kLobbyStateSize = 786 };
void WriteLobbyState(const SideSelectionState& state, uint8_t* out);
bool ReadLobbyState(const uint8_t* data, int size, SideSelectionState* state);

// Lobby message 203: a row and whether the host sent it.
enum { kRowChangeSize = 59 };
void WriteRowChange(const SideRow& row, uint8_t fromHost, uint8_t* out);
bool ReadRowChange(const uint8_t* data, int size, SideRow* row, uint8_t* fromHost);

// Lobby message 207: the civilisations (age index, name tag, id) and the realms (id, name
// tag) of the host's game data.
struct CivRealmEntry {
  int16_t value = 0;  // a civilisation's age index, a realm's id
  char tag[50] = {};
  int16_t civ = 0;  // a civilisation's id; 0 for a realm
};
struct CivRealmLists {
  enum { kMaxCivs = 100, kMaxRealms = 100, kEntrySize = 54, kHeadSize = 4 };
  std::vector<CivRealmEntry> civs;
  std::vector<CivRealmEntry> realms;
  int Size() const { return kHeadSize + kEntrySize * int(civs.size() + realms.size()); }
};
// Writes Size() bytes; false, nothing written, when a list is longer than its limit.
bool WriteCivRealmLists(const CivRealmLists& lists, uint8_t* out);
// The counts must match the length exactly.
bool ReadCivRealmLists(const uint8_t* data, int size, CivRealmLists* lists);

// The map selection's saved-game rule block.
struct MapRules {
  enum { kSize = 11 };
  int16_t victoryType = 0;
  int16_t age = 0;
  int16_t neutralStrength = 2;
  int16_t resource = 0;
  uint8_t hiddenMap = 0;
  uint8_t fogOfWar = 0;
  uint8_t aiResigns = 0;

  template <class F>
  void Fields(F& f, const StoredContext&) {
    f("victoryType", victoryType);
    f.Check(victoryType >= 0 && victoryType <= 4);
    f("age", age);
    f.Check(age >= 0 && age <= 10);
    f("neutralStrength", neutralStrength);
    f("resource", resource);
    f.Check(resource >= 0 && resource <= 2);
    f("hiddenMap", hiddenMap);
    f.Check(hiddenMap <= 1);
    f("fogOfWar", fogOfWar);
    f.Check(fogOfWar <= 1);
    f("aiResigns", aiResigns);
    f.Check(aiResigns <= 1);
  }
};
void WriteMapRules(const MapRules& rules, uint8_t* out);
// Version 62 and lower have no block (0 bytes).
int MapRulesSize(int32_t version);
bool ReadMapRules(const uint8_t* data, int size, MapRules* rules);
