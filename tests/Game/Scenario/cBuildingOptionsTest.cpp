/*
 * Pins down how the seven kinds of building option record are stored, loaded, reset and copied.
 * The table from Kinds() gives each kind an empty maker, a filled maker, a size in bytes and a
 * field comparison, and the tests that cover several kinds loop over it. A typical test fills a
 * record, stores it to bytes, loads those bytes into an empty record and stores that again to
 * compare. The layout sizes are written out by hand, so a change to a record's fields has to be
 * matched in its table row.
 */
#include "Game/Scenario/cBuildingOptions.h"

#include <functional>
#include <memory>

#include "tests/Game/Scenario/ScenarioFixture.h"
#include "tests/Game/StoredRoundTrip.h"

namespace QM_FILE_LOCAL {

class cBuildingOptionsTest : public ScenarioFixture {};

using Make = std::function<std::unique_ptr<cBuildingOptions>()>;

// The numbers differ from field to field, so two base fields swapped in saving or loading would
// show up as wrong values.
void FillBase(cBuildingOptions& o) {
  o.m_instanceId = 321;
  o.m_position.x = 17;
  o.m_position.y = 42;
  o.m_owner = 3;
  o.m_heading = 1.5f;
  // Two of the twelve script slots get a name and the rest stay empty. kScripts counts the letters
  // of exactly these two names, so a new name here has to be entered there as well.
  o.m_eventScripts.m_slots[cBuildingEventScripts::ON_CAPTURE].SetFunction("OnTowerTaken");
  o.m_eventScripts.m_slots[cBuildingEventScripts::ON_RAZE].SetFunction("OnTowerRazed");
}

// The base values go in first and the kind's own after them, so a fill function may override a
// base value. The result is handed back as the base type, which lets one table hold every kind.
template <class T>
std::unique_ptr<cBuildingOptions> Filled(std::function<void(T&)> fill) {
  auto o = std::make_unique<T>();
  FillBase(*o);
  fill(*o);
  return o;
}

using RoundTrip = std::function<::testing::AssertionResult(const cBuildingOptions&, const StoredContext&)>;

// Saves the record as its own class, loads a fresh one and compares, naming the fields.
template <class T>
RoundTrip AsKind() {
  // The cast is unchecked: T must be the class that the same table row creates.
  return [](const cBuildingOptions& r, const StoredContext& at) {
    return FieldsRoundTrip(static_cast<const T&>(r), T(), at);
  };
}

struct Kind {
  const char* name;
  Make empty;
  Make filled;
  // Every sum starts with the 16 bytes of the common part: kind 4, building id 2, cell 2 + 2,
  // owner 2, heading 4. A city adds 3 + 4 + 2 + 5 + 2 and comes to 32.
  size_t size;  // without the event scripts
  RoundTrip roundTrip;
};

// Order and names both matter to the tests below: one takes the village by its index 2, another
// picks "site" and "portal" by name.
std::vector<Kind> Kinds() {
  return {
      {"lair", [] { return std::make_unique<cLairOptions>(); },
       [] {
         return Filled<cLairOptions>([](cLairOptions& o) {
           o.m_aligned = 1;
           o.m_alignedSide = 4;
           o.m_startCandidate = 1;
           o.m_typeMode = cLairOptions::kRandomType;
           o.m_typeId = 12;
           o.m_portalCount = 3;
         });
       },
       16 + 3 + 4 + 2 + 2, AsKind<cLairOptions>()},
      {"city", [] { return std::make_unique<cCityOptions>(); },
       [] {
         return Filled<cCityOptions>([](cCityOptions& o) {
           o.m_aligned = 1;
           o.m_alignedSide = 2;
           o.m_startCandidate = 1;
           o.m_typeMode = cCityOptions::kRandomOfAll;
           o.m_typeId = 40;
           o.m_siteCount = 4;
           const uint8_t flags[5] = {0, 1, 0, 1, 0};
           std::memcpy(o.m_reservedFlags, flags, 5);
         });
       },
       16 + 3 + 4 + 2 + 5 + 2, AsKind<cCityOptions>()},
      {"village", [] { return std::make_unique<cVillageOptions>(); },
       [] {
         return Filled<cVillageOptions>([](cVillageOptions& o) {
           o.m_typeMode = 1;
           o.m_typeId = 9;
         });
       },
       16 + 4 + 2, AsKind<cVillageOptions>()},
      {"portal", [] { return std::make_unique<cPortalOptions>(); },
       [] {
         return Filled<cPortalOptions>([](cPortalOptions& o) {
           o.m_parentId = 1234;
           o.m_typeId = 77;
           o.m_randomType = 1;
         });
       },
       16 + 2 + 2 + 1, AsKind<cPortalOptions>()},
      {"site", [] { return std::make_unique<cSiteOptions>(); },
       [] {
         return Filled<cSiteOptions>([](cSiteOptions& o) {
           o.m_typeId = 5;
           o.m_parentId = 99999;
           o.m_randomType = 1;
         });
       },
       16 + 2 + 4 + 1, AsKind<cSiteOptions>()},
      {"demonstone", [] { return std::make_unique<cDemonStoneOptions>(); },
       [] { return Filled<cDemonStoneOptions>([](cDemonStoneOptions& o) { o.m_typeId = 31; }); }, 16 + 2,
       AsKind<cDemonStoneOptions>()},
      {"strategic point", [] { return std::make_unique<cStrategicPointOptions>(); },
       [] { return Filled<cStrategicPointOptions>([](cStrategicPointOptions& o) { o.m_typeId = 33; }); }, 16 + 2,
       AsKind<cStrategicPointOptions>()},
  };
}

// The twelve names as the double writes them: two named, ten empty.
const size_t kScripts = 12 * 4 + std::strlen("OnTowerTaken") + std::strlen("OnTowerRazed");

// Stores each filled record and checks the bytes first, then the loaded copy, so an error made the
// same way in saving and loading is still caught by the fixed offsets.
TEST_F(cBuildingOptionsTest, EveryKindRoundTripsAtTheCurrentVersion) {
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.name);
    auto filled = k.filled();
    const Bytes stored = Stored(*filled);
    // The scripts take 12 * 4 + 12 + 12 = 72 bytes, so a lair of 27 bytes is stored in 99.
    EXPECT_EQ(stored.size(), k.size + kScripts);
    // The common part: kind, live building, cell, owner, heading.
    EXPECT_EQ(le_i32(&stored[0]), filled->m_kind);
    EXPECT_EQ(le_i16(&stored[4]), 321);
    EXPECT_EQ(le_i16(&stored[6]), 17);
    EXPECT_EQ(le_i16(&stored[8]), 42);
    EXPECT_EQ(le_i16(&stored[10]), 3);

    auto back = k.empty();
    ByteStream in(stored);
    ASSERT_EQ(back->Load(in, ScenarioAt(91)), kStoredOk);
    // The load has to end exactly at the last byte; in a list of records a wrong length would
    // shift everything that follows.
    EXPECT_EQ(in.Position(), static_cast<int32_t>(stored.size()));
    EXPECT_EQ(back->GetTypeId(), filled->GetTypeId());
    EXPECT_FLOAT_EQ(back->m_heading, 1.5f);
    EXPECT_STREQ(back->m_eventScripts.m_slots[cBuildingEventScripts::ON_RAZE].GetFunction().GetText(), "OnTowerRazed");
    // Storing the copy again covers the stored fields that have no check of their own above.
    EXPECT_EQ(Stored(*back), stored);
  }
}

// Version 4 is a layout in which sites and portals have no event scripts, so the field lists are
// tried with and without them.
TEST_F(cBuildingOptionsTest, EveryKindRoundTripsThroughItsFieldListAtEachVersionAndFileKind) {
  for (const Kind& k : Kinds())
    for (const StoredContext at : {ScenarioAt(91), SavedGameAt(91), ScenarioAt(4)}) {
      SCOPED_TRACE(std::string(k.name) + " at version " + std::to_string(at.version));
      EXPECT_TRUE(k.roundTrip(*k.filled(), at));
    }
}

TEST_F(cBuildingOptionsTest, ACitysReservedFlagsStandBeforeItsSiteCount) {
  cCityOptions city;
  // The two bytes differ, so a swapped byte order would read as 0x0201 and fail.
  city.m_siteCount = 0x0102;
  const uint8_t flags[5] = {9, 8, 7, 6, 5};
  std::memcpy(city.m_reservedFlags, flags, 5);
  const Bytes stored = Stored(city);
  // The flags start after 16 + 3 + 4 + 2 = 25 bytes and fill 25 to 29, which puts the site count
  // at 30.
  EXPECT_EQ(Bytes(stored.begin() + 25, stored.begin() + 30), Bytes(flags, flags + 5));
  EXPECT_EQ(le_i16(&stored[30]), 0x0102);
}

TEST_F(cBuildingOptionsTest, SitesAndPortalsCarryEventScriptsFromVersionFive) {
  for (const Kind& k : Kinds()) {
    const std::string name = k.name;
    if (name != "site" && name != "portal") continue;
    SCOPED_TRACE(name);
    const Bytes v4 = Stored(*k.filled(), ScenarioAt(4));
    EXPECT_EQ(v4.size(), k.size);
    auto back = k.empty();
    ByteStream in(v4);
    ASSERT_EQ(back->Load(in, ScenarioAt(4)), kStoredOk);
    EXPECT_EQ(in.Position(), static_cast<int32_t>(v4.size()));
    // The filled record did name this script; it comes back empty because the version 4 bytes have
    // no place for it.
    EXPECT_TRUE(back->m_eventScripts.m_slots[cBuildingEventScripts::ON_RAZE].IsEmpty());
    // Saved again at the current version the record writes them.
    EXPECT_EQ(Stored(*back).size(), k.size + 12 * 4);
  }
}

TEST_F(cBuildingOptionsTest, DamagedRecordsAreRefusedAndChangeNothing) {
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.name);
    const Bytes good = Stored(*k.filled());
    auto record = k.empty();
    // The stored records have owner 3, so a load that fails after writing the owner would be
    // noticed.
    record->m_owner = 5;
    const Bytes before = Stored(*record);
    // Tries every length from nothing to one byte short. The same record is used for all of them,
    // so a change left by one failed load would also break the later comparisons.
    for (size_t cut = 0; cut < good.size(); ++cut) {
      SCOPED_TRACE(cut);
      ByteStream in(Bytes(good.begin(), good.begin() + cut));
      EXPECT_NE(record->Load(in, ScenarioAt(91)), kStoredOk);
      EXPECT_EQ(Stored(*record), before);
    }
  }
}

TEST_F(cBuildingOptionsTest, ResetOwnerLeavesTheRecordAndItsBuildingNeutral) {
  // Id and side match what FillBase writes, so the record finds this building as its own.
  cMapObjectActiveInstance* building = scenario_doubles::PlaceBuilding(321, 3);
  ASSERT_NE(building, nullptr);
  auto city = Filled<cCityOptions>([](cCityOptions& o) {
    o.m_aligned = 1;
    o.m_alignedSide = 3;
    o.m_startCandidate = 1;
    o.m_typeMode = cCityOptions::kRandomOfAge;
  });
  city->ResetOwner();
  auto& c = static_cast<cCityOptions&>(*city);
  EXPECT_EQ(c.m_owner, 8);
  EXPECT_EQ(c.m_aligned, 0);
  // 255 marks that no side is aligned; 0 would name the first side.
  EXPECT_EQ(c.m_alignedSide, 255);
  EXPECT_EQ(c.m_startCandidate, 0);
  EXPECT_EQ(c.m_typeMode, cCityOptions::kFixedType);
  EXPECT_EQ(building->m_side, 8);

  // Ids outside the object table name no building; a neutral building is left alone.
  const struct {
    int16_t id;
    int16_t buildingSide;
  } cases[] = {{-2, 3}, {321, 8}};
  for (const auto& k : cases) {
    // Each case starts with a new object manager, and the building pointer is set again because
    // the old one must not be used past this point.
    cActiveObjectInstanceManager::DestroyInstance();
    building = scenario_doubles::PlaceBuilding(k.id, k.buildingSide);
    cSiteOptions site;
    site.m_instanceId = k.id;
    site.m_randomType = 1;
    site.ResetOwner();
    // The record's own fields are reset whether or not a building was found for it.
    EXPECT_EQ(site.m_randomType, 0);
    // No building may have been placed for the id -2, so the side is compared only when there is
    // one.
    if (building) {
      EXPECT_EQ(building->m_side, k.buildingSide);
    }
  }
}

TEST_F(cBuildingOptionsTest, CopiedEventScriptsOutliveTheRecord) {
  cBuildingEventScripts building;
  {
    // Index 2 is the village. The record and the first copy both end with this block, so the names
    // checked afterwards must belong to the outer object.
    auto record = Kinds()[2].filled();
    cBuildingEventScripts copy;
    record->CopyEventScripts(&copy);
    building = copy;
  }
  EXPECT_STREQ(building.m_slots[cBuildingEventScripts::ON_CAPTURE].GetFunction().GetText(), "OnTowerTaken");
  EXPECT_STREQ(building.m_slots[cBuildingEventScripts::ON_RAZE].GetFunction().GetText(), "OnTowerRazed");
  EXPECT_TRUE(building.m_slots[cBuildingEventScripts::ON_CREATE].IsEmpty());
}

}  // namespace QM_FILE_LOCAL
