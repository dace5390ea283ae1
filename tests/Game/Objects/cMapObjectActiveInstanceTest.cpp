// The active record: a round trip at the current version, the older versions' gates, the scene
// animation kept only by the editor, the time of death across a load, and the selection cap.
#include "Engine/ar3d/Actor.h"
#include "Framework/Services/cController1D.h"
#include "Framework/Services/cController3D.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/KindCast.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Rules/ParticleScriptFolder.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "BoxMesh.h"
#include "ObjectsFixture.h"
#include "tests/Game/StoredRoundTrip.h"

namespace QM_FILE_LOCAL {

using ActiveRecordTest = ObjectsFixture;

// Makes the fixture's Empty reachable from SaveLair, which is a free function and not a member of
// a test class.
struct Files : ObjectsFixture {
  using ObjectsFixture::Empty;
};

// Writes the record as a saved game of the given version and rewinds, so the caller can load from
// the same file at once.
void SaveLair(cLairInstance& source, int32_t version, cMemoryFile& file) {
  Files::Empty(file);
  source.Save(file, SavedGameAt(version));
  file.Seek(0, 0);
}

// Values are chosen to differ from a fresh object's, so a field that was not read shows up: alive,
// selectable and destructible are 1 by default and 0 here, and invincible is the other way round.
void Dress(cLairInstance& lair) {
  lair.m_name = "Keep of Orr";
  lair.m_sceneAnimation = "wave";
  lair.m_attackMode = 2;
  lair.m_knockVector[1] = 1.5f;
  lair.m_savedVector[2] = -3.0f;
  lair.m_selectable = 0;
  lair.m_lastAttackTime = 1234;
  lair.m_refireDelay = 800;
  lair.m_alive = 0;
  lair.m_invincible = 1;
  lair.m_destructibleByOwner = 0;
  lair.m_scale = 2.0f;
  lair.m_gridPos = GridPos(7, 9);
  lair.m_stats.m_life = 44.0f;
}

TEST_F(ActiveRecordTest, RoundTripsAtEveryVersionGate) {
  cLairInstance source(cBuildingStart{12, 5, -1, cObjectStats(), 1});
  Dress(source);
  cGameMode::SetRunMode(ORVMain::MODE_EDITOR);
  // The clock started afresh, as a load that does not bring it back leaves it.
  cGameTimer::GetInstance()->m_total = -1;
  // Going down the table, older records lack more fields, and a missing field must leave the fresh
  // object's default in place. The refire column is compared with both the last attack time and
  // the delay. At 91 the stored attack time of 1234 is ahead of the clock's -1, so both are reset
  // to -1.
  const struct {
    int32_t version;
    const char* name;
    int32_t attackMode;
    float knockY;
    uint8_t selectable;
    int32_t refire;
    uint8_t alive, invincible, destructible;
  } kCases[] = {
      {91, "Keep of Orr", 2, 1.5f, 0, -1, 0, 1, 0},  // current: the wait, ahead of the clock, reset to none
      {66, "Keep of Orr", 2, 1.5f, 0, -1, 1, 0, 1},  // refire stored, and reset alike
      {65, "Keep of Orr", 2, 1.5f, 0, -1, 1, 0, 1},  // no refire stored: the defaults stay
      {59, "Keep of Orr", 2, 1.5f, 1, -1, 1, 0, 1},  // no selectable flag stored
      {56, "Keep of Orr", 2, 0.0f, 1, -1, 1, 0, 1},  // no knock vector stored
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.version);
    cMemoryFile file;
    SaveLair(source, c.version, file);
    cLairInstance loaded;
    loaded.m_id = 12;
    ASSERT_EQ(loaded.Load(file, SavedGameAt(c.version)), kStoredOk);
    // Seeking by 0 from the current place gives the position reached. A version gate that differs
    // between Save and Load would leave bytes over, even where the fields compared below happen to
    // agree.
    EXPECT_EQ(file.Seek(0, 1), file.GetSize()) << "the whole record is read";
    EXPECT_STREQ(loaded.GetName().GetText() ? loaded.GetName().GetText() : "", c.name);
    EXPECT_EQ(loaded.m_side, 5);
    EXPECT_EQ(loaded.m_activeKind, KIND_BUILDING);
    EXPECT_EQ(loaded.m_attackMode, c.attackMode);
    EXPECT_EQ(loaded.m_knockVector[1], c.knockY);
    EXPECT_EQ(loaded.m_selectable, c.selectable);
    EXPECT_EQ(loaded.m_lastAttackTime, c.refire);
    EXPECT_EQ(loaded.m_refireDelay, c.refire);
    EXPECT_EQ(loaded.m_alive, c.alive);
    EXPECT_EQ(loaded.m_invincible, c.invincible);
    EXPECT_EQ(loaded.m_destructibleByOwner, c.destructible);
    EXPECT_EQ(loaded.m_scale, 1.0f) << "every version comes back at scale 1";
    EXPECT_EQ(loaded.m_gridPos, GridPos(7, 9));
    EXPECT_EQ(loaded.m_stats.m_life, 44.0f);
  }
  // With the clock brought back past the last attack, the wait goes on.
  cGameTimer::GetInstance()->m_total = 5000;
  cMemoryFile file;
  // The same record as in the first case, with a different clock: 1234 now lies behind 5000, so
  // neither the time nor the delay is reset.
  SaveLair(source, 91, file);
  cLairInstance loaded;
  loaded.m_id = 12;
  ASSERT_EQ(loaded.Load(file, SavedGameAt(91)), kStoredOk);
  EXPECT_EQ(loaded.m_lastAttackTime, 1234);
  EXPECT_EQ(loaded.m_refireDelay, 800);
}

// The base record and the active record through their own Save and Load, at every version
// gate and in both kinds of file: what was saved, loaded into a fresh object, saves the same.
// (A loaded object has scale 1 and no refire wait, so the source starts that way.)
TEST_F(ActiveRecordTest, TheBaseAndActiveRecordsSaveAgainAsTheyWereRead) {
  // The army below carries a scene animation, which a load keeps in the editor alone. In another
  // mode the second save would lack it and differ from the first.
  cGameMode::SetRunMode(cGameMode::MODE_EDITOR);
  // The clock stands still between save and load, so the death time of 2500 keeps its distance of
  // 500 and comes back unchanged.
  cGameTimer::GetInstance()->m_total = 3000;
  // Versions 6 and 7 lie on either side of the gate for the scale.
  for (int32_t version : {6, 7, 11, 12, 17, 31, 45, 57, 60, 66, 82, 84, 88, 91}) {
    for (const StoredContext at : {ScenarioAt(version), SavedGameAt(version)}) {
      SCOPED_TRACE(testing::Message() << version << (at.SavedGame() ? " saved game" : " scenario"));
      cMapObjectInstance base(4, 0);
      base.m_displayId = 70;
      base.m_gridPos = GridPos(3, 8);
      base.m_heading = 0.75f;
      // Version 6 stores no scale and a fresh object has 1, so the source must already have 1
      // there for the two to agree.
      base.m_scale = version >= 7 ? 1.5f : 1.0f;
      cMapObjectInstance freshBase;
      EXPECT_TRUE(SaveLoadRoundTrip(
          base, freshBase, [&](cMapObjectInstance& o, cFile& f) { return o.Save(f, at); },
          [&](cMapObjectInstance& o, cFile& f) { return o.Load(f, at); }))
          << "saved:\n"
          << DumpRecord(base, at) << "loaded:\n"
          << DumpRecord(freshBase, at);

      // These values may be set even for versions that do not store them. Such a field is missing
      // from both saves, so the bytes still match.
      cArmyInstance army(12, 5, -1, cObjectStats());
      army.m_name = "Orr's Host";
      army.m_sceneAnimation = "wave";
      army.m_attackMode = 1;
      army.m_knockVector[0] = 2.5f;
      army.m_savedVector[1] = -1.0f;
      army.m_selectable = 0;
      army.m_alive = 0;
      army.m_invincible = 1;
      army.m_destructibleByOwner = 0;
      army.m_deathTime = 2500;
      army.m_stats.m_life = 31.0f;
      army.m_gridPos = GridPos(7, 9);
      cArmyInstance freshArmy;
      freshArmy.m_id = 12;
      EXPECT_TRUE(SaveLoadRoundTrip(
          army, freshArmy, [&](cArmyInstance& o, cFile& f) { return o.Save(f, at); },
          [&](cArmyInstance& o, cFile& f) { return o.Load(f, at); }))
          << "saved:\n"
          << DumpRecord(army, at) << "loaded:\n"
          << DumpRecord(freshArmy, at);
    }
  }
  // The timer is shared, so it is destroyed to keep this test's clock out of the next one.
  cGameTimer::DestroyInstance();
}

TEST_F(ActiveRecordTest, OnlyTheEditorKeepsTheSceneAnimation) {
  cLairInstance source(cBuildingStart{12, 5, -1, cObjectStats(), 1});
  Dress(source);
  for (int32_t mode : {ORVMain::MODE_EDITOR, ORVMain::MODE_GAME}) {
    // Save and Load both run in the mode under test. The check fixes what is left after the two
    // together, not which of them drops the animation.
    cGameMode::SetRunMode(mode);
    cMemoryFile file;
    SaveLair(source, 91, file);
    cLairInstance loaded;
    ASSERT_EQ(loaded.Load(file, SavedGameAt(91)), kStoredOk);
    EXPECT_STREQ(loaded.m_sceneAnimation.GetText() ? loaded.m_sceneAnimation.GetText() : "",
                 mode == ORVMain::MODE_EDITOR ? "wave" : "");
  }
}

TEST_F(ActiveRecordTest, TimeOfDeathKeepsItsDistanceFromTheGameClock) {
  cGameTimer* timer = cGameTimer::GetInstance();
  timer->m_total = 5000;
  cLairInstance source(cBuildingStart{12, 5, -1, cObjectStats(), 1});
  source.m_deathTime = 4000;
  cMemoryFile file;
  SaveLair(source, 91, file);
  // The age at the save was 5000 - 4000 = 1000. Taken from the new clock this gives 200 - 1000 =
  // -800, so a death time may be negative after a load.
  timer->m_total = 200;  // the loaded game's clock
  cLairInstance loaded;
  ASSERT_EQ(loaded.Load(file, SavedGameAt(91)), kStoredOk);
  EXPECT_EQ(loaded.m_deathTime, -800) << "died 1000 ms before the save";
  cGameTimer::DestroyInstance();
}

TEST_F(ActiveRecordTest, LongNamesAreCutAndBadRecordsRefused) {
  cLairInstance source(cBuildingStart{12, 5, -1, cObjectStats(), 1});
  source.m_name = "A name that is far longer than thirty-one characters";
  cMemoryFile file;
  SaveLair(source, 91, file);
  cLairInstance loaded;
  ASSERT_EQ(loaded.Load(file, SavedGameAt(91)), kStoredOk);
  // 31 characters are kept, the last of them the blank after "than".
  EXPECT_STREQ(loaded.m_name.GetText(), "A name that is far longer than ");
  // The stored name is longer than what is kept, so the load has to skip the remainder; otherwise
  // the fields that follow would be read from the middle of the name.
  EXPECT_EQ(file.Seek(0, 1), file.GetSize()) << "the rest of the name is passed over";

  // Cut anywhere, the record is refused.
  cMemoryFile whole;
  SaveLair(source, 91, whole);
  const int32_t size = whole.GetSize();
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  whole.Read(bytes.data(), size);
  // The cuts range from four bytes kept to a single byte missing. The test asks just for a
  // refusal, not for a particular status.
  for (int32_t cut : {4, 19, 30, size - 60, size - 1}) {
    SCOPED_TRACE(cut);
    cMemoryFile part;
    Fill(part, std::vector<unsigned char>(bytes.begin(), bytes.begin() + cut));
    cLairInstance refused;
    EXPECT_NE(refused.Load(part, SavedGameAt(91)), kStoredOk);
  }
}

// The game casts an object by its stored kind: a record read into an object of another class is
// refused, and in debug builds a cast by kind to a class the object is not stops the program.
TEST_F(ActiveRecordTest, ARecordOfAnotherKindIsRefusedAndCastsByKindAreChecked) {
  cLairInstance source(cBuildingStart{12, 5, -1, cObjectStats(), 1});
  cMemoryFile file;
  SaveLair(source, 91, file);
  cArmyInstance army;
  army.m_id = 12;
  // The record itself is good but belongs to a building. The refusal must leave the army's own
  // kind as it was, since later casts go by that kind.
  EXPECT_EQ(army.Load(file, SavedGameAt(91)), kStoredBadValue);
  EXPECT_EQ(army.m_activeKind, KIND_ARMY);
  // A refused load has already moved the file position, so the record is rewound before the next
  // object tries it.
  file.Seek(0, 0);
  cChestInstance chest;
  EXPECT_EQ(chest.Load(file, SavedGameAt(91)), kStoredBadValue);
  EXPECT_EQ(chest.m_activeKind, KIND_CHEST);
  file.Seek(0, 0);
  cLairInstance lair;
  // The same bytes load into the right class, which shows that the two refusals came from the kind
  // and not from the data.
  EXPECT_EQ(lair.Load(file, SavedGameAt(91)), kStoredOk);

  cMapObjectActiveInstance* asArmy = &army;
  EXPECT_EQ(KindCast<cArmyInstance>(asArmy), &army);
  // A null pointer has no kind to check and passes through as null.
  EXPECT_EQ(KindCast<cBuildingInstance>(static_cast<cMapObjectActiveInstance*>(nullptr)), nullptr);
  // EXPECT_DEATH runs the cast in a child process and matches its error output, so the stop does
  // not end the test run.
  EXPECT_DEATH(KindCast<const cBuildingInstance>(static_cast<const cMapObjectActiveInstance*>(asArmy)),
               "kind does not match its class");
}

TEST_F(ActiveRecordTest, TheHundredAndTwentyNinthSelectIsRefused) {
  // Ids 0 to 128 make 129 armies, one more than the selection holds.
  for (InstanceId id = 0; id < 129; ++id) Army(id);
  for (InstanceId id = 0; id < 128; ++id) EXPECT_TRUE(Table()->GetObject(id)->Select());
  cMapObjectActiveInstance* last = Table()->GetObject(128);
  EXPECT_FALSE(last->Select());
  EXPECT_EQ(last->m_selected, 0);
  EXPECT_EQ(cListManager::GetInstance()->m_selectionCount, 128);
  // Freeing one place is enough for the refused object to be taken, so the refusal left nothing
  // behind in it.
  Table()->GetObject(0)->Deselect();
  EXPECT_TRUE(last->Select());
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

using OutlineTest = ObjectsFixture;

// The count goes 2, then 1 after the first update, back to 2 on the second request, then 1, and
// the third update switches the outline off. A caller that wants a steady outline must therefore
// ask again before two updates have passed.
TEST_F(OutlineTest, TheOutlineLastsTwoUpdatesUnlessAskedAgain) {
  cArmyInstance* army = Army(4, 3);
  army->SetSideOutline(true, false);
  EXPECT_EQ(army->m_outlineOn, 1);
  EXPECT_EQ(army->m_outlineTicks, 2);
  army->Update(0, 0);
  army->SetSideOutline(true, false);  // asked again: the countdown starts over
  army->Update(0, 0);
  EXPECT_EQ(army->m_outlineOn, 1);
  army->Update(0, 0);
  EXPECT_EQ(army->m_outlineOn, 0);
  EXPECT_EQ(army->m_outlineTicks, 2) << "switching off starts a fresh count that no longer runs";
}

TEST_F(OutlineTest, OcclusionHalvesOpacityOnlyInTransparencyMode) {
  cGameSettings* settings = cGameSettings::GetInstance();
  // Mode 1 is the transparency mode. The occluded flag is set in all three modes, but the alpha
  // drops to 50 in mode 1 alone.
  for (int32_t mode : {1, 2, 0}) {
    settings->m_check_building_visibility = mode;
    cArmyInstance army(1, 0, -1, cObjectStats());
    army.SetOccluded(true);
    EXPECT_EQ(army.m_occluded, 1);
    EXPECT_EQ(army.m_alphaPercent, mode == 1 ? 50 : 100);
    army.SetOccluded(false);
    EXPECT_EQ(army.m_alphaPercent, 100);
  }
  // The settings are shared as well, so the changed mode is dropped with the instance.
  cGameSettings::DestroyInstance();
}

// In the flag mode the hidden object and its side's outline are the stencil marks that every
// material of every plane draws with: the main actor's and its levels of detail, the display
// actors' and the attachments'.
TEST_F(OutlineTest, InFlagModeOcclusionAndOutlineMarkEveryPlaneOfTheObject) {
  cGameSettings::GetInstance()->m_check_building_visibility = 2;
  Actor main, extra, attached;
  for (Actor* actor : {&main, &extra, &attached}) {
    actor->plane = BoxMesh();
    ASSERT_NE(actor->plane, nullptr);
  }
  // Only the main actor gets a level of detail, so the marks are checked on four planes in all.
  main.plane->lods[0] = BoxMesh();
  ASSERT_NE(main.plane->lods[0], nullptr);
  cArmyInstance army(1, 3, -1, cObjectStats());
  army.m_actor = &main;
  army.m_extraActors.push_back(&extra);
  army.m_actorList.push_back(ActorListEntry{&army, &attached});
  // True when each material of the four planes carries exactly the given mode; the first one that
  // differs ends the search with false.
  const auto marks = [&](uint32_t mode) {
    for (const Plane* plane : {main.plane, main.plane->lods[0], extra.plane, attached.plane})
      for (int32_t i = 0; i < plane->material_count; ++i)
        if (plane->materials[i].stencil_mode != mode) return false;
    return true;
  };
  army.SetOccluded(true);
  EXPECT_TRUE(marks(0x1000000u));
  army.SetOccluded(false);
  EXPECT_TRUE(marks(0));
  army.SetSideOutline(true, false);
  // The outline mark is the hidden mark plus the side number plus one, here 0x1000004. The extra
  // one keeps side 0's outline, 0x1000001, apart from the plain hidden mark 0x1000000.
  EXPECT_TRUE(marks(0x1000000u + 3 + 1)) << "side 3's outline";
  army.SetSideOutline(false, false);
  EXPECT_TRUE(marks(0));
  // The actors are locals that the army does not own, so they are detached before the army is
  // destroyed.
  army.m_actor = nullptr;
  army.m_extraActors.clear();
  army.m_actorList.clear();
  cGameSettings::DestroyInstance();
}

TEST_F(OutlineTest, TransparencyReachesTheActorsAskedFor) {
  Actor main, extra, attached;
  cArmyInstance army(1, 0, -1, cObjectStats());
  army.m_actor = &main;
  army.m_extraActors.push_back(&extra);
  army.m_actorList.push_back(ActorListEntry{&army, &attached});
  // The starting value is remembered instead of assumed, so the check below holds whatever a new
  // actor begins with.
  const uint8_t untouched = extra.alpha_fade;
  // The percentage is opacity: 40 becomes 40 * 255 / 100 = 102 out of 255. The last argument
  // decides whether the display actors are included.
  army.SetTransparency(40, true, false);
  EXPECT_EQ(main.transparent, 1);
  EXPECT_EQ(main.alpha_fade, 40 * 255 / 100);
  EXPECT_EQ(attached.alpha_fade, 40 * 255 / 100);
  EXPECT_EQ(extra.transparent, 0) << "display actors were not asked for";
  EXPECT_EQ(extra.alpha_fade, untouched);
  // Full opacity also clears the transparent flag, so the actors go back to being drawn as solid
  // and not as blended at 255.
  army.SetTransparency(100, true, true);
  for (const Actor* a : {&main, &extra, &attached}) {
    EXPECT_EQ(a->transparent, 0);
    EXPECT_EQ(a->alpha_fade, 255);
  }
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

using ExtraAnimationTest = ObjectsFixture;

// Builds an animation that turns the actor's heading from 0 to 1 between time 0 and endTime. The
// actor is borrowed and must outlive the animation.
std::unique_ptr<ExtraAnimation> Turning(Actor* actor, float endTime) {
  auto animation = std::make_unique<ExtraAnimation>();
  animation->m_actor = actor;
  animation->m_headingCurve = std::make_unique<cLinearController1D>(0.0f, endTime, 0.0f, 1.0f);
  return animation;
}

TEST_F(ExtraAnimationTest, RunsWhileAnyCurveRunsAndFadedOutSinksBelowItsPath) {
  Actor actor;
  actor.init();
  ExtraAnimation animation;
  animation.m_actor = &actor;
  animation.m_alphaCurve = std::make_unique<cLinearController1D>(0.0f, 100.0f, 255.0f, 0.0f);
  animation.m_positionCurve =
      std::make_unique<cLinearController3D>(0.0f, 1000.0f, ControllerVector{0, 0, 0}, ControllerVector{100, 0, 50});
  // At 50 the alpha curve is halfway from 255 to 0, and 127.5 is cut to 127. The position curve is
  // at a twentieth of its path, which gives x 5 and z 2.5.
  EXPECT_TRUE(animation.Update(50));
  EXPECT_EQ(actor.transparent, 1);
  EXPECT_EQ(actor.alpha_user, 127);
  D3DVECTOR at;
  actor.get_position(&at);
  EXPECT_NEAR(at.x, 5.0f, 1e-3f);
  EXPECT_NEAR(at.z, 2.5f, 1e-3f);

  // The alpha curve has ended at 0: the running position curve no longer keeps it alive.
  EXPECT_FALSE(animation.Update(200));
  EXPECT_EQ(animation.m_finished, 1);
  // The position is still applied in the update that finishes the animation. 200 of 1000 gives x
  // 20 and z 10, and then 10000 is taken off z to put the faded actor far out of view.
  actor.get_position(&at);
  EXPECT_NEAR(at.x, 20.0f, 1e-3f);
  EXPECT_NEAR(at.z, 10.0f - 10000.0f, 1e-2f);
  // A position curve still in effect would have moved x to 30 by now; it has to stay at 20.
  EXPECT_FALSE(animation.Update(300)) << "a finished animation does nothing more";
  actor.get_position(&at);
  EXPECT_NEAR(at.x, 20.0f, 1e-3f);
}

TEST_F(ExtraAnimationTest, TheObjectDropsOneFinishedAnimationPerUpdate) {
  Actor actor;
  actor.init();
  cArmyInstance army(1, 0, -1, cObjectStats());
  // All three turn the same actor and run in list order, so the last one written wins. At time 50
  // the first two set 0.5 and the third sets 0.05.
  army.m_extraAnimations.push_back(Turning(&actor, 100.0f));
  army.m_extraAnimations.push_back(Turning(&actor, 100.0f));
  army.m_extraAnimations.push_back(Turning(&actor, 1000.0f));
  army.Update(50, 0);
  EXPECT_EQ(army.m_extraAnimations.size(), 3u);
  EXPECT_NEAR(actor.get_heading(), 0.05f, 1e-4f) << "the last in the list turned the actor last";
  // At 150 both short animations have ended but one is removed, leaving two. The other goes at the
  // next update, so a finished entry may stay in the list for a while.
  army.Update(150, 0);
  EXPECT_EQ(army.m_extraAnimations.size(), 2u);
  army.Update(160, 0);
  ASSERT_EQ(army.m_extraAnimations.size(), 1u);
  EXPECT_EQ(army.m_extraAnimations[0]->m_finished, 0) << "the one still turning stays";
}

TEST_F(ExtraAnimationTest, PlayingRestartsItAndTakesTheShadowOff) {
  Actor actor;
  actor.cast_shadow = 1;
  ExtraAnimation animation;
  animation.m_actor = &actor;
  animation.m_finished = 1;
  // The actor has no mesh, yet the finished mark and the shadow are cleared all the same.
  animation.PlayNamedAnimation(nullptr, "spin");
  EXPECT_EQ(animation.m_finished, 0);
  EXPECT_EQ(actor.get_cast_shadow(), 0);
  // The mark is set again by hand, so that it shows whether the call below restarts anything; with
  // an unknown slot it must stay at 1.
  animation.m_finished = 1;
  animation.m_animation = 99;  // no such slot: nothing is played
  animation.PlayDisplayAnimation(nullptr);
  EXPECT_EQ(animation.m_finished, 1);
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

using SideQueryTest = ObjectsFixture;

TEST_F(SideQueryTest, AlliesAndRaceComeFromTheOwnerSideUnlessNeutral) {
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  for (int16_t i : {1, 2, 5}) ASSERT_TRUE(scenario->CreateSide(i));
  // Distinct teams of 11, 12 and 15 rule out chance alliances; the next line then puts side 2 into
  // side 5's team.
  for (int16_t i : {1, 2, 5}) scenario->GetGameSide(i)->m_team = static_cast<uint8_t>(10 + i);
  scenario->GetGameSide(2)->m_team = scenario->GetGameSide(5)->m_team;
  // The race differs from the type's 0, so the answer shows which of the two sources was used.
  scenario->GetGameSide(2)->m_race = 1;

  cArmyInstance own(1, 2, -1, cObjectStats());
  uint8_t allies[8];
  own.GetAllies(allies);
  // Sides 2 and 5 share team 15. The object's own side counts among its allies, and side 1 does
  // not.
  const uint8_t want[8] = {0, 0, 1, 0, 0, 1, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(allies[i], want[i]) << "side " << i;
  EXPECT_EQ(own.GetRace(), 1);

  // Side 8 is the neutral one and lies outside the eight entries of the allies array. The array
  // still holds the earlier answer, so GetAllies has to clear it.
  cArmyInstance neutral(2, 8, -1, cObjectStats());
  neutral.GetAllies(allies);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(allies[i], 0) << "side " << i;
  EXPECT_EQ(neutral.GetRace(), 0) << "a neutral object has its type's race";

  cArmyInstance homeless(3, 4, -1, cObjectStats());
  EXPECT_EQ(homeless.GetRace(), 0) << "a side without a record gives the type's race";
  // The army that answered 1 before now answers 0, so the race is worked out at each call from the
  // current mode and not remembered.
  cGameMode::SetRunMode(ORVMain::MODE_EDITOR);
  EXPECT_EQ(own.GetRace(), 0) << "outside a game the type decides";
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

// Ten particle scripts, 0..9; a pair is kept while its live effect runs its script.
struct ScriptEffectTest : ObjectsFixture {
  // The names have to be written before Load can read them. A script's number is its place in this
  // list.
  void SetUp() override {
    ObjectsFixture::SetUp();
    ParticleScriptFolder::WriteNames({"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9"});
    ParticleScriptFolder::Load();
  }
  // The effects are dropped before the base fixture takes the rest down.
  void TearDown() override {
    ParticleSystemManager::DestroyInstance();
    ObjectsFixture::TearDown();
  }
  static int32_t Start(int32_t script) {
    cParticleSpawnInfo info;
    info.m_scriptId = script;
    return ParticleSystemManager::CreateParticleSystem(info);
  }
  // Starts the script and adds the pair; the live effect's id.
  static int32_t Add(cArmyInstance& army, int32_t script) {
    const int32_t live = Start(script);
    // Live ids are above 0; zero and negative values mean that no effect was started, and
    // AddScriptEffect turns them away.
    EXPECT_GT(live, 0) << script;
    army.AddScriptEffect(script, live);
    return live;
  }
  // As a member it is constructed before SetUp runs and destroyed after TearDown, so the folder is
  // there for the whole test.
  ParticleScriptFolder scripts;
};

TEST_F(ScriptEffectTest, AddKeepsOnlyKnownSystemsWithLiveEffectsUpToFour) {
  cArmyInstance army(1, 2, -1, cObjectStats());
  army.AddScriptEffect(3, 0);   // no live effect
  army.AddScriptEffect(3, -2);  // no live effect
  // This effect really runs, so the two refusals that follow rest on the script number alone: 10
  // is one past the last script and -1 is before the first.
  const int32_t live = Start(3);
  army.AddScriptEffect(10, live);  // unknown script
  army.AddScriptEffect(-1, live);
  EXPECT_EQ(army.m_scriptEffectCount, 0);
  int32_t fourth = 0;
  for (int32_t i = 1; i <= 5; ++i) {
    // The fifth effect is started like the others, but its pair is not kept, so the fourth entry
    // must still hold the fourth effect's id.
    const int32_t id = Add(army, i);
    if (i == 4) fourth = id;
  }
  ASSERT_EQ(army.m_scriptEffectCount, 4) << "a fifth pair is refused";
  EXPECT_EQ(army.m_scriptEffects[3].particleSystemId, 4);
  EXPECT_EQ(army.m_scriptEffects[3].liveEffectId, fourth);
  // Script 7 is not among the pairs, so it is the lack of room that refuses it.
  EXPECT_FALSE(army.CanCreateScriptEffect(7)) << "four kept: no room even for a new system";
}

TEST_F(ScriptEffectTest, CanCreateDropsEndedOrMovedEffectsAndRefusesARunningSystem) {
  cArmyInstance army(1, 2, -1, cObjectStats());
  const int32_t first = Add(army, 1);
  Add(army, 2);
  const int32_t third = Add(army, 3);
  Add(army, 4);
  ParticleSystemManager::RemoveParticleSystem(first);  // ended
  // The third's id now names an effect of another script.
  ParticleSystemManager::RemoveParticleSystem(third);
  // The manager hands the freed id out again, so the army's third pair now points to a live effect
  // that runs script 9. A check for a live id alone would take it for script 3; the script has to
  // be compared too. The rest of the test depends on this reuse, hence the ASSERT.
  ASSERT_EQ(Start(9), third);
  EXPECT_FALSE(army.CanCreateScriptEffect(2)) << "four are kept until something frees room";
  // While four pairs are kept the answer is no at once and nothing is cleaned up, not even the two
  // stale pairs. Lowering the count by hand makes the room that lets the next call go through
  // them.
  army.m_scriptEffectCount = 3;  // the fourth pair went away
  EXPECT_FALSE(army.CanCreateScriptEffect(2)) << "system 2 still runs";
  ASSERT_EQ(army.m_scriptEffectCount, 1) << "pairs 1 and 3 are dropped";
  // The surviving pair moves down to the first place, so an index into the array does not stay
  // valid across this call.
  EXPECT_EQ(army.m_scriptEffects[0].particleSystemId, 2);
  EXPECT_TRUE(army.CanCreateScriptEffect(1));
  EXPECT_TRUE(army.CanCreateScriptEffect(3));
}

// With no manager the question is still answered with yes while adding keeps nothing, so a yes
// does not promise that a pair will be stored.
TEST_F(ScriptEffectTest, WithoutAParticleManagerNothingIsKept) {
  ParticleSystemManager::DestroyInstance();
  cArmyInstance army(1, 2, -1, cObjectStats());
  army.AddScriptEffect(1, 1);
  EXPECT_EQ(army.m_scriptEffectCount, 0);
  EXPECT_TRUE(army.CanCreateScriptEffect(1));
}

using SelectionTest = ObjectsFixture;
using DisplayNameTest = ObjectsFixture;

TEST_F(SelectionTest, SelectingAHoveredObjectEndsTheHover) {
  cArmyInstance army(1, 2, -1, cObjectStats());
  army.HoverOn();
  ASSERT_EQ(army.m_hovered, 1);
  ASSERT_TRUE(army.Select());
  EXPECT_EQ(army.m_selected, 1);
  EXPECT_EQ(army.m_hovered, 0);
  // The army is a local object, so it leaves the shared selection before it is destroyed.
  army.Deselect();
}

TEST_F(DisplayNameTest, TheNameIsTranslatedAndCutToTheBuffer) {
  cTextLibrary::GetInstance()->SetText("NAME_ORR", "Orr the Bold");
  cArmyInstance army(1, 2, -1, cObjectStats());
  army.m_name = "NAME_ORR";
  char out[32];
  // Filled beforehand so that a second buffer left untouched would show; the call has to empty it.
  char out2[8] = "junk";
  army.GetDisplayName(out, sizeof out, out2, sizeof out2);
  EXPECT_STREQ(out, "Orr the Bold");
  EXPECT_STREQ(out2, "");
  // Four bytes hold three characters and the closing zero, so "Orr the Bold" becomes "Orr". The
  // second buffer may be null when its size is 0.
  char small[4];
  army.GetDisplayName(small, sizeof small, nullptr, 0);
  EXPECT_STREQ(small, "Orr");
  army.m_name = "Untranslated";
  army.GetDisplayName(out, sizeof out, out2, sizeof out2);
  EXPECT_STREQ(out, "Untranslated") << "a missing tag shows as itself";
  cTextLibrary::DestroyInstance();
}

// What the name bar over a hovered object and the notices quoting it show: the type's text, never
// its identifier in the game data.
TEST_F(DisplayNameTest, WithoutANameOfItsOwnAnObjectShowsItsTypesText) {
  cActiveObjectManager* types = LoadDemo();
  cTextLibrary* library = cTextLibrary::GetInstance();
  library->SetText("[BUILDING_DR_LAIR]", "Dreamrot Lair");
  library->SetText("[UNIT_DR_MOTH]", "Dream Moth");
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  // Neither object is given a name, so what is shown must come from its type. A building and an
  // army are both tried, because their texts are stored under differently formed tags.
  cBuildingInstance* lair = table->CreateLair(types->GetTypeId("dr_lair"), 1, 1);
  cArmyInstance* moth = table->CreateArmy(types->GetTypeId("dr_moth"), 1);
  ASSERT_TRUE(lair && moth);
  char name[64];
  char second[64];
  const struct {
    cMapObjectActiveInstance* object;
    const char* shown;
  } kCases[] = {{lair, "Dreamrot Lair"}, {moth, "Dream Moth"}};
  for (const auto& c : kCases) {
    c.object->GetDisplayName(name, sizeof name, second, sizeof second);
    EXPECT_STREQ(name, c.shown);
  }
  cTextLibrary::DestroyInstance();
}

}  // namespace QM_FILE_LOCAL
