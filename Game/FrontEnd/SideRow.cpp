#include "Game/FrontEnd/SideRow.h"

#include <cstring>

#include "Game/Multiplayer/NetMessages.h"

namespace {

bool InRange(int v, int low, int high) { return v >= low && v <= high; }

void WriteRow(NetWriter& w, const SideRow& row) {
  w.I16(row.side);
  w.I16(row.colour);
  w.I16(row.civ);
  w.I16(row.race);
  w.I16(row.resourceLevel);
  w.I16(row.startingUnits);
  w.I16(row.team);
  w.U8(row.ready);
  w.I16(row.playerIndex);
  w.I16(row.computerLevel);
  w.I16(row.controller);
  char name[SideRow::kNameSize] = {};
  std::memcpy(name, row.name, strnlen(row.name, sizeof(name) - 1));
  w.Bytes(reinterpret_cast<const uint8_t*>(name), sizeof(name));
  w.Bytes(row.fixed, sizeof(row.fixed));
}

// Every field a peer or a file could set out of range is checked here, so that no widget,
// table or array is ever indexed by a received value.
bool ReadRow(NetReader& r, SideRow* out) {
  SideRow row;
  row.side = r.I16();
  row.colour = r.I16();
  row.civ = r.I16();
  row.race = r.I16();
  row.resourceLevel = r.I16();
  row.startingUnits = r.I16();
  row.team = r.I16();
  row.ready = r.U8();
  row.playerIndex = r.I16();
  row.computerLevel = r.I16();
  row.controller = r.I16();
  r.Text(row.name, SideRow::kNameSize);
  r.Bytes(row.fixed, sizeof(row.fixed));
  if (!r.Ok()) return false;
  if (!InRange(row.side, 0, 7) || !InRange(row.colour, 0, 7) || !InRange(row.race, -1, 1) ||
      !InRange(row.controller, 0, 3) || !InRange(row.computerLevel, 0, 4) || !InRange(row.team, 0, 7) ||
      !InRange(row.playerIndex, -1, 7) || row.ready > 1)
    return false;
  *out = row;
  return true;
}

void WriteSetup(NetWriter& w, const GameSetup& setup) {
  uint8_t bytes[GameSetup::kSize];
  WriteGameSetup(setup, bytes);
  w.Bytes(bytes, sizeof(bytes));
}

bool ReadSetup(NetReader& r, GameSetup* out) {
  uint8_t bytes[GameSetup::kSize];
  r.Bytes(bytes, sizeof(bytes));
  if (!r.Ok()) return false;
  GameSetup setup;
  if (!ReadGameSetup(bytes, sizeof(bytes), &setup)) return false;
  // The folder name becomes a path on this machine: it has to be a name and nothing more.
  if (setup.folderName[0] != 0 && !IsPlainFolderName(setup.folderName)) return false;
  if (!InRange(setup.victoryType, 0, 4) || !InRange(setup.maxPlayers, 0, 8)) return false;
  *out = setup;
  return true;
}

// The rows must name their own slots and the order each side at most once.
bool RowsAgree(const SideSelectionState& s) {
  for (int i = 0; i < SideSelectionState::kRows; ++i)
    if (s.rows[i].side != i) return false;
  bool seen[SideSelectionState::kRows] = {};
  for (int16_t side : s.order) {
    if (side == -1) continue;
    if (!InRange(side, 0, 7) || seen[side]) return false;
    seen[side] = true;
  }
  return true;
}

}  // namespace

void SetSideRowName(SideRow* row, const char* name) {
  std::memset(row->name, 0, sizeof(row->name));
  if (name) std::memcpy(row->name, name, strnlen(name, sizeof(row->name) - 1));
}

void WriteSideRow(const SideRow& row, uint8_t* out) {
  NetWriter w(out);
  WriteRow(w, row);
}

bool ReadSideRow(const uint8_t* data, int size, SideRow* row) {
  if (!data || !row || size < SideRow::kSize) return false;
  NetReader r(data, SideRow::kSize);
  return ReadRow(r, row);
}

void WriteSideBlock(const SideSelectionState& s, uint8_t* out) {
  NetWriter w(out);
  for (const SideRow& row : s.rows) WriteRow(w, row);
  w.I16(s.localPosition);
  for (int16_t side : s.order) w.I16(side);
  WriteSetup(w, s.setup);
}

int SideBlockSize(int32_t version) {
  if (version <= 62) return 0;
  if (version <= 67) return SideRow::kSize * SideSelectionState::kRows + 2;
  return kSideBlockSize;
}

bool ReadSideBlock(const uint8_t* data, int size, int32_t version, SideSelectionState* state) {
  const int need = SideBlockSize(version);
  if (!state || size < need || (need > 0 && !data)) return false;
  if (need == 0) return true;
  SideSelectionState s = *state;
  NetReader r(data, uint16_t(need));
  for (SideRow& row : s.rows)
    if (!ReadRow(r, &row)) return false;
  s.localPosition = r.I16();
  if (need == kSideBlockSize) {
    for (int16_t& side : s.order) side = r.I16();
    if (!ReadSetup(r, &s.setup)) return false;
  }
  if (!r.AtEnd() || !InRange(s.localPosition, -1, 7) || !RowsAgree(s)) return false;
  *state = s;
  return true;
}

void WriteLobbyState(const SideSelectionState& s, uint8_t* out) {
  NetWriter w(out);
  for (const SideRow& row : s.rows) WriteRow(w, row);
  for (int16_t side : s.order) w.I16(side);
  WriteSetup(w, s.setup);
  w.I16(s.listedRows);
}

bool ReadLobbyState(const uint8_t* data, int size, SideSelectionState* state) {
  if (!data || !state || size != kLobbyStateSize) return false;
  SideSelectionState s = *state;
  NetReader r(data, uint16_t(size));
  for (SideRow& row : s.rows)
    if (!ReadRow(r, &row)) return false;
  for (int16_t& side : s.order) side = r.I16();
  if (!ReadSetup(r, &s.setup)) return false;
  s.listedRows = r.I16();
  if (!r.AtEnd() || !InRange(s.listedRows, 0, 8) || !RowsAgree(s)) return false;
  *state = s;
  return true;
}

void WriteRowChange(const SideRow& row, uint8_t fromHost, uint8_t* out) {
  NetWriter w(out);
  WriteRow(w, row);
  w.U8(fromHost);
}

bool ReadRowChange(const uint8_t* data, int size, SideRow* row, uint8_t* fromHost) {
  if (!data || !row || !fromHost || size != kRowChangeSize) return false;
  NetReader r(data, uint16_t(size));
  SideRow read;
  if (!ReadRow(r, &read)) return false;
  const uint8_t host = r.U8();
  if (!r.AtEnd() || host > 1) return false;
  *row = read;
  *fromHost = host;
  return true;
}

bool WriteCivRealmLists(const CivRealmLists& lists, uint8_t* out) {
  if (lists.civs.size() > size_t(CivRealmLists::kMaxCivs) || lists.realms.size() > size_t(CivRealmLists::kMaxRealms))
    return false;
  NetWriter w(out);
  w.I16(int16_t(lists.civs.size()));
  w.I16(int16_t(lists.realms.size()));
  for (const auto* list : {&lists.civs, &lists.realms})
    for (const CivRealmEntry& e : *list) {
      w.I16(e.value);
      char tag[sizeof(e.tag)] = {};
      std::memcpy(tag, e.tag, strnlen(e.tag, sizeof(tag) - 1));
      w.Bytes(reinterpret_cast<const uint8_t*>(tag), sizeof(tag));
      w.I16(list == &lists.civs ? e.civ : 0);
    }
  return true;
}

bool ReadCivRealmLists(const uint8_t* data, int size, CivRealmLists* lists) {
  if (!data || !lists || size < CivRealmLists::kHeadSize || size > 0xFFFF) return false;
  NetReader r(data, uint16_t(size));
  const int16_t civs = r.I16();
  const int16_t realms = r.I16();
  // The counts are checked against the length before any entry is read.
  if (!InRange(civs, 0, CivRealmLists::kMaxCivs) || !InRange(realms, 0, CivRealmLists::kMaxRealms) ||
      size != CivRealmLists::kHeadSize + CivRealmLists::kEntrySize * (civs + realms))
    return false;
  CivRealmLists out;
  for (int i = 0; i < civs + realms; ++i) {
    CivRealmEntry e;
    e.value = r.I16();
    r.Text(e.tag, sizeof(e.tag));
    e.civ = r.I16();
    if (i < civs) {
      out.civs.push_back(e);
    } else {
      e.civ = 0;
      out.realms.push_back(e);
    }
  }
  if (!r.AtEnd()) return false;
  *lists = std::move(out);
  return true;
}

void WriteMapRules(const MapRules& rules, uint8_t* out) {
  NetWriter w(out);
  w.I16(rules.victoryType);
  w.I16(rules.age);
  w.I16(rules.neutralStrength);
  w.I16(rules.resource);
  w.U8(rules.hiddenMap);
  w.U8(rules.fogOfWar);
  w.U8(rules.aiResigns);
}

int MapRulesSize(int32_t version) { return version > 62 ? MapRules::kSize : 0; }

bool ReadMapRules(const uint8_t* data, int size, MapRules* rules) {
  if (!data || !rules || size < MapRules::kSize) return false;
  NetReader r(data, MapRules::kSize);
  MapRules m;
  m.victoryType = r.I16();
  m.age = r.I16();
  m.neutralStrength = r.I16();
  m.resource = r.I16();
  m.hiddenMap = r.U8();
  m.fogOfWar = r.U8();
  m.aiResigns = r.U8();
  if (!r.AtEnd() || !InRange(m.victoryType, 0, 4) || !InRange(m.resource, 0, 2) || !InRange(m.age, 0, 10) ||
      m.hiddenMap > 1 || m.fogOfWar > 1 || m.aiResigns > 1)
    return false;
  *rules = m;
  return true;
}
