/*
 * Covers the editor's scenario data in storage and in use: the info section with its option lists,
 * the armies and buildings lists, playability, owner checks, and placing or removing objects. Most
 * tests take the stored bytes as a snapshot and compare them after an action, so fields without a
 * check of their own count too. Records in Data() and live objects in Table() must stay in step,
 * joined by the building's id on one side and its index in the record list on the other. Failed
 * loads are made by cutting or altering good bytes, and have to leave the earlier state in place.
 */
#include "tests/Game/Scenario/EditorScenarioFixture.h"

#include "Game/GameData/cArmy.h"
#include "tests/Game/StoredRoundTrip.h"

namespace QM_FILE_LOCAL {

using Bytes = std::vector<unsigned char>;

class EditorScenarioDataTest : public EditorScenarioFixture {};

// --- The scenario-info section ----------------------------------------------------------------

TEST_F(EditorScenarioDataTest, TheInfoSectionRoundTripsFieldForField) {
  BuildScenario();
  const Bytes once = StoredInfo(Data());
  cEditorScenarioData copy;
  cMemoryFile in;
  Fill(in, once);
  ASSERT_EQ(copy.Load(&in, ScenarioAt(cScenarioFile::kVersion)), kStoredOk);
  // Moving by 0 from the current position changes nothing and returns how far the load has read.
  EXPECT_EQ(in.Seek(0, 1), static_cast<int32_t>(once.size())) << "the section is consumed exactly";
  EXPECT_EQ(copy.m_playable, 0) << "no side has an army to start from";
  EXPECT_EQ(copy.m_ageFixed, 1);
  EXPECT_EQ(copy.m_resourceSetupFixed, 1);
  EXPECT_EQ(copy.m_previewPixels[5], 0xFF000005u);
  ASSERT_EQ(copy.m_buildingOptions.size(), 4u);
  EXPECT_EQ(copy.m_buildingOptions[0]->m_kind, cBuildingOptions::kCity) << "cities are written first";
  // The records may stand in another order than in the source, since they are stored grouped by
  // kind. Storing the copy gives the same bytes all the same.
  EXPECT_EQ(StoredInfo(&copy), once);
}

// The section before the resource lock (34), the demonstone list (13) and the strategic
// points (39) came, and now.
TEST_F(EditorScenarioDataTest, TheInfoSectionRoundTripsAtEachVersion) {
  BuildScenario();
  // 38, 33 and 12 are each the last version before one of the changes named above.
  for (const int32_t version : {int32_t(cScenarioFile::kVersion), 38, 33, 12}) {
    SCOPED_TRACE(version);
    const StoredContext at = ScenarioAt(version);
    cEditorScenarioData fresh;
    EXPECT_TRUE(SaveLoadRoundTrip(
        *Data(), fresh, [&](cEditorScenarioData& d, cFile& f) { return d.Save(&f, at); },
        [&](cEditorScenarioData& d, cFile& f) { return d.Load(&f, at); }));
  }
}

TEST_F(EditorScenarioDataTest, RecordsOnRowOrColumnZeroAreKeptAndUnplacedOnesDropped) {
  cEditorScenarioData* data = Data();
  auto city = std::make_unique<cCityOptions>();
  // Zero is a valid coordinate. A test for "greater than zero" would lose this city and the
  // village below.
  city->m_position = GridPos(0, 5);
  auto village = std::make_unique<cVillageOptions>();
  village->m_position = GridPos(7, 0);
  auto stone = std::make_unique<cDemonStoneOptions>();  // written without a cell, dropped on reading
  auto lost = std::make_unique<cLairOptions>();         // no cell: not even written
  data->m_buildingOptions.push_back(std::move(city));
  data->m_buildingOptions.push_back(std::move(village));
  data->m_buildingOptions.push_back(std::move(stone));
  data->m_buildingOptions.push_back(std::move(lost));
  cMemoryFile stream;
  Fill(stream, StoredOptions());
  // Loading replaces the list instead of adding to it: the four records put in by hand give way to
  // the two that were read.
  ASSERT_EQ(data->LoadOptionLists(stream, ScenarioAt(cScenarioFile::kVersion)), kStoredOk);
  ASSERT_EQ(data->m_buildingOptions.size(), 2u);
  EXPECT_EQ(data->m_buildingOptions[0]->m_position.x, 0);
  EXPECT_EQ(data->m_buildingOptions[1]->m_position.y, 0);
}

TEST_F(EditorScenarioDataTest, OlderVersionsHaveFewerOptionLists) {
  const struct {
    int32_t version;
    int32_t lists;
  } cases[] = {{12, 5}, {13, 6}, {38, 6}, {39, 7}, {91, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    cMemoryFile stream;
    // Every four bytes of 0xFF read as -1, which ends a list at once, so each list takes 4 bytes
    // and the position tells how many were read. Seven lists use 28 of the 32 bytes; the spare
    // mark would reveal an eighth.
    Fill(stream, Bytes(4 * 8, 0xFF));
    ASSERT_EQ(Data()->LoadOptionLists(stream, ScenarioAt(c.version)), kStoredOk);
    EXPECT_EQ(stream.Seek(0, 1), 4 * c.lists);
  }
}

TEST_F(EditorScenarioDataTest, ADamagedInfoSectionChangesNothing) {
  BuildScenario();
  const Bytes good = StoredInfo(Data());
  cEditorScenarioData target;
  target.SetDefaults();
  // A value that the good section does not hold, so an early write to this field would show.
  target.m_ageFixed = 7;
  const Bytes before = StoredInfo(&target);
  // Each cut lets the load get further before it fails, and even the last one, a single byte
  // short, must leave the target as it was.
  const struct {
    const char* what;
    size_t keep;
  } cuts[] = {{"inside the header", 10},
              {"inside the preview", 5000},
              {"inside the option lists", good.size() - 9},
              {"before the last end mark", good.size() - 1}};
  for (const auto& c : cuts) {
    SCOPED_TRACE(c.what);
    cMemoryFile in;
    Fill(in, Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.keep)));
    EXPECT_NE(target.Load(&in, ScenarioAt(cScenarioFile::kVersion)), kStoredOk);
    EXPECT_EQ(StoredInfo(&target), before);
  }
}

TEST_F(EditorScenarioDataTest, ARecordOfAnotherKindInAListIsRefused) {
  auto city = std::make_unique<cCityOptions>();
  city->m_position = GridPos(4, 4);
  Data()->m_buildingOptions.push_back(std::move(city));
  // The city's list comes first, so bytes 0 to 3 are its index and byte 4 is the low byte of the
  // record's kind.
  Bytes stored = StoredOptions();
  // The stored kind follows the list index.
  stored[4] = cBuildingOptions::kLair;
  cMemoryFile in;
  Fill(in, stored);
  // A wrong kind is reported as a bad value, not skipped, since a record of another kind has
  // another length and the rest could not be read.
  EXPECT_EQ(Data()->LoadOptionLists(in, ScenarioAt(cScenarioFile::kVersion)), kStoredBadValue);
  EXPECT_EQ(Data()->m_buildingOptions.size(), 1u) << "the list stays";
}

// --- Playability and owners ---------------------------------------------------------------------

TEST_F(EditorScenarioDataTest, PlayableNeedsTwoSidesWithAStart) {
  cEditorScenarioData* data = Data();
  data->SetDefaults();
  TwoSides(data);
  EXPECT_FALSE(data->IsPlayable()) << "no starts";
  Army(100, 0);
  EXPECT_FALSE(data->IsPlayable()) << "one start";
  Army(101, 1);
  EXPECT_TRUE(data->IsPlayable()) << "an army each";
  // Both armies are still in the table, so it is the number of sides alone that fails here.
  data->DeleteSide(1);
  EXPECT_FALSE(data->IsPlayable()) << "one side is never playable";

  Table()->DeleteObject(100);
  Table()->DeleteObject(101);
  // Brings back the side deleted above. The armies are gone by now, so any start has to come from
  // the records.
  TwoSides(data);
  auto town = std::make_unique<cCityOptions>();
  town->m_owner = 0;
  auto lair = std::make_unique<cLairOptions>();
  lair->m_aligned = 1;
  lair->m_alignedSide = 1;
  // The lair has no owner; being aligned to side 1 and marked as a candidate is enough to give
  // that side a start.
  lair->m_startCandidate = 1;
  data->m_buildingOptions.push_back(std::move(town));
  data->m_buildingOptions.push_back(std::move(lair));
  EXPECT_TRUE(data->IsPlayable()) << "an owned town of the mortal side, a neutral start candidate for the demon";
  // The lair still serves side 1, but the town no longer counts for side 0, which leaves one
  // start.
  data->GetSide(0)->m_race = cSide::kDemon;
  EXPECT_FALSE(data->IsPlayable()) << "a demon side does not start in a town";
}

TEST_F(EditorScenarioDataTest, OwnersOfMissingOrUnfitSidesAreReset) {
  cEditorScenarioData* data = Data();
  data->SetDefaults();
  TwoSides(data);
  auto owned = std::make_unique<cVillageOptions>();
  // Only sides 0 and 1 exist, so this owner is missing and must become 8, the neutral one.
  owned->m_owner = 3;
  auto kept = std::make_unique<cVillageOptions>();
  kept->m_owner = 1;
  auto lair = std::make_unique<cLairOptions>();
  lair->m_aligned = 1;
  lair->m_alignedSide = 0;  // a mortal side
  auto city = std::make_unique<cCityOptions>();
  city->m_aligned = 1;
  city->m_alignedSide = 0;
  data->m_buildingOptions.push_back(std::move(owned));
  data->m_buildingOptions.push_back(std::move(kept));
  data->m_buildingOptions.push_back(std::move(lair));
  data->m_buildingOptions.push_back(std::move(city));
  data->ValidateBuildingOwners();
  EXPECT_EQ(data->m_buildingOptions[0]->m_owner, 8);
  EXPECT_EQ(data->m_buildingOptions[1]->m_owner, 1);
  // The lair loses its alignment because side 0 is mortal, while the city below may keep the same
  // one.
  EXPECT_EQ(static_cast<cLairOptions&>(*data->m_buildingOptions[2]).m_aligned, 0);
  EXPECT_EQ(static_cast<cCityOptions&>(*data->m_buildingOptions[3]).m_aligned, 1);
}

// --- Editor placement ---------------------------------------------------------------------------

TEST_F(EditorScenarioDataTest, PlacingThenRemovingLeavesTheRecordsAsBefore) {
  cEditorScenarioData* data = Data();
  // A village placed first makes the town the second record, so its index 1 can be told from a
  // default of 0.
  ASSERT_NE(cScenarioObjects(*data).AddVillage(kFenVillage, 8, GridPos(30, 30)), nullptr);
  const Bytes before = StoredOptions();
  // The heading is read from the scenario data at the moment of placing, so it has to be set
  // before the call.
  data->m_placementHeading = 1.5f;
  cBuildingInstance* town = cScenarioObjects(*data).AddCity(kFenTown, 8, GridPos(10, 10));
  ASSERT_TRUE(town);
  // Armies have no option record. This one is still standing when the bytes are compared at the
  // end, and must not alter them.
  EXPECT_NE(cScenarioObjects(*data).AddArmy(kSpearman, 0, GridPos(20, 20)), nullptr) << "an army stands on its cell";
  EXPECT_EQ(town->m_side, 8) << "the editor's buildings are neutral";
  EXPECT_EQ(town->m_editorIndex, 1);
  EXPECT_FLOAT_EQ(data->m_buildingOptions[1]->m_heading, 1.5f);
  EXPECT_EQ(data->m_buildingOptions[1]->m_instanceId, town->m_id);
  EXPECT_NE(StoredOptions(), before);
  // The id is copied because the town pointer is dead once the building is removed.
  const InstanceId townId = town->m_id;
  cScenarioObjects(*data).RemoveBuilding(townId);
  EXPECT_EQ(StoredOptions(), before);
  EXPECT_EQ(Table()->GetObject(townId), nullptr);
}

TEST_F(EditorScenarioDataTest, RemovingTheFirstOfThreeRenumbersTheOthers) {
  cEditorScenarioData* data = Data();
  cBuildingInstance* a = cScenarioObjects(*data).AddCity(kFenTown, 8, GridPos(8, 8));
  cBuildingInstance* b = cScenarioObjects(*data).AddVillage(kFenVillage, 8, GridPos(24, 8));
  cBuildingInstance* c = cScenarioObjects(*data).AddLair(kTwLair, 8, GridPos(8, 30));
  ASSERT_TRUE(a && b && c);
  // From here on a must not be used; b and c are still alive and are read below.
  cScenarioObjects(*data).RemoveBuilding(a->m_id);
  ASSERT_EQ(data->m_buildingOptions.size(), 2u);
  // Each building holds its record's place in the list, so the later ones move down by one: 1 to 0
  // and 2 to 1. A stale index would lead to another building's record.
  EXPECT_EQ(b->m_editorIndex, 0);
  EXPECT_EQ(c->m_editorIndex, 1);
  EXPECT_EQ(data->m_buildingOptions[0]->m_kind, cBuildingOptions::kVillage);
  cScenarioObjects(*data).RemoveBuilding(b->m_id + 1000);
  EXPECT_EQ(data->m_buildingOptions.size(), 2u) << "an id no record names only deletes the object";
  cScenarioObjects(*data).RemoveBuilding(-1);
  EXPECT_EQ(data->m_buildingOptions.size(), 2u) << "no record's mark is taken for an id";
}

TEST_F(EditorScenarioDataTest, SitesTakeTheirParentsSideAndFailuresLeaveNothing) {
  cEditorScenarioData* data = Data();
  cBuildingInstance* town = cScenarioObjects(*data).AddCity(kFenTown, 8, GridPos(10, 10));
  ASSERT_NE(town, nullptr);
  // The town's side now differs from the 8 passed to AddSite, so the test can tell which of the
  // two the farm takes.
  town->ChangeSide(2, -1, 1);
  // Leaves room under the town's building limits, so that the limit cannot be what stops the farm.
  for (int16_t& limit : town->m_values.maxBuildings) limit = 2;
  cBuildingInstance* farm = cScenarioObjects(*data).AddSite(kFarm, 8, town->m_id, GridPos(15, 15));
  ASSERT_NE(farm, nullptr);
  EXPECT_EQ(farm->m_side, 2);
  // The side must reach the record as well as the live farm, or saving would store the wrong
  // owner.
  EXPECT_EQ(data->m_buildingOptions[1]->m_owner, 2);
  EXPECT_EQ(static_cast<cSiteOptions&>(*data->m_buildingOptions[1]).m_parentId, town->m_id);
  EXPECT_EQ(farm->m_parent, town->m_id);

  // Snapshot of records and building count. A refused placement has to leave both as they were,
  // with no record lacking a building or the reverse.
  const Bytes before = StoredOptions();
  const int32_t buildings = CountObjects(KIND_BUILDING);
  EXPECT_EQ(cScenarioObjects(*data).AddCity(kFenTown, 8, GridPos(200, 200)), nullptr) << "off the map";
  EXPECT_EQ(cScenarioObjects(*data).AddCity(kTwLair, 8, GridPos(30, 30)), nullptr) << "a lair type is no city";
  EXPECT_EQ(cScenarioObjects(*data).AddArmy(kSpearman, 0, GridPos(200, 200)), nullptr);
  EXPECT_EQ(StoredOptions(), before);
  EXPECT_EQ(CountObjects(KIND_BUILDING), buildings);
  EXPECT_EQ(CountObjects(KIND_ARMY), 0);
}

TEST_F(EditorScenarioDataTest, ABuildingWhoseIdTheRecordCannotNameIsNotPlaced) {
  // The record keeps the id in 16 bits: a building beyond them could never be found again.
  Table()->m_rollingCursor = cEditorScenarioData::kMaxRecordedId + 1;
  // The table hands out ids from the cursor on, so this building gets one that is too large. Both
  // the record and the object must be gone afterwards.
  EXPECT_EQ(cScenarioObjects(*Data()).AddCity(kFenTown, 8, GridPos(10, 10)), nullptr);
  EXPECT_TRUE(Data()->m_buildingOptions.empty());
  EXPECT_EQ(CountObjects(KIND_BUILDING), 0);
}

TEST_F(EditorScenarioDataTest, TheBuildingsListStopsAtARecordNoBuildingCanRead) {
  cEditorScenarioData* data = Data();
  ASSERT_NE(cScenarioObjects(*data).AddCity(kFenTown, 8, GridPos(10, 10)), nullptr);
  cMemoryFile stream;
  Empty(stream);
  ASSERT_EQ(cScenarioObjects(*data).SaveBuildings(stream, ScenarioAt(cScenarioFile::kVersion)), kStoredOk);
  Bytes stored = Contents(stream);
  // The table is emptied first, so the building counted after loading can only come from the
  // stored list.
  for (InstanceId id = 0; id <= Table()->m_highestId; ++id) Table()->DeleteObject(id);
  cMemoryFile good;
  Fill(good, stored);
  // The unchanged bytes load first, which shows that the later refusal is due to the altered kind
  // alone.
  ASSERT_EQ(cScenarioObjects(*data).LoadBuildings(good, ScenarioAt(cScenarioFile::kVersion)), kStoredOk);
  EXPECT_EQ(CountObjects(KIND_BUILDING), 1);
  for (InstanceId id = 0; id <= Table()->m_highestId; ++id) Table()->DeleteObject(id);
  stored[4] = BK_MERCAMP;  // the kind after the id: no building reads a camp's record here
  cMemoryFile bad;
  Fill(bad, stored);
  EXPECT_EQ(cScenarioObjects(*data).LoadBuildings(bad, ScenarioAt(cScenarioFile::kVersion)), kStoredBadValue);
  EXPECT_EQ(CountObjects(KIND_BUILDING), 0);
}

// --- The armies section -------------------------------------------------------------------------

TEST_F(EditorScenarioDataTest, TheArmiesSectionKeepsTheFirstOfAnIdAndFlagsWhatCannotStand) {
  cEditorScenarioData* data = Data();
  // The victory type decides whether an army of the boss class stays, so it is fixed before
  // loading.
  data->m_victoryType = cScenarioData::kAnnihilation;
  cArmyInstance* army = Army(40, 1);
  ASSERT_NE(army, nullptr);
  army->m_gridPos = GridPos(10, 10);
  cMemoryFile stream;
  Empty(stream);
  ASSERT_EQ(cScenarioObjects(*data).SaveArmies(stream, ScenarioAt(cScenarioFile::kVersion)), kStoredOk);
  Bytes one = Contents(stream);
  // The same army twice, then the boss class: the second copy is read and dropped.
  Bytes twice(one.begin(), one.end() - 4);
  // The first copy was cut before its 4-byte end mark, so the reader runs straight on into the
  // second, which still has one.
  twice.insert(twice.end(), one.begin(), one.end());
  // Without this the first copy would find its id taken too, and neither would be loaded.
  Table()->DeleteObject(40);
  // A city has taken the army's cell since.
  ASSERT_NE(cScenarioObjects(*data).AddCity(kFenTown, 8, GridPos(10, 10)), nullptr);

  cMemoryFile in;
  Fill(in, twice);
  ASSERT_EQ(cScenarioObjects(*data).LoadArmies(in, ScenarioAt(cScenarioFile::kVersion)), kStoredOk);
  // Even a dropped army must be read to its end, or the next record would start at the wrong byte.
  EXPECT_EQ(in.Seek(0, 1), static_cast<int32_t>(twice.size())) << "the duplicate was consumed";
  EXPECT_EQ(CountObjects(KIND_ARMY), 1);
  const cMapObjectActiveInstance* loaded = Table()->GetObject(40);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->m_side, 1);
  // The army is marked for removal but stays in the table, so it can still be looked up by its id.
  EXPECT_EQ(loaded->m_remove, 1) << "it cannot stand on its cell";
}

TEST_F(EditorScenarioDataTest, TheBossClassIsRemovedOutsideTheBossKillGame) {
  cEditorScenarioData* data = Data();
  // Another army holds the cell, so only the class decides.
  cArmyInstance* holder = Army(60, 0);
  cMapGrid* cell = cMapSystem::GetInstance()->GetGrid(3, 4);
  ASSERT_TRUE(holder && cell);
  // The cell is set by hand, since the army made here does not enter the grid by itself.
  cell->m_army = holder;
  cArmyInstance* boss = Army(41, 0);
  ASSERT_NE(boss, nullptr);
  boss->m_stats.m_class = 6;
  boss->m_gridPos = GridPos(3, 4);
  cMemoryFile stream;
  Empty(stream);
  ASSERT_EQ(cScenarioObjects(*data).SaveArmies(stream, ScenarioAt(cScenarioFile::kVersion)), kStoredOk);
  const Bytes stored = Contents(stream);
  const struct {
    uint8_t victory;
    uint8_t removed;
  } cases[] = {{cScenarioData::kAnnihilation, 1}, {cScenarioData::kKillTheBoss, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.victory);
    // Only the boss is deleted. The holder stays, so its stored record meets a taken id on each
    // load and is dropped.
    Table()->DeleteObject(41);
    // Must be set before the load, which compares the army's class with the victory type while
    // reading.
    data->m_victoryType = c.victory;
    cMemoryFile in;
    Fill(in, stored);
    ASSERT_EQ(cScenarioObjects(*data).LoadArmies(in, ScenarioAt(cScenarioFile::kVersion)), kStoredOk);
    const cMapObjectActiveInstance* loaded = Table()->GetObject(41);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_remove, c.removed);
    EXPECT_EQ(holder->m_remove, 0) << "the holder's record found its id taken";
  }
  // The grid outlives this test's use of the army, so the pointer is taken out again.
  cell->m_army = nullptr;
}

TEST_F(EditorScenarioDataTest, ADamagedArmiesSectionTakesBackItsArmies) {
  cEditorScenarioData* data = Data();
  Army(50, 0);
  Army(51, 1);
  cMemoryFile stream;
  Empty(stream);
  ASSERT_EQ(cScenarioObjects(*data).SaveArmies(stream, ScenarioAt(cScenarioFile::kVersion)), kStoredOk);
  const Bytes stored = Contents(stream);
  // The armies must be gone before the damaged loads, or the count of 0 below would prove nothing.
  Table()->DeleteAllArmies();
  // The lengths stop at different depths. The last one keeps both armies whole and breaks off
  // inside the 4-byte end mark, so two finished armies have to be taken back.
  for (size_t keep : {size_t(2), size_t(6), stored.size() / 2, stored.size() - 2}) {
    SCOPED_TRACE(keep);
    cMemoryFile in;
    Fill(in, Bytes(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(keep)));
    EXPECT_NE(cScenarioObjects(*data).LoadArmies(in, ScenarioAt(cScenarioFile::kVersion)), kStoredOk);
    EXPECT_EQ(CountObjects(KIND_ARMY), 0);
  }
}

// The object lists of a scenario and a saved game, each saved, loaded into an emptied table and
// saved again: the armies section, the buildings list and the object table's own section.
TEST_F(EditorScenarioDataTest, TheObjectListsRoundTrip) {
  cEditorScenarioData* data = Data();
  ASSERT_NE(cScenarioObjects(*data).AddCity(kFenTown, 8, GridPos(10, 10)), nullptr);
  ASSERT_NE(cScenarioObjects(*data).AddVillage(kFenVillage, 8, GridPos(30, 30)), nullptr);
  Army(50, 0)->m_gridPos = GridPos(3, 4);
  Army(51, 1)->m_gridPos = GridPos(5, 6);
  // Deletes one kind only, so emptying the armies leaves the buildings in place for the lists
  // tried after it.
  const auto clear = [](int32_t kind) {
    for (InstanceId id = 0; id <= Table()->m_highestId; ++id) {
      const cMapObjectActiveInstance* object = Table()->GetObject(id);
      if (object && object->m_activeKind == kind) Table()->DeleteObject(id);
    }
  };
  const StoredContext scenario = ScenarioAt(cScenarioFile::kVersion);
  const StoredContext saved = SavedGameAt(cScenarioFile::kVersion);
  // The entries are plain function pointers, so their lambdas cannot capture anything and reach
  // the data through Data() and Table().
  const struct {
    const char* what;
    int16_t (*save)(cFile&, const StoredContext&);
    int32_t emptied;
    int16_t (*load)(cFile&, const StoredContext&);
    StoredContext at;
  } lists[] = {
      {"armies", [](cFile& f, const StoredContext& at) { return cScenarioObjects(*Data()).SaveArmies(f, at); },
       KIND_ARMY, [](cFile& f, const StoredContext& at) { return cScenarioObjects(*Data()).LoadArmies(f, at); },
       scenario},
      {"buildings", [](cFile& f, const StoredContext& at) { return cScenarioObjects(*Data()).SaveBuildings(f, at); },
       KIND_BUILDING, [](cFile& f, const StoredContext& at) { return cScenarioObjects(*Data()).LoadBuildings(f, at); },
       scenario},
      {"object table", [](cFile& f, const StoredContext& at) { return Table()->Save(f, at); }, KIND_BUILDING,
       [](cFile& f, const StoredContext& at) { return Table()->Load(f, at); }, saved},
  };
  // The lists run one after another on the same table. Each must end with the count it started
  // with, or the next one would begin with less to save.
  for (const auto& list : lists) {
    SCOPED_TRACE(list.what);
    const int32_t before = CountObjects(list.emptied);
    // An empty list would pass the round trip without testing anything.
    ASSERT_GT(before, 0);
    // The same data is both source and target, because what is compared here are the objects in
    // the shared table.
    EXPECT_TRUE(SaveLoadRoundTrip(
        *data, *data, [&](cEditorScenarioData&, cFile& f) { return list.save(f, list.at); },
        [&](cEditorScenarioData&, cFile& f) {
          // The table is emptied here, after saving and just before loading. Earlier there would
          // be nothing to save; not at all, and the loaded ids would already be taken.
          clear(list.emptied);
          return list.load(f, list.at);
        }));
    EXPECT_EQ(CountObjects(list.emptied), before);
  }
}

}  // namespace QM_FILE_LOCAL
