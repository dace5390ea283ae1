// The scenario model's readers: the game scenario with its side list, the editor and game sides,
// the seven building option records and the diplomatic settings message. The first byte picks
// the reader, the second the version; the rest is the stream. A refused stream must leave the
// record as it was, and an accepted one must write back what it read.
#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Framework/Base/cFile.h"
#include "Game/Rules/SpellManager.h"
#include "Game/Scenario/cBuildingOptions.h"
#include "Game/Scenario/cEditorSide.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Session/cScenarioLoader.h"
#include "Platform/win32/LittleEndian.h"

namespace {

using Bytes = std::vector<uint8_t>;

class ByteStream : public cFile {
public:
  ByteStream() = default;
  ByteStream(const uint8_t* data, size_t size) : m_data(data, data + size) {}
  int32_t Read(void* dst, int32_t n) override {
    if (n <= 0) return 0;
    const int32_t left = static_cast<int32_t>(m_data.size()) - m_pos;
    const int32_t got = n < left ? n : left;
    if (got > 0) std::memcpy(dst, m_data.data() + m_pos, static_cast<size_t>(got));
    m_pos += got;
    return got;
  }
  int32_t Write(const void* src, int32_t n) override {
    const auto* p = static_cast<const uint8_t*>(src);
    m_data.insert(m_data.end(), p, p + n);
    return n;
  }
  Bytes m_data;
  int32_t m_pos = 0;
};

// The spell table: "Fireball" is id 3.
void RegisterSpells() {
  for (int32_t id = 0; id < 4; ++id) {
    cSpellDefinition spell;
    spell.SetName(id == 3 ? "Fireball" : id == 2 ? "Plague of Locusts" : id == 1 ? "Mire Bloom" : "Copper Rain");
    SpellManager::GetInstance()->AddSpell(spell);
  }
}

template <class Record>
Bytes Stored(const Record& r, const StoredContext& at) {
  ByteStream out;
  r.Save(out, at);
  return out.m_data;
}
Bytes StoredScenario(cScenarioData& r, const StoredContext& at) {
  ByteStream out;
  r.Save(&out, at);
  return out.m_data;
}

template <class Record>
void Check(Record& record, const StoredContext& at, const uint8_t* data, size_t size) {
  const Bytes before = Stored(record, at);
  ByteStream in(data, size);
  if (record.Load(in, at) != kStoredOk) {
    if (Stored(record, at) != before) std::abort();
    return;
  }
  const Bytes once = Stored(record, at);
  ByteStream again(once.data(), once.size());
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
      ByteStream in(data, size);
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
