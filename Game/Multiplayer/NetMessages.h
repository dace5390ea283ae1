// The payload records of the game's messages: each travels packed and little-endian, field by
// field, right after the 16-bit id. A record lists its fields once (Fields), and the same list
// writes, reads and measures it, so a layout cannot disagree with itself. Fixed records are read
// only from exactly their size; the two records whose size follows a count in them (the path
// and the game data lists) check that count against the bytes that came before they read on.
// Texts travel in fixed fields and are always terminated inside the field after a read.
#pragma once

#include <cstdint>
#include <cstring>

// A map cell: x first, (-1, -1) for none.
struct NetCell {
  int16_t x = -1;
  int16_t y = -1;
};

// Writes fields at a cursor; the caller's buffer holds the record's size.
class NetWriter {
public:
  explicit NetWriter(uint8_t* out) : m_out(out) {}
  void U8(uint8_t v) { m_out[m_at++] = v; }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
  }
  void Cell(const NetCell& c) {
    I16(c.x);
    I16(c.y);
  }
  void Bytes(const uint8_t* p, uint16_t n) {
    std::memcpy(m_out + m_at, p, n);
    m_at += n;
  }
  // A text field: its bytes as they are, the last always 0.
  void Text(const char* p, uint16_t n) {
    std::memcpy(m_out + m_at, p, n);
    m_out[m_at + n - 1] = 0;
    m_at += n;
  }
  uint16_t Size() const { return m_at; }

  // The visitor form that Fields calls.
  void operator()(uint8_t& v) { U8(v); }
  void operator()(int16_t& v) { I16(v); }
  void operator()(uint16_t& v) { U16(v); }
  void operator()(int32_t& v) { I32(v); }
  void operator()(uint32_t& v) { U32(v); }
  void operator()(float& v) { F32(v); }
  void operator()(NetCell& c) { Cell(c); }
  template <size_t N>
  void operator()(char (&text)[N]) {
    Text(text, N);
  }
  template <size_t N>
  void operator()(uint8_t (&bytes)[N]) {
    Bytes(bytes, N);
  }
  template <size_t N>
  void operator()(int16_t (&values)[N]) {
    for (int16_t& v : values) I16(v);
  }
  template <size_t N>
  void operator()(int32_t (&values)[N]) {
    for (int32_t& v : values) I32(v);
  }

private:
  uint8_t* m_out;
  uint16_t m_at = 0;
};

// Reads fields from a cursor that never passes the end; a read past it fails the whole record.
class NetReader {
public:
  NetReader(const uint8_t* in, uint16_t size) : m_in(in), m_size(size) {}
  bool Ok() const { return m_ok; }
  bool AtEnd() const { return m_ok && m_at == m_size; }
  uint16_t Left() const { return m_ok ? static_cast<uint16_t>(m_size - m_at) : 0; }
  uint8_t U8() {
    if (!Has(1)) return 0;
    return m_in[m_at++];
  }
  uint16_t U16() {
    if (!Has(2)) return 0;
    uint16_t v = static_cast<uint16_t>(m_in[m_at] | (m_in[m_at + 1] << 8));
    m_at += 2;
    return v;
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() {
    if (!Has(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(m_in[m_at + i]) << (8 * i);
    m_at += 4;
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  float F32() {
    uint32_t bits = U32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  void Bytes(uint8_t* p, uint16_t n) {
    if (!Has(n)) return;
    std::memcpy(p, m_in + m_at, n);
    m_at += n;
  }
  void Text(char* p, uint16_t n) {
    std::memset(p, 0, n);
    if (!Has(n)) return;
    std::memcpy(p, m_in + m_at, n);
    p[n - 1] = 0;
    m_at += n;
  }

  void operator()(uint8_t& v) { v = U8(); }
  void operator()(int16_t& v) { v = I16(); }
  void operator()(uint16_t& v) { v = U16(); }
  void operator()(int32_t& v) { v = I32(); }
  void operator()(uint32_t& v) { v = U32(); }
  void operator()(float& v) { v = F32(); }
  void operator()(NetCell& c) {
    c.x = I16();
    c.y = I16();
  }
  template <size_t N>
  void operator()(char (&text)[N]) {
    Text(text, N);
  }
  template <size_t N>
  void operator()(uint8_t (&bytes)[N]) {
    Bytes(bytes, N);
  }
  template <size_t N>
  void operator()(int16_t (&values)[N]) {
    for (int16_t& v : values) v = I16();
  }
  template <size_t N>
  void operator()(int32_t (&values)[N]) {
    for (int32_t& v : values) v = I32();
  }

private:
  bool Has(uint16_t n) {
    if (!m_ok || m_size - m_at < n) m_ok = false;
    return m_ok;
  }
  const uint8_t* m_in;
  uint16_t m_size;
  uint16_t m_at = 0;
  bool m_ok = true;
};

// A text into a fixed field, cut to leave room for the terminator.
template <size_t N>
void SetNetText(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  if (text == nullptr) return;
  size_t n = strnlen(text, N - 1);
  std::memcpy(field, text, n);
}

// ---- Fixed records: write, read and size through their field list ----

// A record's fields in their order on the wire, handed one by one to the writer or the reader.
template <class F, class... T>
void NetFields(F& f, T&... fields) {
  (f(fields), ...);
}

template <class R>
uint16_t EncodeNet(const R& record, uint8_t* out) {
  NetWriter w(out);
  const_cast<R&>(record).Fields(w);
  return w.Size();
}
// False, and the record as initialised, unless the payload is exactly the record's size.
template <class R>
bool DecodeNet(R* record, const uint8_t* in, uint16_t size) {
  if (size != R::SIZE) {
    *record = R();
    return false;
  }
  NetReader r(in, size);
  record->Fields(r);
  if (!r.AtEnd()) {
    *record = R();
    return false;
  }
  return true;
}

// A record without a payload.
struct cEmptyMessage {
  enum { SIZE = 0 };
  template <class F>
  void Fields(F&) {}
};

// ---- Lobby ----

// 13: the host's notice to itself that a joiner runs another version (the greeting's layout).
struct cVersionMismatchMessage {
  enum { SIZE = 104 };
  uint32_t hostId = 0;
  uint32_t joinerId = 0;
  char name[32] = {};
  char hostVersion[32] = {};
  char joinerVersion[32] = {};
  template <class F>
  void Fields(F& f) {
    NetFields(f, hostId, joinerId, name, hostVersion, joinerVersion);
  }
};

// One side row of the side-selection screen as it travels: the lobby reads and writes the
// named fields; the other bytes belong to the screen and travel as they are.
struct cSideRecord {
  enum { SIZE = 58, NAME_SIZE = 35 };
  uint8_t bytes[SIZE] = {};
  int16_t GetSide() const { return Get16(0); }
  void SetSide(int16_t v) { Set16(0, v); }
  int16_t GetController() const { return Get16(15); }
  void SetController(int16_t v) { Set16(15, v); }
  int16_t GetControllerKind() const { return Get16(19); }
  void SetControllerKind(int16_t v) { Set16(19, v); }
  // Terminated inside its field whatever arrived.
  void GetName(char (&out)[NAME_SIZE]) const {
    std::memcpy(out, bytes + 21, NAME_SIZE);
    out[NAME_SIZE - 1] = 0;
  }
  void SetName(const char* text) {
    std::memset(bytes + 21, 0, NAME_SIZE);
    if (text != nullptr) std::memcpy(bytes + 21, text, strnlen(text, NAME_SIZE - 1));
  }
  int16_t GetValue() const { return Get16(56); }
  void SetValue(int16_t v) { Set16(56, v); }

private:
  int16_t Get16(int at) const { return static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8)); }
  void Set16(int at, int16_t v) {
    bytes[at] = static_cast<uint8_t>(static_cast<uint16_t>(v));
    bytes[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
  }
};

struct cLobbyChatMessage {  // 200
  enum { SIZE = 152 };
  char text[152] = {};
  template <class F>
  void Fields(F& f) {
    f(text);
  }
};
struct cJoinRequestMessage {  // 201
  enum { SIZE = 4 };
  uint32_t playerId = 0;
  template <class F>
  void Fields(F& f) {
    f(playerId);
  }
};
struct cLobbyStateMessage {  // 202
  enum { SIZE = 786, RULES_SIZE = 304 };
  cSideRecord sides[8];
  int16_t order[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  uint8_t rules[RULES_SIZE] = {};
  int16_t setting = 0;
  template <class F>
  void Fields(F& f) {
    for (cSideRecord& s : sides) f(s.bytes);
    f(order);
    f(rules);
    f(setting);
  }
};
struct cSideChangeMessage {  // 203
  enum { SIZE = 59 };
  cSideRecord side;
  uint8_t confirmed = 0;
  template <class F>
  void Fields(F& f) {
    NetFields(f, side.bytes, confirmed);
  }
};
struct cPlayerJoinedMessage {  // 204
  enum { SIZE = 32 };
  char name[32] = {};
  template <class F>
  void Fields(F& f) {
    f(name);
  }
};
// 207: the host's civilisation and realm lists; 4 + 54 x (c + r) bytes, up to 100 of each. The
// message is as long as the lists need, longer than most (the session carries it guaranteed).
struct cGameDataListsMessage {
  enum { MAX_CIVS = 100, MAX_REALMS = 100, MAX_ENTRIES = MAX_CIVS + MAX_REALMS };
  enum { ENTRY_SIZE = 54, TEXT_SIZE = 50, MIN_SIZE = 4, MAX_SIZE = MIN_SIZE + ENTRY_SIZE * MAX_ENTRIES };
  struct Entry {
    int16_t index = -1;
    char text[TEXT_SIZE] = {};
    int16_t extra = 0;  // a civilisation's realm index; unused for a realm
  };
  int16_t civCount = 0;
  int16_t realmCount = 0;
  Entry entries[MAX_ENTRIES];  // the civilisations, then the realms
  uint16_t Size() const;
};
uint16_t EncodeNet(const cGameDataListsMessage& record, uint8_t* out);
bool DecodeNet(cGameDataListsMessage* record, const uint8_t* in, uint16_t size);

// ---- Scenario transfer and start barrier ----

struct cMapAnnounceMessage {  // 220
  enum { SIZE = 5 };
  uint32_t playerId = 0;
  uint8_t needsScenario = 0;
  template <class F>
  void Fields(F& f) {
    NetFields(f, playerId, needsScenario);
  }
};
// 221, and 226 (cStartReadyMessage).
struct cMapReceivedMessage {
  enum { SIZE = 4 };
  uint32_t playerId = 0;
  template <class F>
  void Fields(F& f) {
    f(playerId);
  }
};
typedef cMapReceivedMessage cStartReadyMessage;
// 222: one piece of the zipped scenario. Its header is checked before its bytes are read: a
// count of 1 to 32,767, an index inside it, a length of at most 2,000 that is 2,000 for every
// chunk but the last.
struct cMapChunk {
  enum { SIZE = 2006, DATA_SIZE = 2000, MAX_CHUNKS = 32767 };
  int16_t count = 0;
  int16_t index = 0;
  int16_t length = 0;
  uint8_t data[DATA_SIZE] = {};
  template <class F>
  void Fields(F& f) {
    NetFields(f, count, index, length, data);
  }
};
bool DecodeNet(cMapChunk* record, const uint8_t* in, uint16_t size);
// Reads only the header; false for a header that breaks the rules above.
bool DecodeMapChunkHeader(cMapChunk* record, const uint8_t* in, uint16_t size);
struct cMapAckMessage {  // 223
  enum { SIZE = 6 };
  uint32_t playerId = 0;
  int16_t index = -1;  // the last chunk received in order
  template <class F>
  void Fields(F& f) {
    NetFields(f, playerId, index);
  }
};
// 224: the shared seed, with the size and CRC-32 of the zipped scenario, so that a machine
// that received it can tell a damaged copy before it unpacks anything.
struct cMapSeedMessage {
  enum { SIZE = 12 };
  int32_t seed = 0;
  uint32_t zipSize = 0;
  uint32_t zipCrc = 0;
  template <class F>
  void Fields(F& f) {
    NetFields(f, seed, zipSize, zipCrc);
  }
};

// ---- Armies, orders and units ----

// 300: 22 + 2 x n bytes, n from 0 to 500.
struct cPathMessage {
  enum { MAX_ENTRIES = 500, MIN_SIZE = 22, MAX_SIZE = 22 + 2 * 500 };
  int32_t army = -1;
  int16_t count = 0;
  NetCell at;
  NetCell first;
  NetCell goal;
  // The host's game time of the path (-1 in a client's request): with the host's steps and stops
  // it reaches every machine in the order the army took them, on the host's clock.
  int32_t time = -1;
  uint16_t entries[MAX_ENTRIES] = {};  // direction in the low byte, run length in the high byte
  uint16_t Size() const;
};
uint16_t EncodeNet(const cPathMessage& record, uint8_t* out);
bool DecodeNet(cPathMessage* record, const uint8_t* in, uint16_t size);

struct cPathTickMessage {  // 302
  enum { SIZE = 16 };
  int32_t army = -1;
  NetCell from;
  NetCell to;
  // The host's game time of the step: a machine behind it takes the step when its clock gets
  // there, so that what the army did before the step (a swing, a strike) plays out first.
  int32_t time = -1;
  template <class F>
  void Fields(F& f) {
    NetFields(f, army, from, to, time);
  }
};
struct cStopMessage {  // 303
  enum { SIZE = 12 };
  int32_t army = -1;
  NetCell cell;
  // The host's game time of the stop, taken as the step's.
  int32_t time = -1;
  template <class F>
  void Fields(F& f) {
    NetFields(f, army, cell, time);
  }
};
struct cGarrisonMessage {  // 304
  enum { SIZE = 12 };
  int32_t army = -1;
  int32_t building = -1;
  // The host's game time of the army's going in; -1 in a player's request for his own army.
  int32_t time = -1;
  template <class F>
  void Fields(F& f) {
    NetFields(f, army, building, time);
  }
};
struct cUngarrisonMessage {  // 305
  enum { SIZE = 12 };
  int32_t army = -1;
  // The host's word: the cell the army stands on once out ((-1,-1): none was free, it stays off
  // the map) and the game time of it. A player's request for his own army: (-1,-1) and -1.
  NetCell cell;
  int32_t time = -1;
  template <class F>
  void Fields(F& f) {
    NetFields(f, army, cell, time);
  }
};
struct cConcealMessage {  // 306
  enum { SIZE = 9 };
  int32_t army = -1;
  uint8_t concealed = 0;
  NetCell cell;
  template <class F>
  void Fields(F& f) {
    NetFields(f, army, concealed, cell);
  }
};
struct cCreateArmyMessage {  // 310
  enum { SIZE = 12 };
  int32_t army = -1;
  int16_t type = -1;
  int16_t side = -1;
  NetCell cell;
  template <class F>
  void Fields(F& f) {
    NetFields(f, army, type, side, cell);
  }
};
struct cSummonUnitMessage {  // 322
  enum { SIZE = 14 };
  int32_t army = -1;
  int16_t type = -1;
  int16_t side = -1;
  NetCell cell;
  int16_t cost = 0;
  template <class F>
  void Fields(F& f) {
    NetFields(f, army, type, side, cell, cost);
  }
};
struct cSetLifeMessage {  // 323
  enum { SIZE = 8 };
  int32_t army = -1;
  int16_t kind = 0;
  int16_t value = 0;
  template <class F>
  void Fields(F& f) {
    NetFields(f, army, kind, value);
  }
};
struct cDismissUnitMessage {  // 324, 325
  enum { SIZE = 6 };
  int32_t unit = -1;
  int16_t side = -1;
  template <class F>
  void Fields(F& f) {
    NetFields(f, unit, side);
  }
};
struct cArmyDieMessage {  // 326, 327
  enum { SIZE = 16 };
  int32_t army = -1;
  int16_t side = -1;
  int32_t attacker = -1;
  int16_t attackerSide = -1;
  // The host's game time of the death (-1 in a request): every machine then fades and removes
  // the body on the same clock, whenever the message reached it.
  int32_t time = -1;
  template <class F>
  void Fields(F& f) {
    NetFields(f, army, side, attacker, attackerSide, time);
  }
};
struct cPromoteMessage {  // 340, 341
  enum { SIZE = 5 };
  int32_t unit = -1;
  uint8_t free = 0;
  template <class F>
  void Fields(F& f) {
    NetFields(f, unit, free);
  }
};

// ---- Buildings and chests ----

struct cCreateBuildingMessage {  // 311
  enum { SIZE = 30 };
  int32_t kind = 0;
  int32_t building = -1;
  int32_t parent = -1;
  int16_t type = -1;
  int16_t side = -1;
  NetCell cell;
  float heading = 0;
  int16_t value = 0;
  // The game time the building's making machine counts its construction from: every machine
  // builds it from then, whenever the word arrives (-1: made as the level loads, before the clock
  // ran). After the older fields, which keep their places.
  int32_t time = -1;
  template <class F>
  void Fields(F& f) {
    NetFields(f, kind, building, parent, type, side, cell, heading, value, time);
  }
};
// 312: a building the player asks the host to place: what, where, for whom and near which
// building. The host checks it against its own game before anything is built.
struct cPlaceBuildingMessage {
  enum { SIZE = 20 };
  NetCell cell;
  int16_t type = -1;    // the building type's id
  int32_t kind = 0;     // the building kind the type must have
  int32_t parent = -1;  // the producing building, the sender's own
  float heading = 0;
  int16_t side = -1;
  template <class F>
  void Fields(F& f) {
    NetFields(f, cell, type, kind, parent, heading, side);
  }
};
struct cAddTechMessage {  // 315
  enum { SIZE = 4 };
  int16_t side = -1;
  int16_t tech = -1;
  template <class F>
  void Fields(F& f) {
    NetFields(f, side, tech);
  }
};
struct cRepairMessage {  // 316
  enum { SIZE = 17 };
  int32_t building = -1;
  float amount = 0;
  uint8_t repairing = 0;
  // The host's game time of the step, start or stop (-1 in a player's request), and the life the
  // step left the building with (-1 where it changed none): a client whose clock is behind takes
  // it when its clock gets there, one past it takes the host's life and grows it again since.
  int32_t time = -1;
  float life = -1.0f;
  template <class F>
  void Fields(F& f) {
    NetFields(f, building, amount, repairing, time, life);
  }
};
struct cDestroyBuildingMessage {  // 317
  enum { SIZE = 25 };
  uint8_t request = 0;
  int32_t kind = 0;
  int32_t building = -1;
  int32_t parent = -1;
  int16_t type = -1;
  int16_t side = -1;
  NetCell cell;
  // The host's game time of the fall (-1 in a request): every machine then brings the ruin down
  // and removes it on the same clock, whenever the word reached it.
  int32_t time = -1;
  template <class F>
  void Fields(F& f) {
    NetFields(f, request, kind, building, parent, type, side, cell, time);
  }
};
struct cCreateChestMessage {  // 318
  enum { SIZE = 16 };
  int32_t contents = 0;
  int32_t chest = -1;
  int16_t type = -1;
  int16_t side = -1;
  NetCell cell;
  template <class F>
  void Fields(F& f) {
    NetFields(f, contents, chest, type, side, cell);
  }
};
struct cOpenChestMessage {  // 319
  enum { SIZE = 15 };
  uint8_t request = 0;
  int32_t chest = -1;
  uint8_t reserved[2] = {};
  int32_t army = -1;
  NetCell cell;
  template <class F>
  void Fields(F& f) {
    NetFields(f, request, chest, reserved, army, cell);
  }
};
struct cChestResourceMessage {  // 320
  enum { SIZE = 10 };
  int16_t side = -1;
  int32_t resource = 0;  // -1 for a trap
  int32_t amount = 0;
  template <class F>
  void Fields(F& f) {
    NetFields(f, side, resource, amount);
  }
};
struct cChestSkillMessage {  // 321
  enum { SIZE = 10 };
  int16_t side = -1;
  int32_t kind = 0;
  int32_t value = 0;
  template <class F>
  void Fields(F& f) {
    NetFields(f, side, kind, value);
  }
};

// ---- Combat ----

struct cAttackMessage {  // 330
  enum { SIZE = 15 };
  int32_t attacker = -1;
  int32_t victim = -1;
  uint8_t attack = 0;
  uint8_t chest = 0;
  uint8_t diplomatic = 0;
  // The game time at which the attacker's machine began the attack: every machine dates the
  // swing's strike from it, whenever the message reached it.
  int32_t time = -1;
  template <class F>
  void Fields(F& f) {
    NetFields(f, attacker, victim, attack, chest, diplomatic, time);
  }
};
struct cDamageMessage {  // 331
  enum { SIZE = 22 };
  int32_t victim = -1;
  int32_t attacker = -1;
  int32_t damage = 0;
  uint8_t chest = 0;
  // The host's game time of the hit: every machine dates the hit from it (the building's tally,
  // the time of combat, the regrowth after it), whenever the message reached it.
  int32_t time = -1;
  // 1 when the victim had taken its regrowth of the host's update pass at that time before the
  // hit: its regrowth after the hit starts with the next pass, not with that one.
  uint8_t regrown = 0;
  // The victim's life on the host just before the hit, -1 where the hit falls on a pool of the
  // striking side's own (the boss's). A machine whose passes grew the victim while the hit
  // travelled (regrowth, building work) starts from it and grows those passes again after the
  // hit: the sums part from the host's in their last bits when taken in another order.
  float life = -1.0f;
  template <class F>
  void Fields(F& f) {
    NetFields(f, victim, attacker, damage, chest, time, regrown, life);
  }
};
struct cCaptureMessage {  // 332
  enum { SIZE = 17 };
  int32_t building = -1;
  int32_t capturer = 0;
  int32_t side = -1;
  // The host's game time of the capture, and 1 when the building had taken its regrowth of the
  // host's update pass at that time before it: a machine behind waits for the time, one ahead
  // changes the side then and grows the life the host's passes grew since.
  int32_t time = -1;
  uint8_t regrown = 0;
  template <class F>
  void Fields(F& f) {
    NetFields(f, building, capturer, side, time, regrown);
  }
};
struct cEnlistCampRequestMessage {  // 333
  enum { SIZE = 8 };
  int32_t village = -1;
  int32_t side = -1;
  template <class F>
  void Fields(F& f) {
    NetFields(f, village, side);
  }
};
struct cEnlistCampMessage {  // 334
  enum { SIZE = 10 };
  int32_t village = -1;
  int32_t side = -1;
  int16_t mode = 0;
  template <class F>
  void Fields(F& f) {
    NetFields(f, village, side, mode);
  }
};
struct cKnockdownMessage {  // 335
  enum { SIZE = 24 };
  int32_t victim = -1;
  int32_t attacker = -1;
  int32_t level = 0;
  float velocity[3] = {};
  template <class F>
  void Fields(F& f) {
    f(victim);
    f(attacker);
    f(level);
    for (float& v : velocity) f(v);
  }
};
struct cBossAttackedMessage {  // 336
  enum { SIZE = 8 };
  int32_t side = 8;
  int32_t boss = -1;
  template <class F>
  void Fields(F& f) {
    NetFields(f, side, boss);
  }
};
struct cBossHealthMessage {  // 337
  enum { SIZE = 12 };
  int32_t side = -1;
  int32_t boss = -1;
  int32_t percent = 0;
  template <class F>
  void Fields(F& f) {
    NetFields(f, side, boss, percent);
  }
};
struct cBossKilledMessage {  // 338
  enum { SIZE = 12 };
  int32_t side = -1;
  int32_t boss = -1;
  int32_t killer = -1;
  template <class F>
  void Fields(F& f) {
    NetFields(f, side, boss, killer);
  }
};

// ---- Demonstones, diplomacy and chat ----

struct cTakeDemonStoneMessage {  // 342
  enum { SIZE = 10 };
  int32_t side = -1;
  int32_t kind = 0;
  int16_t essence = 0;
  template <class F>
  void Fields(F& f) {
    NetFields(f, side, kind, essence);
  }
};
struct cActivateDemonStoneMessage {  // 343
  enum { SIZE = 8 };
  int32_t side = -1;
  int32_t kind = 0;
  template <class F>
  void Fields(F& f) {
    NetFields(f, side, kind);
  }
};
struct cUseDemonStoneMessage {  // 344
  enum { SIZE = 16 };
  int32_t side = -1;
  int32_t stone = -1;
  int32_t place = 0;
  int32_t target = -1;
  template <class F>
  void Fields(F& f) {
    NetFields(f, side, stone, place, target);
  }
};
struct cDiplomaticSettingsMessage {  // 360
  enum { SIZE = 32 };
  int32_t side = -1;
  int16_t gold[8] = {};
  int16_t trade[6] = {};
  template <class F>
  void Fields(F& f) {
    NetFields(f, side, gold, trade);
  }
};
struct cSearchAgentsMessage {  // 361
  enum { SIZE = 8 };
  int32_t side = -1;
  int32_t site = -1;
  template <class F>
  void Fields(F& f) {
    NetFields(f, side, site);
  }
};
struct cSearchResultMessage {  // 362
  enum { SIZE = 20 };
  int32_t side = -1;
  int32_t site = -1;
  int32_t foundSide = -1;
  int32_t agentKind = 0;
  int32_t count = 0;
  template <class F>
  void Fields(F& f) {
    NetFields(f, side, site, foundSide, agentKind, count);
  }
};
struct cDiplomaticOutcomeMessage {  // 363
  enum { SIZE = 45 };
  char action[32] = {};
  int32_t amount = 0;
  int32_t site = -1;
  int32_t side = -1;
  uint8_t accepted = 0;
  template <class F>
  void Fields(F& f) {
    NetFields(f, action, amount, site, side, accepted);
  }
};
struct cChatMessage {  // 364
  enum { SIZE = 132 };
  char text[128] = {};
  int32_t colour = -1;
  template <class F>
  void Fields(F& f) {
    NetFields(f, text, colour);
  }
};
struct cDiplomacyNoticeMessage {  // 365
  enum { SIZE = 245 };
  int32_t first = -1;
  int32_t second = -1;
  int32_t side = -1;
  int32_t target = -1;
  int32_t value = 0;
  char heading[64] = {};
  char body[64] = {};
  uint8_t toOthers = 0;
  char text1[32] = {};
  char text2[32] = {};
  char text3[32] = {};
  template <class F>
  void Fields(F& f) {
    NetFields(f, first, second, side, target, value, heading, body, toOthers, text1, text2, text3);
  }
};
struct cAllianceRequestMessage {  // 366
  enum { SIZE = 50 };
  char action[32] = {};
  int32_t amount = 0;
  int32_t site = -1;
  int32_t side = -1;
  int32_t target = -1;
  uint8_t request = 0;
  uint8_t accepted = 0;
  template <class F>
  void Fields(F& f) {
    NetFields(f, action, amount, site, side, target, request, accepted);
  }
};
struct cAllianceBrokenMessage {  // 367
  enum { SIZE = 8 };
  int32_t side = -1;
  int32_t other = -1;
  template <class F>
  void Fields(F& f) {
    NetFields(f, side, other);
  }
};
struct cSiteAgentsMessage {  // 368
  enum { SIZE = 12 };
  int32_t side = -1;
  int32_t site = -1;
  int16_t kind = 0;
  int16_t count = 0;
  template <class F>
  void Fields(F& f) {
    NetFields(f, side, site, kind, count);
  }
};
struct cAddTraderMessage {  // 369
  enum { SIZE = 24 };
  int32_t building = -1;
  int32_t side = -1;
  int32_t trader = -1;
  int32_t count = 0;
  int32_t resource = 0;
  float amount = 0;
  template <class F>
  void Fields(F& f) {
    NetFields(f, building, side, trader, count, resource, amount);
  }
};
struct cDrainStoneMessage {  // 400
  enum { SIZE = 8 };
  int32_t stone = -1;
  int32_t army = -1;
  template <class F>
  void Fields(F& f) {
    NetFields(f, stone, army);
  }
};
struct cDemonStoneDieMessage {  // 401
  enum { SIZE = 12 };
  int32_t stone = -1;
  int32_t killer = -1;
  // The host's game time of the stone's going: a client whose clock is behind lets it go when its
  // clock gets there, so that its ruin falls on the host's clock.
  int32_t time = -1;
  template <class F>
  void Fields(F& f) {
    NetFields(f, stone, killer, time);
  }
};

// ---- Spells, upgrades, the end of a game, time and points ----

struct cCastSpellMessage {  // 350
  enum { SIZE = 20 };
  int32_t caster = -1;
  int32_t spell = -1;
  int32_t x = -1;
  int32_t y = -1;
  // The caster's machine's game time of the cast: every machine dates the spell's cool-down from
  // it, not from the frame in which the cast reached it.
  int32_t time = -1;
  template <class F>
  void Fields(F& f) {
    NetFields(f, caster, spell, x, y, time);
  }
};
struct cVictoryMessage {  // 370
  enum { SIZE = 68 };
  int32_t side = -1;
  char winKey[32] = {};
  char loseKey[32] = {};
  template <class F>
  void Fields(F& f) {
    NetFields(f, side, winKey, loseKey);
  }
};
struct cDefeatMessage {  // 371
  enum { SIZE = 36 };
  int32_t side = -1;
  char loseKey[32] = {};
  template <class F>
  void Fields(F& f) {
    NetFields(f, side, loseKey);
  }
};
struct cTimeExtendedMessage {  // 372
  enum { SIZE = 4 };
  int32_t remaining = 0;
  template <class F>
  void Fields(F& f) {
    f(remaining);
  }
};
// 380: the upgraded building's id is 32-bit as every InstanceId is, so its record is 14 bytes.
struct cUpgradeMessage {  // 380
  enum { SIZE = 14 };
  int32_t building = -1;
  int32_t rule = 0;
  int16_t option = 0;
  int32_t upgraded = -1;
  template <class F>
  void Fields(F& f) {
    NetFields(f, building, rule, option, upgraded);
  }
};
struct cSidePointsMessage {  // 450
  enum { SIZE = 33 };
  int32_t points[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  uint8_t any = 0;
  template <class F>
  void Fields(F& f) {
    NetFields(f, points, any);
  }
};
// 500: one side's end-of-game statistics.
struct cEndStatsMessage {
  enum { SIZE = 64 };
  int32_t side = -1;
  int32_t values[15] = {};  // spells, clicks, play time, then the twelve resource counters
  template <class F>
  void Fields(F& f) {
    NetFields(f, side, values);
  }
};
