/*
 * Serves the running game's scenario: guarded lookups of the scenario and its sides, loading and
 * saving, alliance and hostility tests, and the two economy steps. Load and Save run the same
 * GameForm, so both keep one field order. A stream is read into the form first and taken over by
 * Commit only when the whole read succeeded. The income steps act only while the object table
 * reports a period, and leave the arithmetic to each cGameSide.
 */
#include "Game/Scenario/cGameScenarioData.h"

#include <cassert>

#include "Framework/Base/cFile.h"
#include "Game/GameData/cLiveObjects.h"
#include "Game/Scenario/GameMode.h"

cGameScenarioData* cGameScenarioData::InGame() {
  if (!cGameMode::Get().IsGame()) return nullptr;
  assert(HasInstance());
  return GetInstance();
}

cGameSide* cGameScenarioData::SideInGame(int16_t index) {
  const cGameScenarioData* game = InGame();
  return game ? game->GetGameSide(index) : nullptr;
}

namespace {

// The game's record adds the local side and the number of sides at the start after its sides.
struct GameForm : cScenarioData::StoredForm {
  using StoredForm::StoredForm;
  int16_t localSide = 0;
  int16_t startSideCount = 0;

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    StoredForm::Fields(f, at);
    f("localSide", localSide);
    f("startSideCount", startSideCount);
  }
};

// Without an object table no period elapses.
bool EconomyPeriod() {
  const cLiveObjects* objects = cLiveObjects::Get();
  return objects && objects->IsEconomyPeriod();
}

}  // namespace

int16_t cGameScenarioData::Load(cFile* stream, const StoredContext& at) {
  if (!stream) {
    SetDefaults();
    return kStoredOk;
  }
  GameForm form(*this, false);
  FieldReader in(*stream);
  form.Fields(in, at);
  // Up to here only the form has changed, so returning now keeps the current sides and local side.
  if (!in.Ok()) return in.Status();
  Commit(form);
  m_localSide = form.localSide;
  m_startSideCount = form.startSideCount;
  return kStoredOk;
}

int16_t cGameScenarioData::Save(cFile* stream, const StoredContext& at) {
  if (!stream) return kStoredWriteFailed;
  PrepareSave();
  GameForm form(*this, true);
  form.localSide = m_localSide;
  form.startSideCount = m_startSideCount;
  return WriteRecord(*stream, form, at);
}

// GetGameSide and the income loops downcast without a check, which holds as long as the slots are
// filled from here.
cSide* cGameScenarioData::NewSide(int16_t index) { return new cGameSide(index, m_resourceSetup); }

void cGameScenarioData::SetDefaults() {
  cScenarioData::SetDefaults();
  m_localSide = 0;
}

int16_t cGameScenarioData::LoadSides(cFile& stream, const StoredContext& at) { return LoadSideSection(stream, at); }

int16_t cGameScenarioData::SaveSides(cFile& stream, const StoredContext& at) { return SaveSideSection(stream, at); }

cGameSide* cGameScenarioData::GetGameSide(int16_t index) const { return static_cast<cGameSide*>(GetSide(index)); }

bool cGameScenarioData::AreAllied(int16_t a, int16_t b) const {
  // Tested before the lookup, so neutral 8 counts as its own ally although GetGameSide gives null
  // for it.
  if (a == b) return true;
  const cGameSide* sa = GetGameSide(a);
  const cGameSide* sb = GetGameSide(b);
  if (!sa || !sb) return false;
  if (sa->m_team == sb->m_team) return true;
  return sa->IsAlliedWith(b) && sb->IsAlliedWith(a);
}

bool cGameScenarioData::SidesAllied(int32_t a, int32_t b) {
  if (a == b) return true;
  // The range test comes before the narrowing: 65537 cast to int16_t would become side 1.
  if (a < 0 || a >= kSideSlots || b < 0 || b >= kSideSlots) return false;
  return cGameScenarioData::GetInstance()->AreAllied(static_cast<int16_t>(a), static_cast<int16_t>(b));
}

// Read from a's table alone, so a can treat b's specials as hostile while b does not do the same.
// Numbers out of range give false, but an empty slot within range gives true.
bool cGameScenarioData::AreSpecialsHostile(int16_t a, int16_t b) const {
  if (a == b) return false;
  if (a < 0 || b < 0 || a >= kSideSlots || b >= kSideSlots) return false;
  const cGameSide* sa = GetGameSide(a);
  const cGameSide* sb = GetGameSide(b);
  if (!sa || !sb) return true;
  if (sa->m_race != sb->m_race) return true;
  return sa->m_specialsHostile[b] > 0;
}

void cGameScenarioData::ResetIncomes() {
  if (!EconomyPeriod()) return;
  for (cSide* side : m_sides)
    if (side) static_cast<cGameSide*>(side)->ResetIncomes();
}

void cGameScenarioData::ApplyIncomes(int32_t elapsedMs, uint8_t computerSides) {
  if (elapsedMs < 1 || !EconomyPeriod()) return;
  // The income rates are per minute.
  const double minutes = elapsedMs / 60000.0;
  // computerSides 5, binary 101, marks sides 0 and 2. 30000 ms are 0.5 minutes, so a rate of 12
  // pays 6 before any bonus.
  for (int i = 0; i < kSideSlots; ++i)
    if (m_sides[i]) static_cast<cGameSide*>(m_sides[i])->ApplyIncomes(minutes, (computerSides >> i) & 1);
}
