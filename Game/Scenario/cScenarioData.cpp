/*
 * Keeps a scenario's header values, owns the side objects in its eight slots, and moves both to
 * and from a stream. Loading fills a temporary form that owns the sides it reads, and the record
 * changes only after the whole form has been read without error. Saving lends the record's own
 * sides to such a form. Ownership moves by copying the pointers and nulling the source, so a side
 * has one owner to delete it.
 */
#include "Game/Scenario/cScenarioData.h"

#include "Framework/Base/cFile.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Scenario/cSide.h"

cScenarioData::cScenarioData() { SetHeader(Header()); }

cScenarioData::~cScenarioData() { DestroySides(); }

// The header starts as a copy of the record's even for a load. A version 40 file has no time
// limits or domination points, so those three stay as the record had them, while its resource
// setup is read.
cScenarioData::StoredForm::StoredForm(cScenarioData& o, bool lendSides)
    : owner(o), header(o.GetHeader()), lent(lendSides) {
  if (lent)
    for (int i = 0; i < kSideSlots; ++i) sides[i] = o.m_sides[i];
}

cScenarioData::StoredForm::~StoredForm() {
  // Lent sides still belong to the record; freeing them here would leave dangling pointers in its
  // slots.
  if (lent) return;
  for (cSide*& side : sides) {
    delete side;
    side = nullptr;
  }
}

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

int16_t cScenarioData::Load(cFile* stream, const StoredContext& at) {
  if (!stream) {
    SetDefaults();
    return kStoredOk;
  }
  StoredForm form(*this, false);
  FieldReader in(*stream);
  form.Fields(in, at);
  if (!in.Ok()) return in.Status();
  Commit(form);
  return kStoredOk;
}

int16_t cScenarioData::Save(cFile* stream, const StoredContext& at) {
  if (!stream) return kStoredWriteFailed;
  // Has to come before the form is built, because the form copies the header as it is constructed.
  PrepareSave();
  StoredForm form(*this, true);
  return WriteRecord(*stream, form, at);
}

void cScenarioData::PrepareSave() {
  m_sideCount = static_cast<uint8_t>(CountSides());
  // Without a map the record keeps the size it has.
  const cMapSystem* map = cMapSystem::GetInstance();
  if (map->m_initialised) {
    m_mapWidth = map->m_width;
    m_mapHeight = map->m_height;
  }
}

void cScenarioData::Commit(StoredForm& form) {
  SetHeader(form.header);
  ReplaceSides(form.sides);
}

void cScenarioData::ReplaceSides(cSide* sides[kSideSlots]) {
  DestroySides();
  for (int i = 0; i < kSideSlots; ++i) {
    m_sides[i] = sides[i];
    // Marks the side as handed over, so the form's destructor finds null and does not delete it
    // again.
    sides[i] = nullptr;
  }
}

void cScenarioData::DestroySides() {
  for (cSide*& side : m_sides) {
    delete side;
    side = nullptr;
  }
}

bool cScenarioData::CreateSide(int16_t index) {
  if (index < 0 || index >= kSideSlots || m_sides[index]) return false;
  m_sides[index] = NewSide(index);
  m_sides[index]->Init();
  return true;
}

void cScenarioData::DeleteSide(int16_t index) {
  if (index < 0 || index >= kSideSlots) return;
  delete m_sides[index];
  m_sides[index] = nullptr;
}

void cScenarioData::SetDefaults() {
  const Header defaults;
  const cMapSystem* map = cMapSystem::GetInstance();
  const int16_t width = map->m_initialised ? map->m_width : defaults.mapWidth;
  const int16_t height = map->m_initialised ? map->m_height : defaults.mapHeight;
  SetHeader(defaults);
  m_mapWidth = width;
  m_mapHeight = height;
  // Only empty slots are filled, so sides that already exist keep their settings.
  for (int16_t i = 0; i < kSideSlots; ++i)
    if (!m_sides[i]) CreateSide(i);
}

int16_t cScenarioData::LoadSides(cFile&, const StoredContext&) { return kStoredOk; }

int16_t cScenarioData::SaveSides(cFile&, const StoredContext&) { return kStoredOk; }

// The form copies the header as well, but only its sides are put back, so the header fields stay
// untouched.
int16_t cScenarioData::LoadSideSection(cFile& stream, const StoredContext& at) {
  StoredForm form(*this, false);
  FieldReader in(stream);
  SideList(in, at, form.sides);
  if (!in.Ok()) return in.Status();
  ReplaceSides(form.sides);
  return kStoredOk;
}

int16_t cScenarioData::SaveSideSection(cFile& stream, const StoredContext& at) {
  StoredForm form(*this, true);
  FieldWriter out(stream);
  SideList(out, at, form.sides);
  return out.Status();
}

cSide* cScenarioData::GetSide(int16_t index) const {
  return index >= 0 && index < kSideSlots ? m_sides[index] : nullptr;
}

int16_t cScenarioData::CountSides() const {
  int16_t count = 0;
  // Slots may have gaps: with only 0 and 5 filled this gives 2, so the count is no upper bound for
  // an index.
  for (const cSide* side : m_sides)
    if (side) ++count;
  return count;
}
