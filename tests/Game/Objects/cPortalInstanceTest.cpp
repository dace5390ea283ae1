// The portal: blood for a demon owner only, the building it stands in for kept in saved records
// after version 54, and the armies an upgraded portal pushes out of its new footprint.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "Game/Scenario/cGameSide.h"
#include "InstanceMapFixture.h"
#include "ResourceModFixture.h"
#include "Platform/win32/LittleEndian.h"

namespace QM_FILE_LOCAL {

// The order of the two ids matters: an upgrade turns 2141 into the type before it, 2140.
const int16_t kRift = 2140, kGate = 2141;

// The two records add 3 and 2 to the blood income. They are only parsed here; a test attaches them
// to the portals it wants to measure.
class PortalTest : public ResourceModFixture {
protected:
  void SetUp() override {
    SetUpWithMods(R"(<Mod type="resource" bloodincome_add="3"/>
                  <Mod type="resource" bloodincome_add="2"/>)");
  }
  // The pending id is preset to 123, so a load that leaves the field alone can be told from one
  // that sets it to -1.
  static std::unique_ptr<cPortalInstance> LoadOf(const std::vector<unsigned char>& bytes, int32_t version, bool* ok) {
    std::unique_ptr<cPortalInstance> b(new cPortalInstance());
    b->m_pendingBuildingId = 123;
    *ok = LoadInto(b.get(), bytes, version);
    return b;
  }
};

// Both portals carry the same records, so only the owner's race can make the difference. The
// income is 3 + 2 = 5 a minute, which is one unit every 60000 / 5 = 12000 ms; starting at 1000,
// the first is due at 13000.
TEST_F(PortalTest, OnlyADemonPortalYieldsBloodOneUnitEveryTwelveSeconds) {
  MakeSide(0, cSide::kMortal);
  MakeSide(1, cSide::kDemon);
  cPortalInstance* mortal = Table()->CreatePortal(kGate, 0, 1);
  cPortalInstance* demon = Table()->CreatePortal(kGate, 1, 1);
  ASSERT_TRUE(mortal && demon);
  for (cPortalInstance* p : {mortal, demon}) {
    p->ClearModifications();  // without the demo gate's own yield: only the test's records count
    // The list holds pointers to records owned by the fixture, which is why it is emptied at the
    // end of the test.
    p->m_typeMods.push_back(&m_records[0]);
    p->m_typeMods.push_back(&m_records[1]);
    // 777 is neither -1 nor a due time, so it shows whether ApplyUpkeep wrote to the slot.
    p->m_kindTimers[0] = p->m_kindTimers[1] = 777;
  }
  EXPECT_FLOAT_EQ(mortal->GetBloodIncome(), 0.0f);
  mortal->ApplyUpkeep(1000);
  EXPECT_EQ(mortal->m_kindTimers[0], -1);
  EXPECT_EQ(mortal->m_kindTimers[1], -1);

  EXPECT_FLOAT_EQ(demon->GetBloodIncome(), 5.0f);
  EXPECT_FLOAT_EQ(demon->GetSoulsIncome(), 0.0f);
  // -1 stands for no time set, so the next update has to work one out.
  demon->m_kindTimers[1] = -1;
  demon->ApplyUpkeep(1000);
  EXPECT_EQ(demon->m_incomePerMinute[cResourceAmounts::BLOOD], 5);
  EXPECT_EQ(demon->m_kindTimers[0], -1);
  EXPECT_EQ(demon->m_kindTimers[1], 13000);
  demon->ApplyUpkeep(4000);
  EXPECT_EQ(demon->m_kindTimers[1], 13000) << "a set time is kept";
  for (cPortalInstance* p : {mortal, demon}) p->m_typeMods.clear();
}

// The pending id is the last four bytes of the record, which lets the test compare and damage it
// without knowing the rest of the layout.
TEST_F(PortalTest, ThePendingBuildingIsStoredAfterVersion54AndCheckedOnLoad) {
  cPortalInstance* portal = Table()->CreatePortal(kGate, 8, 1);
  ASSERT_TRUE(portal);
  portal->m_pendingBuildingId = 7;
  bool ok = false;
  std::vector<unsigned char> bytes = SaveOf(portal, 91);
  std::unique_ptr<cPortalInstance> back = LoadOf(bytes, 91, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(back->m_pendingBuildingId, 7);
  const std::vector<unsigned char> again = SaveOf(back.get(), 91);
  EXPECT_EQ(std::vector<unsigned char>(again.end() - 4, again.end()),
            std::vector<unsigned char>(bytes.end() - 4, bytes.end()));

  // Version 54 is the last without the field: 55 is exactly four bytes longer, and loading a 54
  // record gives -1, no pending building.
  const std::vector<unsigned char> old = SaveOf(portal, 54);
  EXPECT_EQ(SaveOf(portal, 55).size() - old.size(), size_t(4));
  back = LoadOf(old, 54, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(back->m_pendingBuildingId, -1);

  // -2 lies just below the -1 that means none, and the other two are too large to be an instance
  // id.
  const int32_t badIds[] = {-2, kMaxInstances, 0x7FFFFFFF};
  for (int32_t bad : badIds) {
    std::vector<unsigned char> damaged = bytes;
    // Only the last four bytes change, so a refusal can come from nothing but the pending id.
    put_le32(&damaged[damaged.size() - 4], static_cast<uint32_t>(bad));
    LoadOf(damaged, 91, &ok);
    EXPECT_FALSE(ok) << bad;
  }
  // Two of the field's four bytes are left, so the stream ends in the middle of it.
  bytes.resize(bytes.size() - 2);
  LoadOf(bytes, 91, &ok);
  EXPECT_FALSE(ok) << "cut short";
}

// The offset from the centre is multiplied by the reach over the whole part of the distance. For
// (22,22) the offset is (2,2), the distance 2.8 counts as 2, and 4 / 2 = 2 doubles the offset to
// (4,4), giving (24,24). A distance of zero leaves the army where it is.
TEST_F(PortalTest, ArmiesArePushedOutAlongTheirLineToTheNewReach) {
  const struct {
    GridPos army, expected;
  } table[] = {{GridPos(22, 20), GridPos(24, 20)},
               {GridPos(20, 18), GridPos(20, 16)},
               {GridPos(22, 22), GridPos(24, 24)},  // distance 2.8, whole part 2
               {GridPos(21, 22), GridPos(22, 24)},
               {GridPos(20, 20), GridPos(20, 20)}};  // on the centre: no line to follow
  for (const auto& c : table) {
    const GridPos out = cPortalInstance::PushedCell(GridPos(20, 20), c.army, 4);
    EXPECT_EQ(out, c.expected) << c.army.x << "," << c.army.y;
  }
}

TEST_F(PortalTest, ADyingPortalTakesTheBuildingItStoodInForWithIt) {
  cPortalInstance* portal = Table()->CreatePortal(kGate, 8, 1);
  cPortalInstance* old = Table()->CreatePortal(kRift, 8, 1);
  ASSERT_TRUE(portal && old);
  // The id is copied first because the release deletes the object and leaves the old pointer
  // dangling.
  const InstanceId oldId = old->m_id;
  portal->m_pendingBuildingId = oldId;
  portal->ReleasePendingBuilding();
  EXPECT_EQ(Table()->GetObject(oldId), nullptr);
  EXPECT_EQ(portal->m_pendingBuildingId, -1);
  portal->ReleasePendingBuilding();  // nothing left to release
  // Releasing twice must not touch the portal itself.
  EXPECT_EQ(Table()->GetObject(portal->m_id), portal);
}

TEST_F(PortalTest, ABuiltTransformingPortalBecomesTheTypeBeforeItUnderTheSameId) {
  MakeSide(1, cSide::kDemon);
  cPortalInstance* gate = Table()->CreatePortal(kGate, 1, 0);
  ASSERT_TRUE(gate);
  // The id is the only link that survives the upgrade, since the gate is deleted during Update.
  const InstanceId id = gate->m_id;
  // The upgrade waits for the end of the update that completed the construction: it deletes the
  // portal that runs it.
  gate->m_upgradeDue = 1;
  gate->Update(100, 100);
  // From here on gate must not be used; the new portal is looked up under the old id.
  cPortalInstance* rift = dynamic_cast<cPortalInstance*>(Table()->GetObject(id));
  ASSERT_TRUE(rift);
  EXPECT_EQ(rift->m_typeId, kRift);
  EXPECT_EQ(rift->m_side, 1);
  EXPECT_EQ(rift->m_complete, 1);
  EXPECT_EQ(rift->m_upgradeDue, 0);
  // The type before the first portal is none: the portal stays as it is.
  EXPECT_EQ(rift->RunUpgrade(), nullptr);
  EXPECT_EQ(Table()->GetObject(id), rift);
  EXPECT_EQ(rift->m_typeId, kRift);
}

// The armies an upgrade took off the map, pushed out to the new reach; none is left inside the
// footprint.
class PortalArmyTest : public InstanceMapFixture {
protected:
  void SetUp() override {
    InstanceMapFixture::SetUp();
    MakeFlat(64, 64);
  }
  void TearDown() override {
    // The instances go before the base fixture takes down what it set up.
    cActiveObjectInstanceManager::DestroyInstance();
    InstanceMapFixture::TearDown();
  }
};

// An army at distance 2 is moved to reach 4, from (22,20) to (24,20), and ResettleArmy then puts
// it on that cell. For an id without an object it returns false.
TEST_F(PortalArmyTest, AnArmyTwoCellsOutIsPushedToFourOrLeaves) {
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const GridPos centre(20, 20);
  // The army is made directly under id 5, so the same number can be handed to ResettleArmy.
  ASSERT_TRUE(table->CreateBlankArmy(5));
  const GridPos pushed = cPortalInstance::PushedCell(centre, GridPos(22, 20), 4);
  ASSERT_EQ(pushed, GridPos(24, 20));
  EXPECT_TRUE(cPortalInstance::ResettleArmy(5, pushed));
  ASSERT_NE(table->GetObject(5), nullptr);
  EXPECT_EQ(table->GetObject(5)->m_gridPos, pushed);
  EXPECT_FALSE(cPortalInstance::ResettleArmy(6, pushed)) << "an id that names nothing";
}

}  // namespace QM_FILE_LOCAL
