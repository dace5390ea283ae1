/*
 * Keeps the scenario record: a header of rules and map size, and a fixed array of side slots that
 * the record owns. Loading is done in two stages. ReadHeader and ReadSideList fill a PendingLoad,
 * and Commit moves it into the record only after the whole read has succeeded, so a bad file
 * leaves the record as it was. Saving writes the header and then the occupied slots. Derived
 * classes choose the type of side through NewSide and can reuse the same steps for their own
 * layout.
 */
#include "Game/Session/cScenarioData.h"

#include "Framework/Base/cFile.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Session/cSide.h"
#include "Game/Rules/cVictoryConditions.h"

cScenarioData::cScenarioData() { SetHeader(Header()); }

cScenarioData::~cScenarioData() { DestroySides(); }

// Frees the sides of a load that was given up. After a commit the slots are null and there is
// nothing left to delete.
cScenarioData::PendingLoad::~PendingLoad() {
  for (cSide*& side : sides) {
    delete side;
    side = nullptr;
  }
}

// Load starts from this copy, so header fields that an older file lacks keep their current values.
// A new header field must be added here and in SetHeader, or it is lost on the way.
cScenarioData::Header cScenarioData::GetHeader() const {
  Header h;
  h.sideCount = m_sideCount;
  h.mapWidth = m_mapWidth;
  h.mapHeight = m_mapHeight;
  h.reserved1 = m_reserved1;
  h.age = m_age;
  h.hiddenMap = m_hiddenMap;
  h.fogOfWar = m_fogOfWar;
  h.victoryType = m_victoryType;
  h.alliedVisionShared = m_alliedVisionShared;
  h.kingOfTheHillTime = m_kingOfTheHillTime;
  h.kingOfTheHillTimeLeft = m_kingOfTheHillTimeLeft;
  h.dominationPoints = m_dominationPoints;
  h.neutralStrength = m_neutralStrength;
  h.aiResigns = m_aiResigns;
  h.reserved2 = m_reserved2;
  h.reserved3 = m_reserved3;
  h.resourceSetup = m_resourceSetup;
  return h;
}

void cScenarioData::SetHeader(const Header& h) {
  m_sideCount = h.sideCount;
  m_mapWidth = h.mapWidth;
  m_mapHeight = h.mapHeight;
  m_reserved1 = h.reserved1;
  m_age = h.age;
  m_hiddenMap = h.hiddenMap;
  m_fogOfWar = h.fogOfWar;
  m_victoryType = h.victoryType;
  m_alliedVisionShared = h.alliedVisionShared;
  m_kingOfTheHillTime = h.kingOfTheHillTime;
  m_kingOfTheHillTimeLeft = h.kingOfTheHillTimeLeft;
  m_dominationPoints = h.dominationPoints;
  m_neutralStrength = h.neutralStrength;
  m_aiResigns = h.aiResigns;
  m_reserved2 = h.reserved2;
  m_reserved3 = h.reserved3;
  m_resourceSetup = h.resourceSetup;
}

// Without a stream the record gets its defaults and this counts as success, whereas Save without a
// stream fails.
int16_t cScenarioData::Load(cFile* stream, int32_t version) {
  if (!stream) {
    SetDefaults();
    return kStoredOk;
  }
  FieldReader in(*stream);
  PendingLoad pending;
  pending.header = GetHeader();
  ReadHeader(in, version, &pending.header);
  if (in.Ok()) ReadSideList(in, version, pending.sides);
  if (!in.Ok()) return in.Status();
  Commit(pending);
  return kStoredOk;
}

int16_t cScenarioData::Save(cFile* stream, int32_t version) {
  if (!stream) return kStoredWriteFailed;
  FieldWriter out(*stream);
  WriteHeader(out);
  WriteSideList(out, version);
  return out.Status();
}

// The order is the file layout and must match WriteHeader. Version 40, for example, has a resource
// setup byte but not the three limits, which stay as passed in, and its allied vision is set to 1.
void cScenarioData::ReadHeader(FieldReader& in, int32_t version, Header* h) {
  h->sideCount = in.U8();
  h->mapWidth = in.I16();
  h->mapHeight = in.I16();
  h->reserved1 = in.U8();
  h->age = in.I16();
  h->hiddenMap = in.U8();
  h->fogOfWar = in.U8();
  h->victoryType = in.U8();
  h->neutralStrength = in.U8();
  h->aiResigns = in.U8();
  h->reserved2 = in.U8();
  h->reserved3 = in.U8();
  h->resourceSetup = version >= 34 ? in.U8() : 1;
  // Older files keep the limits the record has.
  if (version >= 46) {
    h->kingOfTheHillTime = in.U32();
    h->kingOfTheHillTimeLeft = in.U32();
    h->dominationPoints = in.U32();
  }
  h->alliedVisionShared = version >= 78 ? in.U8() : 1;
}

// Saving also updates the record: the side count is recounted and the size is taken from an
// initialised map. There is no version argument, so the full layout is written, the one ReadHeader
// expects from version 78 on.
void cScenarioData::WriteHeader(FieldWriter& out) {
  m_sideCount = static_cast<uint8_t>(CountSides());
  // Without a map the record keeps the size it has.
  const cMapSystem* map = cMapSystem::GetInstance();
  if (map->m_initialised) {
    m_mapWidth = map->m_width;
    m_mapHeight = map->m_height;
  }
  out.U8(m_sideCount);
  out.I16(m_mapWidth);
  out.I16(m_mapHeight);
  out.U8(m_reserved1);
  out.I16(m_age);
  out.U8(m_hiddenMap);
  out.U8(m_fogOfWar);
  out.U8(m_victoryType);
  out.U8(m_neutralStrength);
  out.U8(m_aiResigns);
  out.U8(m_reserved2);
  out.U8(m_reserved3);
  out.U8(m_resourceSetup);
  out.U32(m_kingOfTheHillTime);
  out.U32(m_kingOfTheHillTimeLeft);
  out.U32(m_dominationPoints);
  out.U8(m_alliedVisionShared);
}

// The list ends at index -1 and does not depend on the header's side count. Sides in slots 0 and 3
// are stored as 0, fields, 3, fields, -1.
void cScenarioData::ReadSideList(FieldReader& in, int32_t version, cSide* sides[kSideSlots]) {
  for (;;) {
    const int32_t index = in.I32();
    if (!in.Ok() || index == -1) return;
    // The writer never stores an index outside the slots, nor one slot twice.
    if (index < 0 || index >= kSideSlots || sides[index]) return in.Refuse();
    // The side goes into its slot before its fields are read, so that the owner of the array can
    // free it if the read fails midway.
    sides[index] = NewSide(static_cast<int16_t>(index));
    if (!sides[index]) return in.Refuse();
    sides[index]->ReadFields(in, version);
    if (!in.Ok()) return;
  }
}

void cScenarioData::WriteSideList(FieldWriter& out, int32_t version) const {
  for (int16_t i = 0; i < kSideSlots; ++i) {
    if (!m_sides[i]) continue;
    out.I32(i);
    m_sides[i]->WriteFields(out, version);
  }
  out.I32(-1);
}

// The header goes first because the victory type passed on below is the one just loaded. Call this
// only after a complete read: the old sides are deleted.
void cScenarioData::Commit(PendingLoad& pending) {
  SetHeader(pending.header);
  ReplaceSides(pending.sides);
  cVictoryConditions::SetVictoryType(m_victoryType);
}

// Takes over the given sides and empties the source array, so that the PendingLoad destructor does
// not delete them a second time.
void cScenarioData::ReplaceSides(cSide* sides[kSideSlots]) {
  DestroySides();
  for (int i = 0; i < kSideSlots; ++i) {
    m_sides[i] = sides[i];
    sides[i] = nullptr;
  }
}

void cScenarioData::DestroySides() {
  for (cSide*& side : m_sides) {
    delete side;
    side = nullptr;
  }
}

// An occupied slot is refused instead of replaced; otherwise the pointer to the old side would be
// lost.
bool cScenarioData::CreateSide(int16_t index) {
  if (index < 0 || index >= kSideSlots || m_sides[index]) return false;
  m_sides[index] = NewSide(index);
  m_sides[index]->Init();
  return true;
}

void cScenarioData::DeleteSide(int16_t index) {
  if (index < 0 || index >= kSideSlots) return;
  // Deleting an empty slot has no effect, so the caller need not check it first.
  delete m_sides[index];
  m_sides[index] = nullptr;
}

// The size is worked out before SetHeader and put back after it, since the default header would
// overwrite the size of a loaded map. Existing sides are kept as they are; only empty slots get a
// new one.
void cScenarioData::SetDefaults() {
  const Header defaults;
  const cMapSystem* map = cMapSystem::GetInstance();
  const int16_t width = map->m_initialised ? map->m_width : defaults.mapWidth;
  const int16_t height = map->m_initialised ? map->m_height : defaults.mapHeight;
  SetHeader(defaults);
  m_mapWidth = width;
  m_mapHeight = height;
  for (int16_t i = 0; i < kSideSlots; ++i)
    if (!m_sides[i]) CreateSide(i);
}

// This class has no separate side section, so both calls succeed without touching the stream.
// cGameScenarioData forwards them to the section methods below.
int16_t cScenarioData::LoadSides(cFile&, int32_t) { return kStoredOk; }

int16_t cScenarioData::SaveSides(cFile&, int32_t) { return kStoredOk; }

// Replaces the sides alone; the header, with its side count, stays as it is. On failure the old
// sides remain.
int16_t cScenarioData::LoadSideSection(cFile& stream, int32_t version) {
  FieldReader in(stream);
  PendingLoad pending;
  ReadSideList(in, version, pending.sides);
  if (!in.Ok()) return in.Status();
  ReplaceSides(pending.sides);
  return kStoredOk;
}

int16_t cScenarioData::SaveSideSection(cFile& stream, int32_t version) const {
  FieldWriter out(stream);
  WriteSideList(out, version);
  return out.Status();
}

// Null stands for both an index out of range and an empty slot. The record keeps ownership, so the
// pointer is valid only until the side is deleted or replaced.
cSide* cScenarioData::GetSide(int16_t index) const {
  return index >= 0 && index < kSideSlots ? m_sides[index] : nullptr;
}

int16_t cScenarioData::CountSides() const {
  int16_t count = 0;
  for (const cSide* side : m_sides)
    if (side) ++count;
  return count;
}
