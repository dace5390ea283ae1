#include "Game/Scenario/cEditorScenarioData.h"

#include <algorithm>
#include <cstring>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cFile.h"
#include "Framework/Text/cVorlTexture.h"
#include "Game/GameData/cLiveObjects.h"
#include "Game/Map/cMapListener.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Scenario/cEditorSide.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Game/Scenario/StoredObjectList.h"

namespace {

// The order in which the option lists stand in the file.
const int32_t kListOrder[] = {
    cBuildingOptions::kCity,   cBuildingOptions::kLair,       cBuildingOptions::kVillage,       cBuildingOptions::kSite,
    cBuildingOptions::kPortal, cBuildingOptions::kDemonStone, cBuildingOptions::kStrategicPoint};

std::unique_ptr<cBuildingOptions> NewRecord(int32_t kind) {
  switch (kind) {
    case cBuildingOptions::kLair: return std::make_unique<cLairOptions>();
    case cBuildingOptions::kCity: return std::make_unique<cCityOptions>();
    case cBuildingOptions::kVillage: return std::make_unique<cVillageOptions>();
    case cBuildingOptions::kPortal: return std::make_unique<cPortalOptions>();
    case cBuildingOptions::kSite: return std::make_unique<cSiteOptions>();
    case cBuildingOptions::kDemonStone: return std::make_unique<cDemonStoneOptions>();
    case cBuildingOptions::kStrategicPoint: return std::make_unique<cStrategicPointOptions>();
    default: return nullptr;
  }
}

// A list is absent from files older than the version that brought its kind.
bool ListStored(int32_t kind, int32_t version) {
  if (kind == cBuildingOptions::kDemonStone) return version >= 13;
  if (kind == cBuildingOptions::kStrategicPoint) return version >= 39;
  return true;
}

// Whether the writer stores a record: a building on a cell of the map, and every demonstone.
bool OptionStored(const cBuildingOptions& record, const cMapSystem* map) {
  return record.m_kind == cBuildingOptions::kDemonStone || map->GetGrid(record.m_position);
}

}  // namespace

cEditorScenarioData* cEditorScenarioData::SetInstance(cEditorScenarioData* data) {
  return Singleton<cEditorScenarioData>::Exchange(data);
}

cEditorScenarioData::cEditorScenarioData() : m_previewPixels(kPreviewPixels, 0u) {}

cEditorScenarioData::~cEditorScenarioData() = default;

cSide* cEditorScenarioData::NewSide(int16_t index) { return new cEditorSide(index); }

void cEditorScenarioData::SetDefaults() {
  cScenarioData::SetDefaults();
  m_lockReserved = m_ageFixed = m_victoryFixed = m_hiddenMapFixed = m_fogOfWarFixed = 0;
  m_neutralStrengthFixed = m_aiResignsFixed = m_lockFlagA = m_resourceSetupFixed = 0;
  m_lockFlagB = 1;
  m_playable = 0;
  m_alliedVisionShared = 1;
  m_kingOfTheHillTime = m_kingOfTheHillTimeLeft = 600000;
  m_dominationPoints = 10000;
}

int16_t cEditorScenarioData::LoadSides(cFile& stream, const StoredContext& at) { return LoadSideSection(stream, at); }

int16_t cEditorScenarioData::SaveSides(cFile& stream, const StoredContext& at) { return SaveSideSection(stream, at); }

// --- The scenario-info section ------------------------------------------------------------

// The scenario-info section: the playable flag, the header and sides, the preview, the ten lock
// bytes (the resource setup's from version 34) and the option lists.
struct cEditorScenarioData::EditorForm : StoredForm {
  using StoredForm::StoredForm;
  uint8_t playable = 0;
  std::vector<uint32_t> previewPixels;
  uint8_t locks[9] = {};
  uint8_t resourceSetupFixed = 0;
  OptionList options;

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    f("playable", playable);
    StoredForm::Fields(f, at);
    // The pixels stand as one block of words, row after row; a writer fills a short image with 0.
    std::vector<uint32_t> pixels(kPreviewPixels, 0);
    if (!F::kReading)
      std::copy_n(previewPixels.begin(), std::min<size_t>(previewPixels.size(), kPreviewPixels), pixels.begin());
    for (uint32_t& pixel : pixels) f("previewPixel", pixel);
    if (F::kReading) previewPixels = std::move(pixels);
    f("locks", locks);
    if (at.version >= 34) f("resourceSetupFixed", resourceSetupFixed);
    OptionLists(f, at, options);
  }
};

int16_t cEditorScenarioData::Load(cFile* stream, const StoredContext& at) {
  if (!stream) {
    SetDefaults();
    return kStoredOk;
  }
  // Everything is read into scratch first, so a damaged section changes nothing.
  EditorForm form(*this, false);
  FieldReader in(*stream);
  form.Fields(in, at);
  if (!in.Ok()) return in.Status();

  Commit(form);
  m_playable = form.playable;
  m_previewPixels = std::move(form.previewPixels);
  m_lockReserved = form.locks[0];
  m_ageFixed = form.locks[1];
  m_victoryFixed = form.locks[2];
  m_hiddenMapFixed = form.locks[3];
  m_fogOfWarFixed = form.locks[4];
  m_neutralStrengthFixed = form.locks[5];
  m_aiResignsFixed = form.locks[6];
  m_lockFlagA = form.locks[7];
  m_lockFlagB = form.locks[8];
  m_resourceSetupFixed = form.resourceSetupFixed;
  m_buildingOptions = std::move(form.options);
  BuildPreviewTexture();
  return kStoredOk;
}

int16_t cEditorScenarioData::Save(cFile* stream, const StoredContext& at) {
  if (!stream) return kStoredWriteFailed;
  m_playable = IsPlayable() ? 1 : 0;
  PrepareSave();
  RenderPreview();
  EditorForm form(*this, true);
  form.playable = m_playable;
  form.previewPixels = m_previewPixels;
  const uint8_t locks[9] = {m_lockReserved,         m_ageFixed,       m_victoryFixed, m_hiddenMapFixed, m_fogOfWarFixed,
                            m_neutralStrengthFixed, m_aiResignsFixed, m_lockFlagA,    m_lockFlagB};
  std::memcpy(form.locks, locks, sizeof locks);
  form.resourceSetupFixed = m_resourceSetupFixed;
  // The records are lent to the form for the write and taken back after it.
  form.options = std::move(m_buildingOptions);
  const int16_t status = WriteRecord(*stream, form, at);
  m_buildingOptions = std::move(form.options);
  return status;
}

// --- Option lists -------------------------------------------------------------------------

template <class F>
void cEditorScenarioData::OptionLists(F& f, const StoredContext& at, OptionList& list) {
  if constexpr (F::kReading) {
    OptionList read;
    for (int32_t kind : kListOrder) {
      if (!ListStored(kind, at.version)) continue;
      for (;;) {
        int32_t index = -1;
        f("index", index);
        if (!f.Ok() || index == -1) break;
        std::unique_ptr<cBuildingOptions> record = NewRecord(kind);
        record->VisitFields(f, at);
        if (!f.Ok()) return;
        // The list decides the record's class; a record of another kind in it is damage that
        // the building set-up would take for the wrong class.
        if (record->m_kind != kind) return f.Refuse();
        // Only unplaced records are dropped: a building on row or column 0 stands on the map.
        if (record->m_position.x >= 0 && record->m_position.y >= 0) read.push_back(std::move(record));
      }
      if (!f.Ok()) return;
    }
    list = std::move(read);
  } else {
    const cMapSystem* map = cMapSystem::GetInstance();
    // The records are numbered as they are written, so a record left out leaves no gap that the
    // next save, of the records read back, would not have.
    int32_t written = 0;
    for (int32_t kind : kListOrder) {
      // A list the reader of that version does not know is not written either.
      if (!ListStored(kind, at.version)) continue;
      for (const auto& record : list) {
        if (record->m_kind != kind || !OptionStored(*record, map)) continue;
        int32_t index = written++;
        f("index", index);
        record->VisitFields(f, at);
      }
      int32_t end = -1;
      f("index", end);
    }
  }
}

int32_t cEditorScenarioData::DropOffMapOptions() {
  const cMapSystem* map = cMapSystem::GetInstance();
  int32_t dropped = 0;
  for (size_t i = 0; i < m_buildingOptions.size();) {
    const cBuildingOptions& record = *m_buildingOptions[i];
    if (OptionStored(record, map)) {
      ++i;
      continue;
    }
    StartupLogLine("WARNING: building option record %d (kind %d) at (%d,%d) is off the map. (dropped)\n",
                   static_cast<int32_t>(i + dropped), record.m_kind, record.m_position.x, record.m_position.y);
    m_buildingOptions.erase(m_buildingOptions.begin() + static_cast<std::ptrdiff_t>(i));
    ++dropped;
  }
  return dropped;
}

int16_t cEditorScenarioData::LoadOptionLists(cFile& stream, const StoredContext& at) {
  FieldReader in(stream);
  OptionList options;
  OptionLists(in, at, options);
  if (!in.Ok()) return in.Status();
  m_buildingOptions = std::move(options);
  return kStoredOk;
}

int16_t cEditorScenarioData::SaveOptionLists(cFile& stream, const StoredContext& at) {
  FieldWriter out(stream);
  OptionLists(out, at, m_buildingOptions);
  return out.Status();
}

// --- Preview ------------------------------------------------------------------------------

void cEditorScenarioData::BuildPreviewTexture() {
  m_previewTexture = std::make_unique<cVorlTexture>();
  m_previewTexture->Create(kPreviewSize, kPreviewSize, 1, true, 0, true);
  // Without a device texture, or when the lock fails, the texture stays unfilled.
  IDirect3DTexture9* texture = m_previewTexture->GetTexture();
  if (!texture) return;
  D3DLOCKED_RECT rect;
  if (FAILED(texture->LockRect(0, &rect, nullptr, 0)) || !rect.pBits) return;
  const int32_t step = rect.Pitch / 4;
  if (step >= kPreviewSize) {
    auto* rows = static_cast<uint32_t*>(rect.pBits);
    for (int32_t y = 0; y < kPreviewSize; ++y)
      std::memcpy(rows + y * step, m_previewPixels.data() + y * kPreviewSize, kPreviewSize * sizeof(uint32_t));
  }
  texture->UnlockRect(0);
}

// The strategic map, a listener of the map, pictures it; without one the preview stays.
void cEditorScenarioData::RenderPreview() { cMapListeners::PreviewWanted(m_previewPixels.data(), kPreviewSize); }

void cEditorScenarioData::SetDescription(const char* text) {
  if (!text) return;
  std::strncpy(m_description, text, kDescriptionField - 1);
  m_description[kDescriptionField - 1] = '\0';
}

// --- Playability and owners ---------------------------------------------------------------

bool cEditorScenarioData::IsPlayable() const {
  if (CountSides() < 2) return false;
  int32_t withStart = 0;
  for (int16_t j = 0; j < cScenarioData::kSideSlots; ++j) {
    const cSide* side = GetSide(j);
    if (!side) continue;
    bool start = false;
    for (const auto& record : m_buildingOptions) {
      const bool lair = record->m_kind == cBuildingOptions::kLair;
      const bool city = record->m_kind == cBuildingOptions::kCity;
      if (!lair && !city) continue;
      if (record->m_owner == j &&
          ((lair && side->m_race == cSide::kDemon) || (city && side->m_race == cSide::kMortal))) {
        start = true;
        break;
      }
      const auto* s = dynamic_cast<const cStartOptions*>(record.get());
      if (s && s->m_aligned && s->m_alignedSide == j && record->m_owner == cScenarioData::kNeutralSide &&
          s->m_startCandidate) {
        start = true;
        break;
      }
    }
    if (!start) {
      const cLiveObjects* objects = cLiveObjects::Get();
      start = objects && objects->SideHasArmy(j);
    }
    if (start && ++withStart >= 2) return true;
  }
  return false;
}

void cEditorScenarioData::ValidateBuildingOwners() {
  for (const auto& record : m_buildingOptions) {
    if (record->m_owner != cScenarioData::kNeutralSide) {
      if (!GetSide(record->m_owner)) record->ResetOwner();
      continue;
    }
    if (const auto* lair = dynamic_cast<const cLairOptions*>(record.get())) {
      if (lair->m_alignedSide == cBuildingOptions::kNoSide || lair->m_alignedSide == cScenarioData::kNeutralSide)
        continue;
      const cSide* side = GetSide(lair->m_alignedSide);
      if (!side || side->m_race != cSide::kDemon) record->ResetOwner();
    } else if (const auto* city = dynamic_cast<const cCityOptions*>(record.get())) {
      if (city->m_alignedSide == cBuildingOptions::kNoSide || city->m_alignedSide == cScenarioData::kNeutralSide)
        continue;
      const cSide* side = GetSide(city->m_alignedSide);
      if (!side || side->m_race != cSide::kMortal) record->ResetOwner();
    }
  }
}
