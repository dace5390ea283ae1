/*
 * Turns side rows, the game set-up, the map rules and the civilisation and realm lists into byte
 * blocks and back. Most records run their own Fields list through WriteRecordBytes and
 * ReadRecordBytes, so writer and reader share one field order; the lists are coded by hand. The
 * larger readers fill a local copy, check it as a whole and assign it to the caller's object last.
 * Writers do not know the buffer's length, so the caller must provide the record's full size.
 */
#include "Game/FrontEnd/SideRow.h"

#include <cstring>

#include "Game/FrontEnd/RecordBytes.h"

namespace {

bool InRange(int v, int low, int high) { return v >= low && v <= high; }

void WriteRow(NetWriter& w, const SideRow& row) { WriteRecordBytes(w, row, StoredContext{}); }

bool ReadRow(NetReader& r, SideRow* out) { return ReadRecordBytes(r, out, StoredContext{}); }

void WriteSetup(NetWriter& w, const GameSetup& setup) { WriteRecordBytes(w, setup, StoredContext{}); }

bool ReadSetup(NetReader& r, GameSetup* out) {
  // A second copy is needed here: ReadRecordBytes assigns its target before SetupAcceptable has
  // judged the values.
  GameSetup setup = *out;
  if (!ReadRecordBytes(r, &setup, StoredContext{}) || !SideSelectionState::SetupAcceptable(setup)) return false;
  *out = setup;
  return true;
}

}  // namespace

bool SideSelectionState::SetupAcceptable(const GameSetup& s) {
  // An empty folder name is accepted; any other must be a plain folder name.
  if (s.folderName[0] != 0 && !IsPlainFolderName(s.folderName)) return false;
  return InRange(s.victoryType, 0, 4) && InRange(s.maxPlayers, 0, 8);
}

bool SideSelectionState::RowsAgree() const {
  for (int i = 0; i < kRows; ++i)
    if (rows[i].side != i) return false;
  bool seen[kRows] = {};
  for (int16_t side : order) {
    if (side == -1) continue;
    // The range test must come first, as side indexes seen. Positions holding -1 may repeat, so 2,
    // 0, -1, -1 passes while 2, 2 fails.
    if (!InRange(side, 0, 7) || seen[side]) return false;
    seen[side] = true;
  }
  return true;
}

namespace {

bool RowsAgree(const SideSelectionState& s) { return s.RowsAgree(); }

}  // namespace

void SetSideRowName(SideRow* row, const char* name) {
  // Clearing the whole field first supplies the terminator and leaves no old bytes after a shorter
  // name. The source must therefore not lie inside this field. At most 31 characters are kept.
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
  // The version passed here makes Fields include the order and the set-up, which it skips below
  // 68.
  WriteRecordBytes(w, s, SavedGameAt(kSideBlockVersion));
}

int SideBlockSize(int32_t version) {
  if (version <= 62) return 0;
  // Eight rows of 58 bytes and the two-byte local position: 466.
  if (version <= 67) return SideRow::kSize * SideSelectionState::kRows + 2;
  return kSideBlockSize;
}

bool ReadSideBlock(const uint8_t* data, int size, int32_t version, SideSelectionState* state) {
  const int need = SideBlockSize(version);
  if (!state || size < need || (need > 0 && !data)) return false;
  if (need == 0) return true;
  // Starting from the caller's state keeps its order and set-up when a version 63 to 67 block
  // lacks them. RowsAgree still checks that kept order.
  SideSelectionState s = *state;
  // The reader sees only the bytes this version needs, so a longer buffer is accepted and its tail
  // ignored.
  NetReader r(data, uint16_t(need));
  if (!ReadRecordBytes(r, &s, SavedGameAt(version)) || !r.AtEnd()) return false;
  *state = s;
  return true;
}

// Unlike the saved block, this layout carries no local position; ReadLobbyState leaves the
// receiver's own value in place.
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
  // The order was read unchecked above; RowsAgree refuses bad or repeated sides before the state
  // is handed over.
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
  // Read into locals so that a bad host flag leaves the caller's row unchanged too.
  SideRow read;
  if (!ReadRow(r, &read)) return false;
  const uint8_t host = r.U8();
  if (!r.AtEnd() || host > 1) return false;
  *row = read;
  *fromHost = host;
  return true;
}

bool WriteCivRealmLists(const CivRealmLists& lists, uint8_t* out) {
  // Tested before the first write, so a refusal leaves the buffer untouched.
  if (lists.civs.size() > size_t(CivRealmLists::kMaxCivs) || lists.realms.size() > size_t(CivRealmLists::kMaxRealms))
    return false;
  NetWriter w(out);
  w.I16(int16_t(lists.civs.size()));
  w.I16(int16_t(lists.realms.size()));
  for (const auto* list : {&lists.civs, &lists.realms})
    for (const CivRealmEntry& e : *list) {
      w.I16(e.value);
      // The zeroed copy cuts the tag to 49 characters and keeps bytes after its end out of the
      // message.
      char tag[sizeof(e.tag)] = {};
      std::memcpy(tag, e.tag, strnlen(e.tag, sizeof(tag) - 1));
      w.Bytes(reinterpret_cast<const uint8_t*>(tag), sizeof(tag));
      w.I16(list == &lists.civs ? e.civ : 0);
    }
  return true;
}

bool ReadCivRealmLists(const uint8_t* data, int size, CivRealmLists* lists) {
  // The upper limit keeps the size from being truncated by the 16-bit cast below.
  if (!data || !lists || size < CivRealmLists::kHeadSize || size > 0xFFFF) return false;
  NetReader r(data, uint16_t(size));
  const int16_t civs = r.I16();
  const int16_t realms = r.I16();
  // The counts are checked against the length before any entry is read.
  if (!InRange(civs, 0, CivRealmLists::kMaxCivs) || !InRange(realms, 0, CivRealmLists::kMaxRealms) ||
      size != CivRealmLists::kHeadSize + CivRealmLists::kEntrySize * (civs + realms))
    return false;
  CivRealmLists out;
  // Civilisations come first, then realms, in one run of 54-byte entries. Two civilisations and
  // one realm take 4 + 3 * 54 = 166 bytes.
  for (int i = 0; i < civs + realms; ++i) {
    CivRealmEntry e;
    e.value = r.I16();
    r.Text(e.tag, sizeof(e.tag));
    e.civ = r.I16();
    if (i < civs) {
      out.civs.push_back(e);
    } else {
      // A realm's last field is read to keep the position right, but whatever was sent is replaced
      // by 0.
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
  WriteRecordBytes(w, rules, StoredContext{});
}

int MapRulesSize(int32_t version) { return version > 62 ? MapRules::kSize : 0; }

bool ReadMapRules(const uint8_t* data, int size, MapRules* rules) {
  if (!data || !rules || size < MapRules::kSize) return false;
  // Four 16-bit fields and three single bytes make 11; a longer buffer is accepted and only these
  // are read.
  NetReader r(data, MapRules::kSize);
  return ReadRecordBytes(r, rules, StoredContext{}) && r.AtEnd();
}
