// The emitters placed on the terrain: stable list positions, the area search by x, the map's
// section with only the running effects, damaged sections and the restart after the ground
// changed.
#include "Game/Objects/cTerrainParticleInstanceManager.h"

#include <cstring>
#include <vector>

#include "Engine/ParticleEffect.h"
#include "Framework/Base/cMemoryFile.h"
#include "Game/GameFixture.h"
#include "Game/Rules/ParticleScriptFolder.h"
#include "tests/Game/StoredRoundTrip.h"
#include "Platform/win32/LittleEndian.h"

namespace QM_FILE_LOCAL {

using Bytes = std::vector<unsigned char>;

// The manager is a singleton that outlasts a test, so it is destroyed on both sides of each one.
// The static helpers work on whichever instance is current, and GetInstance supplies a fresh one
// after a DestroyInstance.
class TerrainParticleTest : public GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    cTerrainParticleInstanceManager::DestroyInstance();
    // The order of the names gives the script numbers used by the tests: 0 is Smoke and 1 is Mist.
    // They have to be written before Load reads them.
    ParticleScriptFolder::WriteNames({"Smoke", "Mist"});
    ParticleScriptFolder::Load();
  }
  void TearDown() override {
    // The manager and its emitters go first, while the scripts they were started from are still
    // there.
    cTerrainParticleInstanceManager::DestroyInstance();
    scripts_.reset();
    GameFixture::TearDown();
  }
  static cTerrainParticleInstanceManager* Manager() { return cTerrainParticleInstanceManager::GetInstance(); }
  // Returns the emitter's position in the manager's list, which is what RemoveAt, GetEffectAt and
  // Find work with, and not the effect's id.
  static int32_t At(float x, float y, float z = 0.0f, int32_t script = 0, float heading = 0.0f) {
    const float p[3] = {x, y, z};
    return Manager()->Spawn(script, p, heading);
  }
  // Ends the effect directly in the effect list without telling the manager, whose entry stays in
  // place. This imitates an effect that ran out by itself, unlike RemoveAt.
  static void End(int32_t position) {
    const int32_t id = Manager()->Record().m_effects[position];
    ParticleEffectList::pool_push(id);
    ParticleEffectList::stop(id);
  }
  static std::vector<int32_t> Find(float x, float y, float z, float r) {
    const float c[3] = {x, y, z};
    std::vector<int32_t> out;
    Manager()->FindInSphere(c, r, out);
    return out;
  }
  // The check on Save is an EXPECT because a fatal ASSERT cannot be used in a function that
  // returns a value. The file is wound back before reading, since Save leaves it at the end.
  static Bytes Saved() {
    cMemoryFile out;
    out.Open("out", kFileReadWrite);
    EXPECT_EQ(Manager()->Save(out, ScenarioAt(91)), kStoredOk);
    Bytes bytes(static_cast<size_t>(out.GetSize()));
    out.Seek(0, 0);
    if (!bytes.empty()) out.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
  }
  // Loads into the current manager without emptying it first; a test that wants a clean start
  // calls DestroyInstance itself.
  static bool LoadBytes(const Bytes& bytes, int32_t version = 91) {
    cMemoryFile in;
    in.Open("in", kFileReadWrite);
    if (!bytes.empty()) in.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    in.Seek(0, 0);
    return Manager()->Load(in, ScenarioAt(version)) == kStoredOk;
  }
  // Builds one stored emitter of 48 bytes by hand, independently of Save: x, y, z and heading as
  // little-endian floats at 0, 4, 8 and 12, then a name field of 32 bytes from 16, padded with
  // zeros. A name of 32 letters or more fills the field and leaves no terminator.
  static Bytes Entry(float x, float y, float z, float heading, const char* name) {
    Bytes e(48, 0);
    const float v[4] = {x, y, z, heading};
    for (int i = 0; i < 4; ++i) {
      uint32_t bits;
      std::memcpy(&bits, &v[i], 4);
      put_le32(&e[static_cast<size_t>(i) * 4], bits);
    }
    std::memcpy(&e[16], name, std::strlen(name) < 32 ? std::strlen(name) : 32);
    return e;
  }
  // The count is given apart from the entries so that a test can write a section whose count is a
  // lie.
  static Bytes Section(int32_t count, const std::vector<Bytes>& entries) {
    Bytes out(4);
    put_le32(out.data(), static_cast<uint32_t>(count));
    for (const Bytes& e : entries) out.insert(out.end(), e.begin(), e.end());
    return out;
  }
  static int32_t Live() {
    int32_t n = 0;
    for (int32_t p = 0; p < Manager()->GetCount(); ++p)
      if (Manager()->GetEffectAt(p)) ++n;
    return n;
  }

  // Created with the fixture object, hence before SetUp writes the script names.
  std::unique_ptr<ParticleScriptFolder> scripts_ = std::make_unique<ParticleScriptFolder>();
};

TEST_F(TerrainParticleTest, RemovingKeepsPositionsAndTrimsOnlyTheTrailingRun) {
  const struct {
    std::vector<int32_t> removed;
    // Removing 1 and then 2 leaves a count of 1: the first removal only makes a hole, and the
    // second trims position 2 together with the hole before it. Removing 1 alone keeps the count
    // at 3. Positions 5 and -1 lie outside the list and are ignored.
    int32_t count;
  } kCases[] = {{{2}, 2}, {{1, 2}, 1}, {{1}, 3}, {{0, 1, 2}, 0}, {{5, -1}, 3}};
  for (const auto& k : kCases) {
    Manager()->RemoveAll();
    Manager()->Initialize();
    const int32_t a = At(60, 60), b = At(120, 60), c = At(180, 60);
    ASSERT_EQ((std::vector<int32_t>{a, b, c}), (std::vector<int32_t>{0, 1, 2}));
    for (int32_t p : k.removed) Manager()->RemoveAt(p);
    EXPECT_EQ(Manager()->GetCount(), k.count);
    for (int32_t p : k.removed) {
      if (p >= 0 && p < 3) {
        EXPECT_EQ(Manager()->GetEffectAt(p), nullptr) << "effect stopped";
      }
    }
  }
  // The last case removed nothing, so three emitters still stand here and position 1 is a middle
  // one.
  Manager()->RemoveAt(1);
  EXPECT_EQ(Manager()->Record().m_effects[1], -1) << "a removed entry keeps its place";
}

TEST_F(TerrainParticleTest, TheAreaSearchFindsEveryEmitterInRangeIncludingTwoAtTheSameX) {
  const int32_t centre = At(600, 600, 0);
  const int32_t sameX = At(600, 650, 0);
  const int32_t far = At(900, 600, 0);
  At(600, 600, 500);  // above the centre, out of a small sphere
  EXPECT_EQ(Find(600, 600, 0, 0), (std::vector<int32_t>{centre})) << "radius 0: exactly the centre";
  // From y 620 the two emitters are 20 and 30 away, both within 50, while the raised one shares
  // their x but is 500 higher.
  EXPECT_EQ(Find(600, 620, 0, 50), (std::vector<int32_t>{centre, sameX}));
  // The far emitter is exactly 300 away, so the edge of the sphere counts as inside.
  EXPECT_EQ(Find(600, 600, 0, 300), (std::vector<int32_t>{centre, sameX, far}));
  EXPECT_TRUE(Find(2000, 600, 0, 100).empty());

  // Removing the second of the two at one x leaves the first findable, and the reverse.
  Manager()->RemoveAt(sameX);
  EXPECT_EQ(Find(600, 620, 0, 50), (std::vector<int32_t>{centre}));
  // The returned position is kept rather than assumed, as the test does not depend on where a new
  // emitter is placed after a removal.
  const int32_t again = At(600, 650, 0);
  Manager()->RemoveAt(centre);
  EXPECT_EQ(Find(600, 620, 0, 50), (std::vector<int32_t>{again}));

  // An ended effect is skipped wherever it stands in the index.
  End(again);
  EXPECT_TRUE(Find(600, 620, 0, 50).empty());
}

TEST_F(TerrainParticleTest, SavingWritesOnlyRunningEmittersAndLoadingStartsThemAgain) {
  At(60, 120, 5, 0, 1.5f);
  At(600, 600, 0, 1);
  At(180, 240, 7, 1, 0.25f);
  // The ended emitter lies between two running ones, so saving must skip it and count 2: 4 + 2 *
  // 48 = 100 bytes.
  End(1);
  const Bytes saved = Saved();
  ASSERT_EQ(saved.size(), 4u + 2u * 48u);
  EXPECT_EQ(saved, Section(2, {Entry(60, 120, 5, 1.5f, "Smoke"), Entry(180, 240, 7, 0.25f, "Mist")}));

  cTerrainParticleInstanceManager::DestroyInstance();
  // An emitter of a script that is not loaded is dropped at load, and so at the next save.
  Bytes withUnknown =
      Section(3, {Entry(60, 120, 5, 1.5f, "Smoke"), Entry(1, 2, 3, 0, "Lava"), Entry(180, 240, 7, 0.25f, "Mist")});
  ASSERT_TRUE(LoadBytes(withUnknown));
  EXPECT_EQ(Manager()->GetCount(), 2);
  EXPECT_EQ(Saved(), saved);
  // Mist was third in the section but stands at position 1, because the dropped Lava entry leaves
  // no hole.
  const ParticleEffect* second = Manager()->GetEffectAt(1);
  ASSERT_NE(second, nullptr);
  EXPECT_FLOAT_EQ(second->emitter.position.x, 180.0f);
  EXPECT_FLOAT_EQ(second->heading, 0.25f);

  // Version 0 has no section: nothing read, nothing written.
  cMemoryFile none;
  none.Open("none", kFileReadWrite);
  EXPECT_EQ(Manager()->Save(none, ScenarioAt(0)), kStoredOk);
  EXPECT_EQ(none.GetSize(), 0);
  // Three bytes would be too short even for the count, yet the load succeeds because they are not
  // looked at. The two emitters already there stay.
  EXPECT_TRUE(LoadBytes(Bytes{1, 2, 3}, 0));
  EXPECT_EQ(Manager()->GetCount(), 2);
}

// The section's record saves again as it was read, in every version and kind of file (none
// before version 1).
TEST_F(TerrainParticleTest, TheStoredSectionSavesAgainAsItWasRead) {
  StoredTerrainParticles stored;
  for (int i = 0; i < 3; ++i) {
    StoredTerrainParticles::Emitter e;
    e.position[0] = 60.0f * i;
    e.position[2] = -2.5f;
    e.heading = 0.25f * i;
    // The third name fills the 32 bytes with no terminator, the case in which reading the name as
    // an ordinary C string would run past the field.
    std::memcpy(e.name, i == 2 ? "A_name_of_all_thirty_two_letters" : "Smoke", i == 2 ? 32 : 5);
    stored.emitters.push_back(e);
  }
  for (int32_t version : {0, 1, 91})
    for (const StoredContext at : {ScenarioAt(version), SavedGameAt(version)})
      EXPECT_TRUE(FieldsRoundTrip(stored, StoredTerrainParticles(), at)) << version;
}

TEST_F(TerrainParticleTest, DamagedSectionsStartNothing) {
  const Bytes one = Section(1, {Entry(60, 60, 0, 0, "Smoke")});
  const struct {
    const char* what;
    Bytes bytes;
    const char* log;
  } kCases[] = {
      {"no count", {}, "ERROR: Couldn't read particle system info. map corrupt"},
      {"short count", {1, 0}, "ERROR: Couldn't read particle system info. map corrupt"},
      {"negative count", Section(-1, {}), "out of bounds"},
      {"huge count", Section(0x7FFFFFFF, {}), "out of bounds"},
      {"entry cut short", Bytes(one.begin(), one.end() - 1), "cut short"},
      {"count beyond entries", Section(2, {Entry(60, 60, 0, 0, "Smoke")}), "cut short"},
  };
  for (const auto& k : kCases) {
    // Without a new manager for each case, emitters from an earlier one could be mistaken for the
    // result of this load.
    cTerrainParticleInstanceManager::DestroyInstance();
    EXPECT_FALSE(LoadBytes(k.bytes)) << k.what;
    EXPECT_EQ(Manager()->GetCount(), 0) << k.what;
    EXPECT_NE(StartupLog().find(k.log), std::string::npos) << k.what;
  }
  // The case with a count of 2 holds one whole, valid Smoke entry before the section ends. It must
  // not have been started either, so a section has to be read to its end before any effect begins.
  EXPECT_EQ(ParticleSystemManager::GetParticleEffectCount(), 0) << "no effect was started";
}

TEST_F(TerrainParticleTest, RespawnRestartsEveryRunningEmitterWhereItStood) {
  At(60, 120, 5, 0, 1.5f);
  At(300, 300, 0, 1);
  At(600, 60, 2, 1, 3.0f);
  End(1);
  const Bytes before = Saved();
  Manager()->Respawn();
  // The ended emitter is dropped and the list closes up, so the third one moves from position 2 to
  // 1. Positions remembered from before a Respawn no longer hold.
  EXPECT_EQ(Manager()->GetCount(), 2);
  EXPECT_EQ(Live(), 2);
  EXPECT_EQ(Saved(), before);
  // A search with radius 0 finds the moved emitter under its new position, which shows that the
  // search index was rebuilt along with the list.
  EXPECT_EQ(Find(600, 60, 2, 0), (std::vector<int32_t>{1}));
}

}  // namespace QM_FILE_LOCAL
