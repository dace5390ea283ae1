// A stream over bytes that counts what its readers ask for, a builder of hand-made records, and
// the doubles of the subsystems the scenario model calls: a spell table of two spells, an event
// script block of twelve names, a map of a given size and an object table of one building.
#pragma once

#include <optional>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Game/Level/cLevel.h"
#include "Framework/Base/cFile.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/VQRMain/ORVMain.h"
#include "Platform/win32/LittleEndian.h"
#include "Game/Session/cScenarioLoader.h"

using Bytes = std::vector<uint8_t>;

class ByteStream : public cFile {
public:
  ByteStream() = default;
  explicit ByteStream(Bytes data) : m_data(std::move(data)) {}
  int32_t Read(void* dst, int32_t n) override {
    m_asked += n;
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
  const Bytes& Data() const { return m_data; }
  int32_t Position() const { return m_pos; }
  // Every byte the readers asked for, whether the stream had it or not.
  int64_t Asked() const { return m_asked; }

private:
  Bytes m_data;
  int32_t m_pos = 0;
  int64_t m_asked = 0;
};

// Little-endian fields appended one after another.
struct Build {
  Bytes b;
  Build& u8(uint32_t v) { return n(v, 1); }
  Build& i16(int32_t v) { return n(static_cast<uint32_t>(v), 2); }
  Build& i32(int32_t v) { return n(static_cast<uint32_t>(v), 4); }
  Build& f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return n(bits, 4);
  }
  Build& text(const char* s, size_t field) {
    for (size_t i = 0; i < field; ++i) b.push_back(i < std::strlen(s) ? static_cast<uint8_t>(s[i]) : 0);
    return *this;
  }
  Build& n(uint32_t v, int bytes) {
    append_le(b, v, bytes);
    return *this;
  }
};

namespace scenario_doubles {

// The spell table of the tests: "Fireball" is id 3 and "Plague of Locusts" id 7.
inline void RegisterSpells() {
  SpellManager::GetInstance()->Clear();
  for (int32_t id = 0; id < 8; ++id) {
    cSpellDefinition spell;
    const std::string other = "Spell " + std::to_string(id);
    spell.SetName(id == 3 ? "Fireball" : id == 7 ? "Plague of Locusts" : other.c_str());
    SpellManager::GetInstance()->AddSpell(spell);
  }
}

// A building of that side in the object table under that id; null for an id outside it.
inline cMapObjectActiveInstance* PlaceBuilding(int32_t id, int16_t side) {
  cMapObjectActiveInstance* building = cActiveObjectInstanceManager::GetInstance()->CreateBlankLair(id);
  if (building) building->m_side = side;
  return building;
}

}  // namespace scenario_doubles

class ScenarioFixture : public ::testing::Test {
protected:
  void SetUp() override {
    using namespace scenario_doubles;
    RegisterSpells();
    level_.emplace();
  }
  void TearDown() override {
    cGameScenarioData::DestroyInstance();
    cActiveObjectInstanceManager::DestroyInstance();
    level_.reset();
    cScenarioLoader::DestroyInstance();
    SpellManager::DestroyInstance();
    cDirectPlayPeer::DestroyInstance();
    ORVMain::DestroyInstance();
  }
  std::optional<cLevel> level_;
};

// Everything a record writes at a version: equal bytes mean equal stored fields.
template <class Record>
Bytes Stored(const Record& r, const StoredContext& at = ScenarioAt(91)) {
  ByteStream s;
  EXPECT_EQ(r.Save(s, at), kStoredOk);
  return s.Data();
}
