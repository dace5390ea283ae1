// The zone flags' table: names, the section with its count, the scripts' questions, the
// editor's model, placement and radius ring.
#include "Game/Objects/cFlagInstanceManager.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Engine/ar3d/Actor.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Objects/cFeatureInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/EventManager.h"
#include "ObjectsFixture.h"
#include "Platform/win32/LittleEndian.h"

namespace QM_FILE_LOCAL {

using Bytes = std::vector<unsigned char>;

// A fixture that gives a test its own flag table: the singleton is destroyed before and after the
// test, so ids, names and the count start afresh. The static helpers work on whatever table is
// current, so a test that wants an empty one destroys it first.
class FlagTableTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemo();
    cFlagInstanceManager::DestroyInstance();
  }
  void TearDown() override {
    cFlagInstanceManager::DestroyInstance();
    ObjectsFixture::TearDown();
  }
  static cFlagInstanceManager* Flags() { return cFlagInstanceManager::GetInstance(); }
  // An empty cString may answer a null text, and a std::string built from null is undefined
  // behaviour, so null becomes "" here and in Next.
  static std::string Name(const cFlagInstance* flag) {
    return flag->m_flagName.GetText() ? flag->m_flagName.GetText() : "";
  }
  // Asks for the name a new flag would get without adding a flag, so asking twice in a row changes
  // nothing.
  static std::string Next() {
    const cString name = Flags()->MakeFlagName();
    return name.GetText() ? name.GetText() : "";
  }
  static Bytes SaveSection() {
    cMemoryFile out;
    Empty(out);
    EXPECT_EQ(Flags()->Save(out, ScenarioAt(91)), kStoredOk);
    return Contents(out);
  }
  // Reads into the current table without emptying it first; callers that need a clean start
  // destroy the instance beforehand.
  static bool LoadSection(const Bytes& bytes, const StoredContext& at = ScenarioAt(91)) {
    cMemoryFile in;
    Fill(in, bytes);
    return Flags()->Load(in, at) == kStoredOk;
  }
  // A section of flags named by the given texts, each at cell (i, i) with zone function "Z<i>".
  static Bytes Section(const std::vector<std::string>& names) {
    // The helper starts from a destroyed table so that ids run from 0, and it leaves none behind.
    // New flags go to the head, so for {"North", "South", "East"} the head is East with id 2.
    cFlagInstanceManager::DestroyInstance();
    for (size_t i = 0; i < names.size(); ++i) {
      cFlagInstance* flag = Flags()->AddFlag();
      flag->m_flagName = names[i].c_str();
      flag->m_script = ("Z" + std::to_string(i)).c_str();
      flag->m_gridPos = GridPos(static_cast<int16_t>(i), static_cast<int16_t>(i));
      // The fraction tells cutting from rounding: the zone made from this flag must have radius 7,
      // where rounding would give 8.
      flag->m_radius = 7.9f;
    }
    const Bytes bytes = SaveSection();
    cFlagInstanceManager::DestroyInstance();
    return bytes;
  }
};

TEST_F(FlagTableTest, NewNamesTakeTheSmallestFreeNumberComparedExactly) {
  EXPECT_EQ(Next(), "Flag01");
  cFlagInstance* first = Flags()->AddFlag();
  cFlagInstance* second = Flags()->AddFlag();
  EXPECT_EQ(Name(first), "Flag01");
  EXPECT_EQ(Name(second), "Flag02");
  EXPECT_EQ(Next(), "Flag03");
  EXPECT_EQ(first->m_id, 0);
  EXPECT_EQ(second->m_id, 1);
  EXPECT_EQ(Flags()->m_head, second) << "new flags go first";
  // Removing the first flag leaves Flag02 in the table, so the next name fills the gap at 1
  // instead of going on to Flag03.
  ASSERT_TRUE(Flags()->RemoveFlag(first));
  EXPECT_EQ(Next(), "Flag01");
  EXPECT_EQ(Flags()->m_count, 1);

  // The rename leaves the one remaining flag named "flag01", which also frees Flag02; the smallest
  // free number is still 1 because case counts.
  second->m_flagName = "flag01";
  EXPECT_EQ(Next(), "Flag01") << "a name differing in case does not block";
  EXPECT_TRUE(Flags()->IsNameFree(nullptr, "Flag01"));
  EXPECT_FALSE(Flags()->IsNameFree(nullptr, "flag01"));
  // The first argument is the flag left out of the search, so an editor can confirm an unchanged
  // name; null leaves none out.
  EXPECT_TRUE(Flags()->IsNameFree(second, "flag01")) << "a flag may keep its own name";

  // Nine flags take Flag01 to Flag09 and ninety more reach Flag99. The number is padded to two
  // digits but not limited to them, so the hundredth name simply grows to Flag100.
  Flags()->DestroyAll();
  for (int i = 0; i < 9; ++i) Flags()->AddFlag();
  EXPECT_EQ(Next(), "Flag10");
  for (int i = 0; i < 90; ++i) Flags()->AddFlag();
  EXPECT_EQ(Name(Flags()->m_head), "Flag99");
  EXPECT_EQ(Next(), "Flag100");
}

TEST_F(FlagTableTest, TheScriptsFindFlagsByNameAndIdAndUnknownOnesAnswerTheirDefaults) {
  cFlagInstance* gate = Flags()->AddFlag();
  gate->m_flagName = "Gate";
  gate->m_owner = 3;
  gate->m_scope = cFlagInstance::SCOPE_TEAM;
  Flags()->AddFlag();
  EXPECT_EQ(Flags()->GetFlagIdFromName("Gate"), gate->m_id);
  EXPECT_EQ(Flags()->GetFlagIdFromName("gate"), -1);
  EXPECT_EQ(Flags()->GetFlagOwner(gate->m_id), 3) << "the side or team";
  EXPECT_EQ(Flags()->GetFlagOwnerType(gate->m_id), cFlagInstance::SCOPE_TEAM) << "all sides, a team or one side";
  // Id 77 belongs to no flag. An unknown id answers 0, while an unknown name answers -1, because 0
  // is a valid id. A new flag's owner is 0 as well, so an owner of 0 does not prove that the flag
  // exists.
  EXPECT_EQ(Flags()->GetFlagOwnerType(77), 0);
  EXPECT_EQ(Flags()->GetFlagOwner(77), 0);

  Flags()->SetSelectedFlag(gate);
  // DestroyFlag takes the id where RemoveFlag takes the pointer. After this call gate points to a
  // deleted flag, so the checks below go through the table alone.
  Flags()->DestroyFlag(gate->m_id);
  EXPECT_EQ(Flags()->GetSelectedFlag(), nullptr) << "no pointer to a deleted flag";
  EXPECT_EQ(Flags()->m_count, 1);
  EXPECT_EQ(Flags()->GetFlagIdFromName("Gate"), -1);
}

TEST_F(FlagTableTest, EveryLoadKindReadsTheSectionAsItWasSaved) {
  const Bytes section = Section({"North", "South", "East"});
  const struct {
    const char* what;
    int32_t mode;
    StoredContext at;
  } kCases[] = {
      {"scenario for play", ORVMain::MODE_LOADING_GAME, ScenarioAt(91)},
      {"saved game", ORVMain::MODE_LOADING_GAME, SavedGameAt(91)},
      {"editor", ORVMain::MODE_LOADING_EDITOR, ScenarioAt(91)},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.what);
    cFlagInstanceManager::DestroyInstance();
    // The events are dropped for each case too, so the slot count below comes from this one load.
    EventManager::DestroyInstance();
    cGameMode::SetRunMode(k.mode);
    ASSERT_TRUE(LoadSection(section, k.at));
    EXPECT_EQ(Flags()->m_count, 3);
    // A scenario started for play makes each flag a zone calling its function; a saved game
    // brings its zones back with the events' block, and the editor has none.
    const bool zones = k.mode == ORVMain::MODE_LOADING_GAME && !k.at.SavedGame();
    // Both conditions matter: the saved game runs in the same mode as the scenario but makes no
    // zones, and the editor reads the same kind of file and makes none either.
    EXPECT_EQ(EventManager::GetInstance()->GetSlotCount(), zones ? 3 : 0);
    if (!zones) continue;
    for (const cFlagInstance* flag = Flags()->m_head; flag; flag = flag->m_next) {
      // Searches for the event that names this flag, so the test does not depend on the order in
      // which zones are created. With no match found stays -1, and the ASSERT below stops before
      // the zone is read.
      int32_t found = -1;
      for (int32_t id = 0; id < 3; ++id)
        if (EventManager::GetInstance()->GetFlagFromEvent(id) == flag->m_id) found = id;
      const auto* zone = static_cast<const TriggerEvent*>(EventManager::GetInstance()->GetEvent(found));
      ASSERT_TRUE(zone) << Name(flag);
      EXPECT_STREQ(zone->m_call.GetFunction().GetText(), flag->m_script.GetText());
      EXPECT_EQ(zone->m_radius, 7);
      EXPECT_EQ(zone->m_centre, flag->m_gridPos);
    }
  }
  // The events go, but the flag table of the last case, the editor's, stays loaded for the check
  // of its head.
  EventManager::DestroyInstance();
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  // Loaded flags keep file order and their ids; the zone is the flag's cell and whole cells.
  EXPECT_EQ(Name(Flags()->m_head), "East");
  cFlagInstanceManager::DestroyInstance();
  cGameMode::SetRunMode(ORVMain::MODE_LOADING_GAME);
  ASSERT_TRUE(LoadSection(section));
  // Comparing whole sections also covers order and ids: a load that pushed each flag to the head
  // would write the records back reversed.
  EXPECT_EQ(SaveSection(), section) << "saved as read";
}

TEST_F(FlagTableTest, DamagedSectionsAddNoFlag) {
  const Bytes two = Section({"North", "South"});
  Bytes longName = two;
  // The first record's name length (after 4 + 19 + 12 + 10 bytes) beyond what a record carries.
  put_le16(&longName[45], 0x7FFF);
  Bytes negative(4);
  // Read as a signed 32-bit count this is -1, while the huge count below is the largest positive
  // value. The first must fail on its sign and the second on its size.
  put_le32(negative.data(), 0xFFFFFFFFu);
  Bytes huge(4);
  put_le32(huge.data(), 0x7FFFFFFFu);
  const struct {
    const char* what;
    Bytes bytes;
  } kCases[] = {
      {"no count", Bytes{1, 0}},   {"negative count", negative},
      {"huge count", huge},        {"cut short", Bytes(two.begin(), two.end() - 1)},
      {"name too long", longName},
  };
  cGameMode::SetRunMode(ORVMain::MODE_LOADING_GAME);
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.what);
    cFlagInstanceManager::DestroyInstance();
    // A load is all or nothing. In the "cut short" case the first record is whole and just the
    // last byte of the second is missing, yet the table must end with no flag at all.
    EXPECT_FALSE(LoadSection(k.bytes));
    EXPECT_EQ(Flags()->m_head, nullptr);
    EXPECT_EQ(Flags()->m_count, 0);
  }
}

TEST_F(FlagTableTest, TheEditorShowsFlagsOnTheirCellsWithARingOfTheirRadius) {
  cMapSystem* map = cMapSystem::GetInstance();
  ASSERT_TRUE(map->Initialize(20, 20));
  map->SetupMapSectors();
  // With the ground and the flag's own z both at 0, the ring's z of 30 shows the height the ring
  // adds by itself.
  for (int16_t x = 0; x < 20; ++x)
    for (int16_t y = 0; y < 20; ++y) map->GetGrid(x, y)->m_height = 0;
  // The mode must be set before AddFlag, since a flag gets its model in the editor and has none in
  // a game.
  cGameMode::SetRunMode(ORVMain::MODE_EDITOR);
  cFlagInstance* flag = Flags()->AddFlag();
  ASSERT_NE(flag->m_actor, nullptr) << "the zone-flag model";
  EXPECT_EQ(flag->m_actor->kind, cFeatureInstance::kDrawCategory) << "drawn as the scenery is";
  // A cell is 60 units wide, so cell 10 starts at 10 * 60 = 600.
  const float at[3] = {600.0f, 600.0f, 0.0f};
  ASSERT_TRUE(flag->PlaceAtPosition(10, 10, at));
  EXPECT_EQ(flag->m_gridPos, GridPos(10, 10));

  FlagRingVertex ring[cFlagInstanceManager::kRingVertices];
  ASSERT_TRUE(Flags()->FillFlagRing(ring, flag));
  // The first vertex lies straight along y from the centre. A new flag's radius is 5 cells, 5 * 60
  // = 300 units, so y is 600 + 300 = 900 and x stays at 600.
  EXPECT_FLOAT_EQ(ring[0].x, 600.0f);
  EXPECT_FLOAT_EQ(ring[0].y, 900.0f);
  EXPECT_FLOAT_EQ(ring[0].z, 30.0f);
  EXPECT_EQ(ring[0].colour, 0xFFFF0000u);
  EXPECT_EQ(std::memcmp(&ring[99], &ring[0], sizeof(FlagRingVertex)), 0) << "the ring closes";
  // Vertex 33 is a third of the way round the 99 steps, about 2.094 radians. Its sine is about
  // 0.866, which puts x near 600 + 259.8 = 859.8.
  EXPECT_NEAR(ring[33].x, 600.0f + 300.0f * std::sin(33 * 6.2831853f / 99), 0.01f);
  EXPECT_FALSE(Flags()->FillFlagRing(ring, nullptr));
  EXPECT_FALSE(Flags()->FillPlacingRing(ring, nullptr, cEditorMain::GetZoneRadius()));
  // The placing ring takes a model and a radius instead of a flag, so it can be drawn before a
  // flag exists.
  ASSERT_TRUE(Flags()->FillPlacingRing(ring, flag->m_actor, cEditorMain::GetZoneRadius()));
  EXPECT_FLOAT_EQ(ring[0].y, 900.0f) << "the zone tool's radius, around the model";

  // Not on an army's cell; a building's is fine.
  cArmyInstance* army = Army(5);
  map->GetGrid(3, 3)->m_army = army;
  // This second flag becomes the head, which is why the first one is found at m_head->m_next after
  // the sections below are loaded.
  cFlagInstance* other = Flags()->AddFlag();
  const float there[3] = {180.0f, 180.0f, 0.0f};
  EXPECT_FALSE(other->PlaceAtPosition(3, 3, there));
  map->GetGrid(3, 3)->m_army = nullptr;

  // Saved where its model stands, and loaded in the editor back onto its cell.
  flag->m_actor->set_position(630.0f, 610.0f, 4.0f);
  // The model was moved without placing the flag again. 630 / 60 is 10.5 and 610 / 60 is about
  // 10.2, so the saved position still falls in cell (10, 10).
  const Bytes saved = SaveSection();
  Flags()->DestroyAll();
  ASSERT_TRUE(LoadSection(saved));
  cFlagInstance* back = Flags()->m_head->m_next;
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->m_actor, nullptr);
  EXPECT_EQ(back->m_gridPos, GridPos(10, 10));
  D3DVECTOR pos;
  back->m_actor->get_position(&pos);
  EXPECT_FLOAT_EQ(pos.x, 630.0f);
  EXPECT_FLOAT_EQ(pos.y, 610.0f);

  // In a game a flag has no model but keeps its zone data.
  Flags()->DestroyAll();
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  ASSERT_TRUE(LoadSection(saved));
  EXPECT_EQ(Flags()->m_head->m_next->m_actor, nullptr);
  EXPECT_EQ(Flags()->m_head->m_next->m_gridPos, GridPos(10, 10));
  // Without a model the call reports success but moves nothing, so a true result in a game does
  // not mean that the cell changed.
  EXPECT_TRUE(Flags()->m_head->m_next->PlaceAtPosition(1, 1, there));
  EXPECT_EQ(Flags()->m_head->m_next->m_gridPos, GridPos(10, 10));
}

// Both calls must work when no ring buffer was ever made: asking answers null, and releasing has
// nothing to free.
TEST_F(FlagTableTest, WithoutADeviceThereIsNoRing) {
  EXPECT_EQ(Flags()->GetRingBuffer(), nullptr);
  cFlagInstanceManager::ReleaseDeviceResources();
}

}  // namespace QM_FILE_LOCAL
