/*
 * Drives buildings through construction, collapse, repair, attachment, rally points and storage by
 * setting fields directly and calling the update methods with chosen times. Time-based steps
 * measure from the table's m_previousTickTime, so a test sets that before it updates a building.
 * The storage tests write a building to memory, read it into a fresh object and compare fields or
 * bytes, for both saved games and scenarios and at several versions. The repair tests add a side
 * with a player and gold, and check the same repair as host, as client and as network message.
 */
#include "Game/Objects/cBuildingInstance.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "Engine/ParticleEffect.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/Plane.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Objects/RepairMessage.h"
#include "Game/Displays/cMapObjectDisplay.h"
#include "Game/Rules/ParticleScriptFolder.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Multiplayer/NetLog.h"
#include "ObjectsFixture.h"
#include "tests/Game/StoredRoundTrip.h"
#include "TempFolder.h"

namespace QM_FILE_LOCAL {

using Bytes = std::vector<unsigned char>;

const int16_t kLairType = 2000;

// Shared helpers for the tests below. SaveOf and LoadOf form a pair: one turns a building into
// bytes, the other turns bytes into a new lair, and both must be given the same version and kind
// of file.
class BuildingTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemo();
  }
  // A lair of side 2 whose type takes that many seconds to build.
  static cBuildingInstance* Lair(int16_t buildSeconds, uint8_t complete, InstanceId id = -1) {
    // The build time belongs to the type, which all lairs share, and is written before the lair is
    // created because the new building takes its remaining work from it: 10 seconds become 10000
    // ms.
    auto* type = dynamic_cast<cMapObjectActive*>(cActiveObjectManager::GetInstance()->GetTypeById(kLairType));
    if (!type) return nullptr;
    type->m_stats.m_time = buildSeconds;
    return Table()->CreateLair(kLairType, 2, complete, id);
  }
  static StoredContext At(int32_t version, bool savedGame) {
    return savedGame ? SavedGameAt(version) : ScenarioAt(version);
  }
  // Without a status pointer a failed save fails the test here. Tests that expect a failure pass
  // the pointer and judge the result themselves.
  static Bytes SaveOf(cBuildingInstance* b, int32_t version, bool savedGame, int16_t* status = nullptr) {
    cMemoryFile out;
    Empty(out);
    const int16_t saved = b->Save(out, At(version, savedGame));
    if (status)
      *status = saved;
    else
      EXPECT_EQ(saved, kStoredOk);
    return Contents(out);
  }
  // The object is returned even when the load fails, so a test can look at the state a refused
  // record leaves behind. It is created as a lair, so only a lair's bytes belong here.
  static std::unique_ptr<cBuildingInstance> LoadOf(const Bytes& bytes, int32_t version, bool savedGame, bool* ok) {
    cMemoryFile in;
    Fill(in, bytes);
    std::unique_ptr<cBuildingInstance> b(new cLairInstance());
    *ok = b->Load(in, At(version, savedGame)) == kStoredOk;
    return b;
  }
  // Values in every field the building's record carries, none of them a default.
  static void Fingerprint(cBuildingInstance* b) {
    // The three entries differ, so a record that skips or reorders one is noticed: maxBuildings
    // becomes 3, 4, 5.
    for (int i = 0; i < 3; ++i) {
      b->m_values.maxBuildings[i] = static_cast<int16_t>(3 + i);
      b->m_values.prodFactor[i] = 1.25f + i;
      b->m_values.constructFactor[i] = 0.5f + i;
    }
    b->m_garrisonCount = 2;
    b->m_collapseHold = 1;
    b->m_sinkDepth = -3.5f;
    b->m_collapseStart = 100;
    b->m_collapseEnd = 900;
    b->m_wreckTime = 77;
    b->m_scripts.m_slots[cBuildingEventScripts::ON_CAPTURE].SetFunction("Captured");
    b->m_scripts.m_slots[cBuildingEventScripts::ON_RAZE].SetFunction("Razed");
    b->m_garrisonLoad = 6;
    b->m_complete = 0;
    b->m_constructionPercent = 40;
    // The offsets keep the per-side arrays apart: side 3 has 3 spies, 13 ambassadors and 23
    // succubi, so reading one array in place of another changes the bytes saved again.
    for (int s = 0; s < 8; ++s) {
      b->m_sideBytes[s] = static_cast<uint8_t>(s + 1);
      b->m_spiesInside[s] = s;
      b->m_ambassadorsInside[s] = 10 + s;
      b->m_succubiInside[s] = 20 + s;
      b->m_disposition[s] = -s;
      b->m_sideCooldowns[s][1] = 300 + s;
    }
    b->m_repairing = 1;
    b->m_incomePerMinute[4] = 12;
    b->m_stock.m_amount[cResourceAmounts::GOLD] = 250.0f;
    b->m_stock.m_owner = 8;
    b->m_actionCooldown = 4000;
    // The camp record is optional and absent until allocated, so it has to be created before its
    // fields can be filled.
    b->m_campRecord.reset(new CampRecord());
    b->m_campRecord->captured[2] = 1;
    b->m_campRecord->countdown[7] = 1234;
    // Index 8 is the neutral side, one past the eight sides that the loop above fills.
    b->m_damageBySide[8] = 40;
    b->m_lastHitBySide[1] = 5000;
    b->m_canUpgrade = 0;
    b->m_repairable = 0;
    b->m_rallyPoints = {GridPos(9, 8), GridPos(1, 2)};
    b->m_spawnHold = 3;
    b->m_garrisonBonus = 4;
  }
  // A kind's record through its own Save and Load into a fresh object of its class; a failure
  // shows both records field by field.
  template <class K>
  static ::testing::AssertionResult KindRoundTrip(K& filled, const StoredContext& at) {
    // The fresh object has the same concrete class, so the kind's own Save and Load run and its
    // extra fields take part.
    K fresh;
    const auto save = [&](K& b, cFile& f) { return b.Save(f, at); };
    const auto load = [&](K& b, cFile& f) { return b.Load(f, at); };
    ::testing::AssertionResult result = SaveLoadRoundTrip(filled, fresh, save, load);
    if (!result) result << "\nsaved:\n" << DumpRecord(filled, at) << "loaded:\n" << DumpRecord(fresh, at);
    return result;
  }
};

// A lair of a mortal side 2 played by network player 5, with gold in stock and half its life.
class RepairTest : public BuildingTest {
protected:
  void SetUp() override {
    BuildingTest::SetUp();
    cGameScenarioData* scenario = cGameScenarioData::GetInstance();
    // The side must exist before it can be given a player and gold, and the lair is created for
    // that side afterwards.
    ASSERT_TRUE(scenario->CreateSide(2));
    side = scenario->GetGameSide(2);
    side->m_race = 0;
    side->m_playerId = 5;
    lair = Lair(1, 1);
    ASSERT_NE(lair, nullptr);
    auto* type = const_cast<cMapObjectActive*>(lair->m_type);
    // With no gold cost in the type, the repair falls back to the price of 200 that the sums below
    // use.
    type->m_stats.m_cost.m_amount[cResourceAmounts::GOLD] = 0.0f;  // priced at 200
    maxLife = lair->m_stats.m_maxLife[cObjectStats::FINAL];
    // Half of more than 20 leaves room for over 10 points of life, so the steps of 6.75 and 10
    // below are not cut off at the maximum.
    ASSERT_GT(maxLife, 20.0f);
    lair->m_stats.m_life = maxLife / 2.0f;
    for (float& r : lair->m_stats.m_healthRegen) r = 0.0f;  // only the repair adds life
    side->m_resources.m_amount[cResourceAmounts::GOLD] = 1000.0f;
  }
  float Gold() const { return side->m_resources.m_amount[cResourceAmounts::GOLD]; }
  // Sets the start of the step by hand and updates only this lair, so the table's other work does
  // not run and the elapsed time is exactly to - from.
  void Tick(int32_t from, int32_t to) {
    Table()->m_previousTickTime = from;
    lair->Update(to, to);
  }
  NetLog net;
  cGameSide* side = nullptr;
  cBuildingInstance* lair = nullptr;
  float maxLife = 0.0f;
};

TEST_F(RepairTest, ARepairStepsAtMostEvery300MsAndIsPaidByTheOwner) {
  lair->m_repairing = 1;
  // The first update while repairing adds no life; it just records the time from which the next
  // step is measured.
  Tick(900, 1000);
  EXPECT_EQ(lair->m_repairTime, 1000) << "the clock starts";
  Tick(1000, 1300);
  EXPECT_FLOAT_EQ(lair->m_stats.m_life, maxLife / 2.0f) << "300 ms is not more than 300 ms";
  // The refused update at 1300 left the clock at 1000, so 450 ms count here: at 15 life per second
  // that is 6.75.
  Tick(1300, 1450);
  EXPECT_FLOAT_EQ(lair->m_stats.m_life, maxLife / 2.0f + 6.75f);
  // The owner pays in proportion to the life added: 6.75 / maxLife of the full price of 200.
  EXPECT_NEAR(Gold(), 1000.0f - 6.75f / maxLife * 200.0f, 1e-3f) << "a type without a gold cost is priced at 200";
  // The log line shows the whole part of the amount, 6 of 6.75.
  EXPECT_TRUE(net.Has("Sending Repair: B=" + std::to_string(lair->m_id) + ", L=6"));
  EXPECT_EQ(lair->m_repairSignShown, 1) << "the repair sign shows while it is repaired";

  side->m_resources.m_amount[cResourceAmounts::GOLD] = 0.0f;
  const float life = lair->m_stats.m_life;
  // 350 ms is enough for a step to fall due, so it is the missing gold that ends the repair and
  // not the waiting time.
  Tick(1450, 1800);
  EXPECT_EQ(lair->m_repairing, 0) << "an owner who cannot pay stops it";
  EXPECT_EQ(lair->m_repairTime, -1);
  EXPECT_FLOAT_EQ(lair->m_stats.m_life, life);
  // The stop is sent too, with an amount of 0, so that clients end the repair as well.
  EXPECT_TRUE(net.Has("Sending Repair: B=" + std::to_string(lair->m_id) + ", L=0"));
  // The sign is checked after one more update, since it follows the repair state from tick to
  // tick.
  Tick(1800, 1816);
  EXPECT_EQ(lair->m_repairSignShown, 0);

  side->m_resources.m_amount[cResourceAmounts::GOLD] = 1000.0f;
  // One point is missing, while the 1000 ms step below would add 15, so the step has to be cut to
  // what is needed.
  lair->m_stats.m_life = maxLife - 1.0f;
  lair->m_repairing = 1;
  Tick(1816, 2000);
  Tick(2000, 3000);
  EXPECT_FLOAT_EQ(lair->m_stats.m_life, maxLife) << "never beyond the maximum";
  Tick(3000, 3016);
  EXPECT_EQ(lair->m_repairing, 0) << "a whole building stops";
}

TEST_F(RepairTest, TheRepairPriceFollowsTheRaceAndTheBuildCost) {
  auto* type = const_cast<cMapObjectActive*>(lair->m_type);
  type->m_stats.m_cost.m_amount[cResourceAmounts::STONE] = 500.0f;
  // For race 0 the price is gold alone: one point of life costs 200 / maxLife, and the 500 stone
  // in the type's cost is not asked for.
  cResourceAmounts mortal = lair->GetRepairCost(1.0f);
  EXPECT_FLOAT_EQ(mortal.m_amount[cResourceAmounts::GOLD], 200.0f / maxLife);
  EXPECT_EQ(mortal.m_owner, cResourceAmounts::NO_OWNER);
  side->m_race = 1;
  // Race 1 pays the type's own cost in proportion. Repairing maxLife points is the whole price, so
  // 500 stone, and no gold because the type asks for none.
  cResourceAmounts demon = lair->GetRepairCost(maxLife);
  EXPECT_FLOAT_EQ(demon.m_amount[cResourceAmounts::STONE], 500.0f) << "a full repair costs the building's price";
  EXPECT_FLOAT_EQ(demon.m_amount[cResourceAmounts::GOLD], 0.0f);
}

TEST_F(RepairTest, TheHostTakesRequestsAndClientsTakeTheHostsSteps) {
  // The first argument says whether the call is a request reaching the host (true) or the host's
  // step reaching a client (false). A request may only start or stop the repair; the result tells
  // whether it was taken.
  EXPECT_TRUE(lair->ApplyRepair(true, 0.0f, 1));
  EXPECT_EQ(lair->m_repairing, 1);
  EXPECT_FALSE(lair->ApplyRepair(true, 0.0f, 1)) << "the looped copy finds it repairing";
  EXPECT_FALSE(lair->ApplyRepair(true, 5.0f, 1)) << "steps are the host's own";
  // Stopping also resets the clock to -1, so a later repair starts its timing afresh instead of
  // counting the pause.
  EXPECT_TRUE(lair->ApplyRepair(true, 0.0f, 0));
  EXPECT_EQ(lair->m_repairTime, -1);
  lair->m_repairable = 0;
  EXPECT_FALSE(lair->ApplyRepair(true, 0.0f, 1)) << "a building that may not be repaired";
  EXPECT_EQ(lair->m_repairing, 0);

  const float gold = Gold();
  // A client starts repairing, adds the life and takes the gold in one call, because the host's
  // message carries the result and the client computes no step of its own.
  EXPECT_TRUE(lair->ApplyRepair(false, 10.0f, 1));
  EXPECT_EQ(lair->m_repairing, 1);
  EXPECT_FLOAT_EQ(lair->m_stats.m_life, maxLife / 2.0f + 10.0f);
  EXPECT_NEAR(Gold(), gold - 10.0f / maxLife * 200.0f, 1e-3f);
  // The amount is more than what is missing, and the life is still held at the maximum.
  EXPECT_TRUE(lair->ApplyRepair(false, maxLife, 1));
  EXPECT_FLOAT_EQ(lair->m_stats.m_life, maxLife);
  EXPECT_TRUE(lair->ApplyRepair(false, 0.0f, 0));
  EXPECT_EQ(lair->m_repairing, 0);
}

TEST_F(RepairTest, OnlyTheHostOrTheBuildingsOwnerIsHeard) {
  const struct {
    uint32_t sender;
    bool onHost;
    bool heard;
  } cases[] = {
      {5, true, true},    // the owner's request
      {9, true, true},    // the host itself
      {6, true, false},   // another player's request
      {7, false, true},   // the host's word on a client
      {5, false, false},  // the owner cannot tell a client
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sender);
    // In these calls 9 is the host's own player id and 7 the host as a client knows it. The
    // function returns null when the sender is heard and a reason otherwise.
    EXPECT_EQ(RefuseRepair(c.sender, *lair, c.onHost, 9, 7) == nullptr, c.heard);
  }
  // Sender 0 equals the unknown host's 0, so a plain comparison of the two would let the message
  // through.
  EXPECT_NE(RefuseRepair(0, *lair, false, 9, 0), nullptr) << "no host known";
  // A computer side has player -1, so player 5, who was its owner a moment ago, no longer counts.
  side->m_playerId = -1;
  EXPECT_NE(RefuseRepair(5, *lair, true, 9, 7), nullptr) << "a computer side's building";

  // Through the dispatcher's handler, on this machine, the host of a game without a session.
  side->m_playerId = 5;
  cRepairMessage m;
  m.building = lair->m_id;
  m.repairing = 1;
  HandleNetMessage(316, 6, m);
  EXPECT_EQ(lair->m_repairing, 0);
  EXPECT_TRUE(net.Has("dropped: the building is not the sender's"));
  // NaN makes any ordered comparison false, so a check such as "amount < 0" alone would not catch
  // it. Player 5 sends it, so the refusal is about the amount and not the sender.
  m.amount = std::nanf("");
  HandleNetMessage(316, 5, m);
  EXPECT_EQ(lair->m_repairing, 0);
  EXPECT_TRUE(net.Has("dropped: the repair is not a repair"));
  m.amount = 0.0f;
  // The amount is valid again, which leaves the unknown building as the single reason to drop the
  // message.
  m.building = 99999;
  HandleNetMessage(316, 5, m);
  EXPECT_TRUE(net.Has("building 99999 does not exist"));
  // With sender, amount and building all right, the same message finally starts the repair; this
  // shows that the drops above were not caused by the handler refusing everything.
  m.building = lair->m_id;
  HandleNetMessage(316, 5, m);
  EXPECT_EQ(lair->m_repairing, 1);
}

TEST_F(BuildingTest, ACollapsingWreckSinksAndStopsShortOfTheEnd) {
  ASSERT_TRUE(cMapSystem::GetInstance()->Initialize(20, 20));
  cBuildingInstance* stone = Table()->CreateBlankBuilding(BK_DEMONSTONE, 40);
  ASSERT_NE(stone, nullptr);
  stone->m_gridPos = GridPos(5, 5);
  // The expected depth is measured from the height under the cell, so the test does not depend on
  // how the empty map is shaped.
  const float ground = cMapSystem::GetInstance()->GetGridHeight(5, 5);
  stone->m_complete = 0;
  stone->m_collapsing = 1;
  // The depth is reached in proportion to the time: the collapse lasts 3000 ms, and at 2500 half
  // of it has passed, so the wreck is 15 below the rounded-down ground.
  stone->m_sinkDepth = -30.0f;
  stone->m_collapseStart = 1000;
  stone->m_collapseEnd = 4000;
  Table()->m_previousTickTime = 2000;
  stone->Update(2500, 2500);
  EXPECT_FLOAT_EQ(stone->m_position[2], std::floor(ground) - 15.0f);
  EXPECT_EQ(stone->m_constructionPercent, 0) << "a collapsing building builds nothing";
  stone->Update(4000, 4000);
  EXPECT_EQ(stone->m_collapseDone, 1);
  EXPECT_FLOAT_EQ(stone->m_position[2], std::floor(ground) - 15.0f) << "the last step is not drawn";
}

TEST_F(BuildingTest, ItsCompletionTellsTheSidesBuildings) {
  cBuildingInstance* other = Lair(1, 1);
  cBuildingInstance* lair = Lair(10, 0);
  ASSERT_TRUE(other && lair);
  // Cleared first, because creating buildings may already have marked it; only the completion
  // below may set it again.
  other->m_statsDirty = 0;
  Table()->m_previousTickTime = 0;
  lair->UpdateConstruction(20000);
  ASSERT_EQ(lair->m_complete, 1);
  EXPECT_EQ(other->m_statsDirty, 1) << "every building of the side is told";
}

// A building just begun starts with a quarter of its life; the life a saved game holds is its
// own, so loading it (and attaching its actors) quarters it no more.
TEST_F(BuildingTest, ALoadedBuildingJustBegunKeepsItsLife) {
  cBuildingInstance* lair = Lair(10, 0);
  ASSERT_TRUE(lair);
  ASSERT_EQ(lair->m_constructionPercent, 0);
  // The percentage is still 0, the state in which a new building gets its quarter of life. A
  // second quartering would turn these 40 into 10.
  lair->m_stats.m_life = 40.0f;
  bool ok = false;
  std::unique_ptr<cBuildingInstance> loaded = LoadOf(SaveOf(lair, 91, true), 91, true, &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(loaded->m_complete, 0);
  loaded->AttachActors();
  EXPECT_FLOAT_EQ(loaded->m_stats.m_life, 40.0f);
}

// The display's particles start on the actor once the building stands (the actor of its
// standing model, which a staged lair puts on as it is finished).
TEST_F(BuildingTest, CompletionStartsTheDisplaysParticlesOnTheActor) {
  ParticleScriptFolder scripts;
  ParticleScriptFolder::WriteNames({"glow"});
  ParticleScriptFolder::Load();
  cBuildingInstance* lair = Lair(10, 0);
  ASSERT_TRUE(lair && lair->m_display);
  DisplayParticle particle;
  // The name has to be loaded from the script folder above first, otherwise there would be no id
  // to look up.
  particle.particleId = ParticleSystemManager::LookupParticleSystemId("glow");
  particle.zOffset = 12;
  lair->m_display->m_particles.push_back(particle);
  Plane* plane = new Plane();
  plane->init(1, 0);
  ASSERT_TRUE(plane->setup(6, 2, 2, 3));
  ActorDef def;
  def.init_from_plane(plane, nullptr);
  Actor actor;
  actor.def = &def;
  actor.init();
  lair->m_actor = &actor;
  Table()->m_previousTickTime = 0;
  // 5000 of the 10000 ms is half the work, so the building is updated without being finished.
  lair->UpdateConstruction(5000);
  EXPECT_EQ(ParticleEffectList::count(), 0) << "nothing while unfinished";
  lair->UpdateConstruction(20000);
  ASSERT_EQ(lair->m_complete, 1);
  int32_t started = 0;
  // Effect ids start at 1 and a slot may be empty, hence the null check. The attached actor is
  // compared with the lair's current one, which completion may have replaced.
  for (int32_t id = 1; id <= ParticleEffectList::count(); ++id) {
    const ParticleEffect* e = ParticleEffectList::get(id);
    if (!e) continue;
    ++started;
    EXPECT_EQ(e->attached_actor, lair->m_actor);
    EXPECT_FLOAT_EQ(e->offset.z, 12.0f);
  }
  EXPECT_EQ(started, 1);
  // The particle was added to the display the lair points to, so it is taken off again to leave
  // that display as it was.
  lair->m_display->m_particles.pop_back();
  // The actor lives on the stack of this test, so the lair must let go of it before it is shut
  // down and goes out of scope.
  lair->m_actor = nullptr;
  actor.deinit();
}

TEST_F(BuildingTest, TheEditorRemovesAttachedBuildingsThroughItsScenario) {
  cBuildingInstance* parent = Lair(1, 1);
  cBuildingInstance* child = Lair(1, 1);
  ASSERT_TRUE(parent && child);
  const InstanceId childId = child->m_id;
  // All three entries are raised, so the effective limit allows the attachment at once without a
  // refresh.
  for (int16_t& m : parent->m_values.maxBuildings) m = 2;
  parent->AttachBuilding(childId);
  // The mode decides who deletes the attached building, so it is set before RemoveFromMap; the
  // next line makes sure the editor's scenario exists to do it.
  cGameMode::SetRunMode(ORVMain::MODE_EDITOR);
  cEditorScenarioData::GetInstance();
  parent->RemoveFromMap();
  EXPECT_EQ(Table()->GetObject(childId), nullptr) << "the scenario deleted it";
  EXPECT_EQ(parent->m_attachedCount, 0);
  EXPECT_TRUE(parent->m_attached.empty());
  cEditorScenarioData::DestroyInstance();
}

TEST_F(BuildingTest, ConstructionRaisesLifeWithTheWorkDone) {
  cBuildingInstance* lair = Lair(10, 0);
  ASSERT_NE(lair, nullptr);
  const float max = lair->m_stats.m_maxLife[cObjectStats::FINAL];
  EXPECT_FLOAT_EQ(lair->m_stats.m_life, max * 0.25f) << "an unfinished building starts at a quarter";
  EXPECT_EQ(lair->m_constructionLeft, 10000);
  Table()->m_previousTickTime = 0;
  lair->UpdateConstruction(6000);
  // Life rises from the starting quarter by the share of work done: 0.25 + 0.75 * 0.6 = 0.7 of the
  // maximum.
  EXPECT_EQ(lair->m_constructionPercent, 60);
  EXPECT_NEAR(lair->m_stats.m_life, max * 0.7f, 0.01f);
  EXPECT_EQ(lair->m_complete, 0);
  // The second step starts where the first ended. It brings 10000 ms for 4000 ms of work left, so
  // both percentage and life must stop at their limits.
  Table()->m_previousTickTime = 6000;
  lair->UpdateConstruction(16000);
  EXPECT_EQ(lair->m_constructionPercent, 100);
  EXPECT_EQ(lair->m_complete, 1);
  EXPECT_FLOAT_EQ(lair->m_stats.m_life, max) << "never beyond the maximum";
}

TEST_F(BuildingTest, TheConstructFactorScalesTheBuildTime) {
  const struct {
    float factor;
    int32_t elapsed;
    int16_t percent;
  } cases[] = {{2.0f, 5000, 100}, {2.0f, 2500, 50}, {1.0f, 5000, 50}, {0.0f, 9000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.factor);
    cBuildingInstance* lair = Lair(10, 0);
    ASSERT_NE(lair, nullptr);
    for (float& f : lair->m_values.constructFactor) f = c.factor;
    Table()->m_previousTickTime = 0;
    lair->UpdateConstruction(c.elapsed);
    EXPECT_EQ(lair->m_constructionPercent, c.percent);
    EXPECT_EQ(lair->m_complete, c.percent == 100 ? 1 : 0);
    Table()->DeleteObject(lair->m_id);
  }
}

TEST_F(BuildingTest, FinishingTheLastAttachedBuildingFreesTheParent) {
  cBuildingInstance* parent = Lair(10, 1);
  cBuildingInstance* first = Lair(10, 0);
  cBuildingInstance* second = Lair(10, 0);
  ASSERT_TRUE(parent && first && second);
  for (int16_t& m : parent->m_values.maxBuildings) m = 2;
  parent->AttachBuilding(first->m_id);
  parent->AttachBuilding(second->m_id);
  // Set to 0 by hand, as when attached work is under way, so the change to 1 can come only from
  // the completions below.
  parent->m_attachReady = 0;
  Table()->m_previousTickTime = 0;
  first->UpdateConstruction(20000);
  EXPECT_EQ(parent->m_attachReady, 0) << "another is still unfinished";
  // The previous tick time is still 0, so this building also gets the whole 20000 ms.
  second->UpdateConstruction(20000);
  EXPECT_EQ(parent->m_attachReady, 1);
}

TEST_F(BuildingTest, AttachedBuildingsKeepTheirLimitAndParent) {
  cBuildingInstance* parent = Lair(1, 1);
  cBuildingInstance* a = Lair(1, 1);
  cBuildingInstance* b = Lair(1, 1);
  cBuildingInstance* c = Lair(1, 1);
  ASSERT_TRUE(parent && a && b && c);
  for (int16_t& m : parent->m_values.maxBuildings) m = 2;
  parent->AttachBuilding(a->m_id);
  parent->AttachBuilding(b->m_id);
  // The limit is 2, so this call changes nothing: the count stays and the third building gets no
  // parent.
  parent->AttachBuilding(c->m_id);
  EXPECT_EQ(parent->m_attachedCount, 2);
  EXPECT_FALSE(parent->CanAttachMore());
  EXPECT_EQ(c->m_parent, kNoInstance);
  EXPECT_EQ(a->m_parent, parent->m_id);
  parent->AttachBuilding(12345);
  EXPECT_EQ(parent->m_attachedCount, 2) << "an id of no object";
  // A mismatch made on purpose: the child names a parent whose list does not hold it. Detaching
  // clears the child's link but must not lower the count.
  c->m_parent = parent->m_id;
  parent->DetachBuilding(c->m_id);
  EXPECT_EQ(c->m_parent, kNoInstance) << "not in the list, still cleared";
  EXPECT_EQ(parent->m_attachedCount, 2);
  Table()->DeleteObject(a->m_id);
  EXPECT_EQ(parent->m_attachedCount, 1) << "a deleted building leaves its parent";
}

TEST_F(BuildingTest, RallyLinesStartAtTheBuildingThenChainThePoints) {
  cBuildingInstance* lair = Lair(1, 1);
  ASSERT_NE(lair, nullptr);
  // A value that is no cell's position, which proves that the first line starts at the building's
  // exact place and not at its cell.
  lair->m_position[0] = 7.0f;
  lair->AddRallyPoint(GridPos(3, 4));
  lair->AddRallyPoint(GridPos(5, 4));
  ASSERT_EQ(lair->m_rallyLines.size(), 2u);
  EXPECT_EQ(lair->m_rallyLines[0]->m_start[0], 7.0f) << "from the actor's position";
  // A cell is 60 units wide, so the first point (3,4) lies at x = 180 and the second (5,4) at 300.
  // The second line begins where the first one ends.
  EXPECT_EQ(lair->m_rallyLines[1]->m_start[0], 180.0f);
  EXPECT_EQ(lair->m_rallyLines[1]->m_end[0], 300.0f);
  // Imitates the state after a load, when the points are there but their lines are not;
  // UpdateRallyLines has to build them from the points.
  lair->m_rallyLines.clear();
  lair->UpdateRallyLines(true);
  ASSERT_EQ(lair->m_rallyLines.size(), 2u) << "rebuilt after a load";
  EXPECT_EQ(lair->m_rallyLines[0]->m_visible, 1);
  lair->UpdateRallyLines(false);
  EXPECT_EQ(lair->m_rallyLines[1]->m_visible, 0);
  lair->ClearRallyPoints();
  EXPECT_TRUE(lair->m_rallyPoints.empty());
}

TEST_F(BuildingTest, ProductionOptionsAreFoundMortalRowFirst) {
  cBuildingInstance* lair = Lair(1, 1);
  ASSERT_NE(lair, nullptr);
  for (auto& row : lair->m_productionOptions)
    for (auto& list : row) list.clear();
  ProductionOption mortal, demon;
  // Both rows hold the same id with different limits, so the limit found tells which row was
  // searched first.
  mortal.id = demon.id = 77;
  mortal.limit = 1.9f;
  demon.limit = 5.0f;
  lair->m_productionOptions[0][1].push_back(mortal);
  lair->m_productionOptions[1][1].push_back(demon);
  ProductionOption* found = lair->FindProductionOption(1, 77);
  ASSERT_NE(found, nullptr);
  EXPECT_FLOAT_EQ(found->limit, 1.9f);
  EXPECT_EQ(lair->FindProductionOption(4, 77), nullptr) << "a kind outside 0..3";
  EXPECT_EQ(lair->FindProductionOption(0, 77), nullptr);
  std::vector<int32_t> ids;
  EXPECT_EQ(lair->GetAvailableProductionIds(0, 2, &ids, true, 2), 0) << "an empty list";
}

TEST_F(BuildingTest, TheBlockRoundTripsForScenariosAndSavedGames) {
  cBuildingInstance* lair = Lair(1, 1);
  ASSERT_NE(lair, nullptr);
  lair->m_heading = 1.5f;
  lair->m_garrisonBonus = 4;
  lair->m_spawnHold = 3;
  lair->m_disposition[5] = -9;
  lair->m_damageBySide[2] = 40;
  lair->m_repairable = 0;
  lair->AddRallyPoint(GridPos(9, 8));
  lair->m_campRecord.reset(new CampRecord());
  lair->m_campRecord->countdown[3] = 1234;
  // The same building goes through both kinds of file. Heading and disposition are kept only in a
  // saved game and come back as 0 from a scenario; the other fields checked here are in both.
  for (bool savedGame : {false, true}) {
    SCOPED_TRACE(savedGame ? "saved game" : "scenario");
    const Bytes bytes = SaveOf(lair, 91, savedGame);
    bool ok = false;
    std::unique_ptr<cBuildingInstance> copy = LoadOf(bytes, 91, savedGame, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(copy->m_heading, savedGame ? 1.5f : 0.0f) << "a scenario stores no heading";
    EXPECT_EQ(copy->m_disposition[5], savedGame ? -9 : 0);
    EXPECT_EQ(copy->m_garrisonBonus, 4);
    EXPECT_EQ(copy->m_spawnHold, 3);
    EXPECT_EQ(copy->m_damageBySide[2], 40);
    EXPECT_EQ(copy->m_repairable, 0);
    ASSERT_TRUE(copy->m_campRecord);
    EXPECT_EQ(copy->m_campRecord->countdown[3], 1234);
    EXPECT_EQ(copy->m_rallyPoints.size(), 1u);
    EXPECT_EQ(copy->m_complete, 1);
    EXPECT_EQ(copy->m_side, 2);
  }
  // Local techs are kept by id (completing them again is the tech tests' matter).
  LocalTech tech;
  tech.techId = 6;
  lair->m_localTechs.push_back(tech);
  bool ok = false;
  std::unique_ptr<cBuildingInstance> copy = LoadOf(SaveOf(lair, 91, true), 91, true, &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(copy->m_localTechs.size(), 1u);
  EXPECT_EQ(copy->m_localTechs[0].techId, 6);
}

// Every kind's record, for both kinds of file and at versions on either side of its gates, loads
// into a fresh object of its class and saves again to the same bytes.
TEST_F(BuildingTest, EveryKindsRecordRoundTripsThroughItsOwnSaveAndLoad) {
  // The buildings from the table belong to the neutral side 8, so the records need no player side
  // to be set up.
  cLairInstance* lair = Table()->CreateLair(kLairType, 8, 1);
  cCityInstance* city = Table()->CreateCity(2020, 8, 1);
  cVillageInstance* village = Table()->CreateVillage(2030, 8, 1);
  cSiteInstance* site = Table()->CreateSite(2050, 8, 1);
  cDemonStoneInstance* stone = Table()->CreateDemonStone(2070, 8, 1);
  cStrategicPointInstance* point = Table()->CreateStrategicPoint(2080, 8, 1);
  cPortalInstance* portal = Table()->CreatePortal(2140, 8, 1);
  ASSERT_TRUE(lair && city && village && site && stone && point && portal);
  // The camp is a plain local object outside the table; its record is tested the same way through
  // its own Save and Load.
  cMerCampInstance camp;
  for (cBuildingInstance* b :
       std::initializer_list<cBuildingInstance*>{lair, city, village, site, stone, point, portal, &camp})
    Fingerprint(b);
  // The shared fields were filled by Fingerprint above; from here on the fields that belong to
  // single kinds get values of their own.
  city->m_city.population = 33.5f;
  city->m_city.creationShort = -7;
  village->m_village.sideValue[3] = 63;
  camp.m_village.ambassadorCost[1] = 21;
  site->m_site.demonSecond = -4;
  stone->m_drainLeft = 12345;
  stone->m_drainers = {7, 9};
  stone->m_charge = 42;
  stone->m_vanishActive = 0;
  portal->m_pendingBuildingId = 17;
  for (const StoredContext at :
       {SavedGameAt(91), ScenarioAt(91), SavedGameAt(75), ScenarioAt(53), SavedGameAt(37), ScenarioAt(12)}) {
    SCOPED_TRACE(testing::Message() << (at.SavedGame() ? "saved game " : "scenario ") << at.version);
    EXPECT_TRUE(KindRoundTrip(*lair, at));
    EXPECT_TRUE(KindRoundTrip(*city, at));
    EXPECT_TRUE(KindRoundTrip(*village, at));
    EXPECT_TRUE(KindRoundTrip(*site, at));
    EXPECT_TRUE(KindRoundTrip(*stone, at));
    EXPECT_TRUE(KindRoundTrip(*point, at));
    EXPECT_TRUE(KindRoundTrip(*portal, at));
    EXPECT_TRUE(KindRoundTrip(camp, at));
  }
  // The dump is what a failed round trip prints, so its form is checked too: a script by its name,
  // a list by its length.
  const std::string dump = DumpRecord(*stone, SavedGameAt(91));
  EXPECT_NE(dump.find("OnRaze = \"Razed\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("drainers = 2 items"), std::string::npos) << dump;
}

// The queue's record is its item count while no item can be stored: a queue with items is refused.
// The garrison's group cannot be stored yet: a saved game with one fails rather than writing a
// record that could not be read back, and a record naming one is refused.
TEST_F(BuildingTest, AGarrisonGroupThatCannotBeStoredFailsTheSaveAndTheLoad) {
  cBuildingInstance* lair = Lair(1, 1);
  ASSERT_NE(lair, nullptr);
  lair->m_garrisonGroup = 3;
  int16_t status = kStoredOk;
  const Bytes scenario = SaveOf(lair, 91, false, &status);
  EXPECT_EQ(status, kStoredOk) << "a scenario stores the id alone";
  SaveOf(lair, 91, true, &status);
  EXPECT_EQ(status, kStoredWriteFailed);
  lair->m_garrisonGroup = -1;
  // A rare value with equal bytes, chosen so that the search below finds the right place in the
  // record.
  lair->m_garrisonCount = 0x5A5A;
  Bytes saved = SaveOf(lair, 91, true);
  bool ok = false;
  // The unchanged bytes must load first; then the later refusal can only come from the edited
  // group id.
  ASSERT_TRUE(LoadOf(saved, 91, true, &ok) && ok);
  // The kind, the garrison count, then the group id.
  const Bytes kind = {static_cast<unsigned char>(BK_LAIR), 0, 0, 0, 0x5A, 0x5A, 0xFF, 0xFF, 0xFF, 0xFF};
  const auto at = std::search(saved.begin(), saved.end(), kind.begin(), kind.end());
  ASSERT_NE(at, saved.end());
  // Four bytes of kind and two of count come first, so the group id starts at offset 6, low byte
  // first. Writing 3, 0, 0, 0 turns -1 into group 3.
  at[6] = 3;
  at[7] = at[8] = at[9] = 0;
  LoadOf(saved, 91, true, &ok);
  EXPECT_FALSE(ok);
}

// The tail of the block: version 80 carries spawnHold only, later versions the garrison bonus too.
TEST_F(BuildingTest, OlderVersionsCarryTheirOwnTail) {
  cBuildingInstance* lair = Lair(1, 1);
  ASSERT_NE(lair, nullptr);
  // The two bytes of each value differ, so the checks also fix the byte order: 0x0103 is stored as
  // 03 01.
  lair->m_spawnHold = 0x0103;
  lair->m_garrisonBonus = 0x0204;
  const Bytes v76 = SaveOf(lair, 76, true), v80 = SaveOf(lair, 80, true), v91 = SaveOf(lair, 91, true);
  // Without rally points the block before the tail ends with their count, 0.
  EXPECT_EQ(Bytes(v76.end() - 2, v76.end()), (Bytes{0x00, 0x00}));
  EXPECT_EQ(Bytes(v80.end() - 2, v80.end()), (Bytes{0x03, 0x01}));
  EXPECT_EQ(Bytes(v91.end() - 4, v91.end()), (Bytes{0x03, 0x01, 0x04, 0x02}));
  bool ok = false;
  std::unique_ptr<cBuildingInstance> copy = LoadOf(v91, 91, true, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(copy->m_spawnHold, 0x0103);
  EXPECT_EQ(copy->m_garrisonBonus, 0x0204);
}

TEST_F(BuildingTest, ATruncatedBlockIsRefusedWithoutDroppingTheSection) {
  cBuildingInstance* lair = Lair(1, 1);
  ASSERT_NE(lair, nullptr);
  const Bytes bytes = SaveOf(lair, 91, true);
  // One byte short, 30 bytes short and half the record: the cuts fall in different parts of the
  // block, and each must be noticed.
  for (size_t cut : {bytes.size() - 1, bytes.size() - 30, bytes.size() / 2}) {
    SCOPED_TRACE(cut);
    bool ok = true;
    std::unique_ptr<cBuildingInstance> copy = LoadOf(Bytes(bytes.begin(), bytes.begin() + cut), 91, true, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(copy->m_loadRefused, 0) << "a damaged stream is no refused record";
  }
}

// The damage loop is heard by the local player: the fog is asked with his bit pair, not a side number.
TEST_F(BuildingTest, TheLoopSoundAsksTheFogWithTheLocalPlayersMask) {
  cBuildingInstance* lair = Lair(1, 1);
  ASSERT_NE(lair, nullptr);
  cGameMode::SetLocalSide(2);
  // Static because the hook below is a lambda without captures and can reach only a static
  // variable. It keeps its value between runs, so it is cleared separately.
  static uint32_t s_mask;
  s_mask = 0;
  cMapObjectInstance::s_cellVisibility = [](GridPos, uint32_t mask) {
    s_mask = mask;
    return 0;
  };
  lair->m_lightDamageShown = 1;
  Table()->m_previousTickTime = 0;
  lair->Update(16, 16);
  // The hook is shared by all map objects, so the real function is put back before anything is
  // checked.
  cMapObjectInstance::s_cellVisibility = &GlobalVisibilityMap::GetVisibility;
  // Each side has two bits in the mask: side 2 owns bits 4 and 5, which is 3 << 4 = 48. Passing
  // the bare side number would give 2.
  EXPECT_EQ(s_mask, 3u << 4);
  EXPECT_EQ(lair->m_loopSoundKind, 3);
}

// A building whose parent is missing is dropped alone: the section reads on and says so.
TEST_F(BuildingTest, AMissingParentDropsOnlyThatBuilding) {
  cBuildingInstance* site = Table()->CreateBlankBuilding(BK_SITE, 21);
  cBuildingInstance* stone = Table()->CreateBlankBuilding(BK_DEMONSTONE, 30);
  ASSERT_TRUE(site && stone);
  // No object has the id 99, so the site's record is well formed but cannot be linked when it is
  // loaded.
  site->m_parent = 99;
  site->m_complete = stone->m_complete = 1;
  cMemoryFile out;
  Empty(out);
  ASSERT_EQ(Table()->Save(out, SavedGameAt(91)), kStoredOk);
  const Bytes section = Contents(out);
  // Destroying the table also ends the two buildings, so site and stone must not be used from here
  // on. The next call of Table() starts with an empty one.
  cActiveObjectInstanceManager::DestroyInstance();
  cMemoryFile in;
  Fill(in, section);
  // The load as a whole succeeds; the loss shows in the count of dropped records and not in the
  // status.
  ASSERT_EQ(Table()->Load(in, SavedGameAt(91)), kStoredOk);
  EXPECT_EQ(Table()->GetObject(21), nullptr);
  EXPECT_NE(Table()->GetObject(30), nullptr) << "the record after it is read";
  EXPECT_EQ(Table()->m_droppedOnLoad, 1);
}

}  // namespace QM_FILE_LOCAL
