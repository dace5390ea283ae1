/*
 * Writes, measures and reads the records that the generic field-list templates cannot fully
 * handle: two whose length follows from counts inside them, and a scenario chunk whose header has
 * rules of its own. Encoders ask Size() first, so a result of 0 means refused, with the buffer
 * untouched. Each DecodeNet here leaves the record's counts at 0 when it returns false. The lists
 * and the path have no shared field list, so a change to one's write order must be made in its
 * read order too.
 */
#include "Game/Multiplayer/NetMessages.h"

// ---- Game data lists ----

uint16_t cGameDataListsMessage::Size() const {
  int n = civCount + realmCount;
  // With both counts at their limit of 100 the size is 4 + 54 x 200 = 10,804, which still fits the
  // 16-bit result.
  if (civCount < 0 || realmCount < 0 || civCount > MAX_CIVS || realmCount > MAX_REALMS) return 0;
  return static_cast<uint16_t>(MIN_SIZE + ENTRY_SIZE * n);
}

// Nothing is written for counts that do not fit: 0.
uint16_t EncodeNet(const cGameDataListsMessage& record, uint8_t* out) {
  uint16_t size = record.Size();
  if (size == 0) return 0;
  NetWriter w(out);
  w.I16(record.civCount);
  w.I16(record.realmCount);
  for (int i = 0; i < record.civCount + record.realmCount; ++i) {
    const cGameDataListsMessage::Entry& e = record.entries[i];
    w.I16(e.index);
    w.Text(e.text, cGameDataListsMessage::TEXT_SIZE);
    // A realm's last two bytes are not used: they travel as 0.
    w.I16(i < record.civCount ? e.extra : 0);
  }
  return w.Size();
}

bool DecodeNet(cGameDataListsMessage* record, const uint8_t* in, uint16_t size) {
  *record = cGameDataListsMessage();
  NetReader r(in, size);
  int16_t civs = r.I16();
  int16_t realms = r.I16();
  // The counts are checked against the bytes that came before any entry is read.
  if (!r.Ok() || civs < 0 || realms < 0 || civs > cGameDataListsMessage::MAX_CIVS ||
      realms > cGameDataListsMessage::MAX_REALMS || r.Left() != cGameDataListsMessage::ENTRY_SIZE * (civs + realms))
    return false;
  for (int i = 0; i < civs + realms; ++i) {
    cGameDataListsMessage::Entry& e = record->entries[i];
    e.index = r.I16();
    r.Text(e.text, cGameDataListsMessage::TEXT_SIZE);
    int16_t extra = r.I16();
    e.extra = i < civs ? extra : 0;
  }
  if (!r.AtEnd()) {
    *record = cGameDataListsMessage();
    return false;
  }
  // The counts are set last, so a record never claims entries that were not read in full.
  record->civCount = civs;
  record->realmCount = realms;
  return true;
}

// ---- Scenario chunks ----

bool DecodeMapChunkHeader(cMapChunk* record, const uint8_t* in, uint16_t size) {
  // A short last chunk still travels at the full 2,006 bytes; only its length field tells how much
  // of the data counts.
  if (size != cMapChunk::SIZE) return false;
  NetReader r(in, size);
  int16_t count = r.I16();
  int16_t index = r.I16();
  int16_t length = r.I16();
  if (count < 1 || index < 0 || index >= count || length < 0 || length > cMapChunk::DATA_SIZE) return false;
  // With a count of 3, chunks 0 and 1 must hold 2,000 bytes each, while chunk 2 may hold 0 to
  // 2,000.
  if (index < count - 1 && length != cMapChunk::DATA_SIZE) return false;
  record->count = count;
  record->index = index;
  record->length = length;
  return true;
}

bool DecodeNet(cMapChunk* record, const uint8_t* in, uint16_t size) {
  if (!DecodeMapChunkHeader(record, in, size)) {
    // The header reader leaves the record alone on failure, so old values are cleared here; a
    // valid count is at least 1.
    record->count = record->index = record->length = 0;
    return false;
  }
  // The data starts after three 16-bit header fields.
  std::memcpy(record->data, in + 6, cMapChunk::DATA_SIZE);
  return true;
}

// ---- Paths ----

uint16_t cPathMessage::Size() const {
  if (count < 0 || count > MAX_ENTRIES) return 0;
  // Three entries give 22 + 2 x 3 = 28 bytes.
  return static_cast<uint16_t>(MIN_SIZE + 2 * count);
}

uint16_t EncodeNet(const cPathMessage& record, uint8_t* out) {
  if (record.Size() == 0) return 0;
  NetWriter w(out);
  w.I32(record.army);
  w.I16(record.count);
  w.Cell(record.at);
  w.Cell(record.first);
  w.Cell(record.goal);
  w.I32(record.time);
  for (int i = 0; i < record.count; ++i) w.U16(record.entries[i]);
  return w.Size();
}

bool DecodeNet(cPathMessage* record, const uint8_t* in, uint16_t size) {
  NetReader r(in, size);
  // Decoding into a local keeps a refused message from overwriting more of the caller's record
  // than its count.
  cPathMessage out;
  out.army = r.I32();
  out.count = r.I16();
  if (!r.Ok() || out.count < 0 || out.count > cPathMessage::MAX_ENTRIES || size != out.Size()) {
    record->count = 0;
    return false;
  }
  r(out.at);
  r(out.first);
  r(out.goal);
  out.time = r.I32();
  for (int i = 0; i < out.count; ++i) out.entries[i] = r.U16();
  if (!r.AtEnd()) {
    record->count = 0;
    return false;
  }
  *record = out;
  return true;
}
