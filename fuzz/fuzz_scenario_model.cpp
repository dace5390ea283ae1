// The scenario model's readers: the game scenario with its side list, the editor and game sides,
// the seven building option records and the diplomatic settings message. The first byte picks
// the reader, the second the version; the rest is the stream. A refused stream must leave the
// record as it was, and an accepted one must write back what it read.
#include "FuzzSupport.h"
#include "MemoryStream.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "Game/GameData/SpellManager.h"
#include "Game/Scenario/cBuildingOptions.h"
#include "Game/Scenario/cEditorSide.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Session/cScenarioLoader.h"
#include "Platform/win32/LittleEndian.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The spell table: "Fireball" is id 3.
void RegisterSpells() {
  for (int32_t id = 0; id < 4; ++id) {
    cSpellDefinition spell;
    spell.SetName(id == 3 ? "Fireball" : id == 2 ? "Plague of Locusts" : id == 1 ? "Mire Bloom" : "Copper Rain");
    SpellManager::GetInstance()->AddSpell(spell);
  }
}

// What the record writes; a failed write is the reader's business, not this target's.
template <class Record>
Bytes Stored(const Record& r, const StoredContext& at) {
  cMemoryFile out;
  out.Open("saved", kFileWrite);
  r.Save(out, at);
  return fuzz::Contents(out);
}
Bytes StoredScenario(cScenarioData& r, const StoredContext& at) {
  cMemoryFile out;
  out.Open("saved", kFileWrite);
  r.Save(&out, at);
  return fuzz::Contents(out);
}

template <class Record>
void Check(Record& record, const StoredContext& at, const uint8_t* data, size_t size) {
  const Bytes before = Stored(record, at);
  cMemoryFile in;
  fuzz::Fill(in, data, size);
  if (record.Load(in, at) != kStoredOk) {
    if (Stored(record, at) != before) std::abort();
    return;
  }
  const Bytes once = Stored(record, at);
  cMemoryFile again;
  fuzz::Fill(again, once.data(), once.size());
  if (record.Load(again, at) != kStoredOk || Stored(record, at) != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  RegisterSpells();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t kind = fuzz::take_u8(data, size);
  const int32_t version = fuzz::take_u8(data, size) % 100;
  const StoredContext at{version, (kind & 0x80) ? StoredFile::kSavedGame : StoredFile::kScenario};
  switch (kind & 0x7F) {
    case 0: {
      cGameScenarioData* game = cGameScenarioData::GetInstance();
      game->SetDefaults();
      const Bytes before = StoredScenario(*game, at);
      cMemoryFile in;
      fuzz::Fill(in, data, size);
      if (game->Load(&in, at) != kStoredOk && StoredScenario(*game, at) != before) std::abort();
      cGameScenarioData::DestroyInstance();
      break;
    }
    case 1: {
      cEditorSide side(1);
      Check(side, at, data, size);
      break;
    }
    case 2: {
      cGameSide side(2, 1);
      Check(side, at, data, size);
      break;
    }
    case 3: {
      cLairOptions o;
      Check(o, at, data, size);
      break;
    }
    case 4: {
      cCityOptions o;
      Check(o, at, data, size);
      break;
    }
    case 5: {
      cVillageOptions o;
      Check(o, at, data, size);
      break;
    }
    case 6: {
      cPortalOptions o;
      Check(o, at, data, size);
      break;
    }
    case 7: {
      cSiteOptions o;
      Check(o, at, data, size);
      break;
    }
    case 8: {
      cDemonStoneOptions o;
      Check(o, at, data, size);
      break;
    }
    case 9: {
      cStrategicPointOptions o;
      Check(o, at, data, size);
      break;
    }
    case 10: {
      // Sent by the side's own player in a running game, where the message finds its side.
      cGameMode::SetRunMode(cGameMode::MODE_GAME);
      cGameScenarioData* game = cGameScenarioData::GetInstance();
      game->SetDefaults();
      game->GetGameSide(2)->m_playerId = 2;
      cGameSide::OnDiplomaticSettings(2, false, data, static_cast<uint16_t>(size > 0xFFFF ? 0xFFFF : size));
      cGameMode::SetRunMode(cGameMode::MODE_FRONT_END);
      cGameScenarioData::DestroyInstance();
      break;
    }
    default: break;
  }
  cScenarioLoader::DestroyInstance();
  return 0;
}
