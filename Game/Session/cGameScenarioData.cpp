/*
 * Extends the scenario record with what a game in progress needs: the local side, the starting
 * side count, relations between sides and their incomes. Loading and saving reuse the header and
 * side list steps of cScenarioData and put two 16-bit numbers after them. The slots are filled
 * through NewSide, which makes cGameSide objects, and the casts from cSide in this class rely on
 * that.
 */
#include "Game/Session/cGameScenarioData.h"

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cFile.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"

cGameScenarioData* cGameScenarioData::GetInstance() { return Singleton<cGameScenarioData>::Get(); }

bool cGameScenarioData::HasInstance() { return Singleton<cGameScenarioData>::Has(); }

void cGameScenarioData::DestroyInstance() { Singleton<cGameScenarioData>::Destroy(); }

// Everything is read into a pending record and locals first. A stream that fails, even at the last
// number, returns its status with the current record unchanged, and the pending sides are freed on
// return.
int16_t cGameScenarioData::Load(cFile* stream, int32_t version) {
  if (!stream) {
    SetDefaults();
    return kStoredOk;
  }
  FieldReader in(*stream);
  PendingLoad pending;
  pending.header = GetHeader();
  ReadHeader(in, version, &pending.header);
  if (in.Ok()) ReadSideList(in, version, pending.sides);
  const int16_t localSide = in.I16();
  const int16_t startSideCount = in.I16();
  if (!in.Ok()) return in.Status();
  Commit(pending);
  m_localSide = localSide;
  m_startSideCount = startSideCount;
  return kStoredOk;
}

int16_t cGameScenarioData::Save(cFile* stream, int32_t version) {
  if (!stream) return kStoredWriteFailed;
  FieldWriter out(*stream);
  WriteHeader(out);
  WriteSideList(out, version);
  out.I16(m_localSide);
  out.I16(m_startSideCount);
  return out.Status();
}

cSide* cGameScenarioData::NewSide(int16_t index) { return new cGameSide(index, m_resourceSetup); }

// Only the local side is reset in addition to the base defaults; m_startSideCount keeps its value.
void cGameScenarioData::SetDefaults() {
  cScenarioData::SetDefaults();
  m_localSide = 0;
}

int16_t cGameScenarioData::LoadSides(cFile& stream, int32_t version) { return LoadSideSection(stream, version); }

int16_t cGameScenarioData::SaveSides(cFile& stream, int32_t version) { return SaveSideSection(stream, version); }

cGameSide* cGameScenarioData::GetGameSide(int16_t index) const { return static_cast<cGameSide*>(GetSide(index)); }

// A shared team is enough. Otherwise the alliance must be mutual: if side 2 counts 5 as an ally
// but 5 does not count 2, the answer is false.
bool cGameScenarioData::AreAllied(int16_t a, int16_t b) const {
  if (a == b) return true;
  const cGameSide* sa = GetGameSide(a);
  const cGameSide* sb = GetGameSide(b);
  if (!sa || !sb) return false;
  if (sa->m_team == sb->m_team) return true;
  return sa->IsAlliedWith(b) && sb->IsAlliedWith(a);
}

// The answer can depend on the order of the arguments, since only the table of side a is
// consulted.
bool cGameScenarioData::AreSpecialsHostile(int16_t a, int16_t b) const {
  if (a == b) return false;
  // An index out of range gives false, while an empty slot within range gives true below. The
  // check also keeps b inside the slots before it indexes the table.
  if (a < 0 || b < 0 || a >= kSideSlots || b >= kSideSlots) return false;
  const cGameSide* sa = GetGameSide(a);
  const cGameSide* sb = GetGameSide(b);
  if (!sa || !sb) return true;
  if (sa->m_race != sb->m_race) return true;
  return sa->m_specialsHostile[b] > 0;
}

void cGameScenarioData::ResetIncomes() {
  if (!cActiveObjectInstanceManager::GetInstance()->IsEconomyPeriod()) return;
  for (cSide* side : m_sides)
    if (side) static_cast<cGameSide*>(side)->ResetIncomes();
}

void cGameScenarioData::ApplyIncomes(int32_t elapsedMs) {
  // Zero or negative time adds nothing, and neither does time outside the economy period. For
  // valid time, 30000 ms becomes 0.5 minutes.
  if (elapsedMs < 1 || !cActiveObjectInstanceManager::GetInstance()->IsEconomyPeriod()) return;
  // The income rates are per minute.
  const double minutes = elapsedMs / 60000.0;
  for (int i = 0; i < kSideSlots; ++i)
    if (m_sides[i]) static_cast<cGameSide*>(m_sides[i])->ApplyIncomes(minutes, i);
}
