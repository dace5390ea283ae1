/*
 * Tests a scene of actors, particles, sky box, fog and camera as it is read from XML text, written
 * back, activated into the main scene and taken down again. Most tests put a small file in a
 * temporary folder, load it into the one shared scene object and check its fields. That object
 * lives through a whole test, so a second load shows what is replaced and what stays. The last
 * tests fill the object managers and the environment settings with a small running map, save it as
 * a scene and compare the file and its reloaded form with the objects it came from.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Engine/ParticleEffect.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/AnimFile.h"
#include "Engine/ar3d/BoneTree.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/StillBackdrop.h"
#include "Engine/ar3d/View.h"
#include "Framework/Services/cDice.h"
#include "Game/MapDrawing/cObjectScene.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Displays/cArmyDisplay.h"
#include "Game/Displays/cBuildingDisplay.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Displays/cFeatureDisplay.h"
#include "Game/Objects/cFeatureInstance.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cSide.h"
#include "Game/Map/MapFixture.h"

namespace QM_FILE_LOCAL {

// Gives each test a map environment and a fresh scene singleton, since TearDown destroys the scene
// before the base fixture goes. The animation file log goes to an empty function for the length of
// a test, and the hook is then set to null, not to whatever it held before.
class cObjectSceneTest : public MapFixture {
protected:
  void SetUp() override {
    MapFixture::SetUp();
    anim_file::log_output = [](const char*) {};
  }
  void TearDown() override {
    cObjectScene::DestroyInstance();
    anim_file::log_output = nullptr;
    MapFixture::TearDown();
  }
  // Returns the scene whether or not the load worked; the result goes to loaded_, which a test
  // must check itself. The path cache is cleared after the file is written, so that no earlier
  // lookup of the same name answers for the new text. Calls in one test share the singleton, so
  // pointers from an earlier call still refer to the scene just loaded.
  cObjectScene* LoadText(const std::string& text) {
    temp_.MakeFile("scene.osc", text);
    win32::ClearPathCache();
    cObjectScene* scene = cObjectScene::GetInstance();
    loaded_ = scene->Load("scene.osc");
    return scene;
  }
  bool loaded_ = false;
};

// Writes a scene built by hand, checks the raw text, then loads it into the same object. Finding
// two actors and not four afterwards shows that a load replaces the lists instead of adding to
// them.
TEST_F(cObjectSceneTest, SpecialCharactersAndSideColourSurviveARoundTrip) {
  cObjectScene* scene = cObjectScene::GetInstance();
  auto actor = std::make_unique<SceneActor>();
  actor->name = "knight<1>&\"co'";
  actor->path = "Assets\\Ardune\\Model\\";
  actor->animdef = "a&b";
  actor->play_anim = "idle";
  actor->position = {1.5f, -2.0f, 3.25f};
  actor->scale = 1.0f;
  actor->side_color = 5;
  actor->attach = SCENE_ATTACH_HEAD;
  scene->actors.push_back(std::move(actor));
  auto numbered = std::make_unique<SceneActor>();
  numbered->name = "x";
  // An attachment number without a name of its own is written as the bare number, while
  // SCENE_ATTACH_HEAD comes out as HEAD.
  numbered->attach = 7;
  scene->actors.push_back(std::move(numbered));
  auto particle = std::make_unique<SceneParticle>();
  particle->name = "fire & <smoke>";
  particle->position = {10, 20, 30};
  scene->particles.push_back(std::move(particle));
  scene->sky_box.name = "Day<1>";
  scene->fog_on = 1;
  // The colour is split into decimal parts in the file: 0x10, 0x20 and 0x30 become red 16, green
  // 32 and blue 48. The top byte has no attribute there, yet is 0xFF after loading.
  scene->fog_colour = 0xFF102030u;
  ASSERT_TRUE(scene->Write("out.osc"));

  const std::string text = ReadWholeFile(temp_.Path() + "/out.osc");
  // Searching backwards from position 0 can match at the very start alone, so this checks the
  // prefix of the file, line ends included.
  EXPECT_EQ(text.rfind("<ObjectScene>\r\n\t<Camera cam_type=\"0\"", 0), 0u);
  EXPECT_NE(text.find("name=\"knight&lt;1&gt;&amp;&quot;co&apos;\""), std::string::npos);
  EXPECT_NE(text.find("side_color=\"5\""), std::string::npos);
  EXPECT_NE(text.find(" attach_bone=\"HEAD\" />\r\n"), std::string::npos);
  EXPECT_NE(text.find(" attach_bone=\"7\" />\r\n"), std::string::npos);
  EXPECT_NE(text.find("\t<Fog fog=\"1\" near=\"0.000000\" far=\"0.000000\" red=\"16\" green=\"32\" blue=\"48\" />\r\n"),
            std::string::npos);

  ASSERT_TRUE(scene->Load("out.osc"));
  ASSERT_EQ(scene->actors.size(), 2u);
  const SceneActor& a = *scene->actors[0];
  EXPECT_STREQ(a.name.GetText(), "knight<1>&\"co'");
  EXPECT_STREQ(a.animdef.GetText(), "a&b");
  EXPECT_EQ(a.side_color, 5);
  EXPECT_EQ(a.attach, SCENE_ATTACH_HEAD);
  EXPECT_FLOAT_EQ(a.position.z, 3.25f);
  EXPECT_EQ(scene->actors[1]->attach, 7);
  ASSERT_EQ(scene->particles.size(), 1u);
  EXPECT_STREQ(scene->particles[0]->name.GetText(), "fire & <smoke>");
  EXPECT_STREQ(scene->sky_box.name.GetText(), "Day<1>");
  EXPECT_EQ(scene->fog_colour, 0xFF102030u);
}

TEST_F(cObjectSceneTest, LongNamesAreWrittenWhole) {
  cObjectScene* scene = cObjectScene::GetInstance();
  auto actor = std::make_unique<SceneActor>();
  // Long enough that a fixed line buffer of a few hundred bytes would cut it, which the comparison
  // after the reload would show.
  const std::string name(900, 'n');
  actor->name = name.c_str();
  scene->actors.push_back(std::move(actor));
  ASSERT_TRUE(scene->Write("long.osc"));
  ASSERT_TRUE(scene->Load("long.osc"));
  ASSERT_EQ(scene->actors.size(), 1u);
  EXPECT_EQ(std::string(scene->actors[0]->name.GetText()), name);
}

// Element names must match exactly, case included, so ActorX and actor add nothing and three
// actors remain. The side colour is read from the attribute scale_color here, though the writer
// calls it side_color. An actor without attach_bone gets -1, and one without a scale gets 0, not
// 1.
TEST_F(cObjectSceneTest, ElementsReadAsTheFormatSays) {
  cObjectScene* scene = LoadText(
      "<ObjectScene>\n"
      " <Camera pos_x=\"5\" />\n"
      " <Fog fog=\"0.9\" near=\"10\" />\n"
      " <Actor name=\"a\" attach_bone=\"RH\" scale_color=\"3\" />\n"
      " <Actor name=\"b\" attach_bone=\"7\" />\n"
      " <Actor name=\"c\" />\n"
      " <ActorX name=\"skipped\" />\n"
      " <actor name=\"other case\" />\n"
      "</ObjectScene>\n");
  ASSERT_TRUE(loaded_);
  EXPECT_EQ(scene->camera_set, 1);
  EXPECT_FLOAT_EQ(scene->camera.target.x, 5.0f);
  EXPECT_FLOAT_EQ(scene->camera.distance, 100.0f);  // absent: the constructor's
  // The fog switch is cut to a whole number: 0.9 gives 0 here, and 1.5 gives 1 in the next load.
  EXPECT_EQ(scene->fog_on, 0);
  ASSERT_EQ(scene->actors.size(), 3u);
  EXPECT_EQ(scene->actors[0]->attach, 1);
  EXPECT_EQ(scene->actors[0]->side_color, 3);
  EXPECT_EQ(scene->actors[1]->attach, 7);
  EXPECT_EQ(scene->actors[2]->attach, -1);
  EXPECT_FLOAT_EQ(scene->actors[2]->scale, 0.0f);

  // Neither near nor pos_x is given this time, so the values 10 and 5 from the first load must
  // still stand, while the actor list is emptied.
  LoadText("<ObjectScene><Fog fog=\"1.5\"/><Camera cam_dist=\"250\"/></ObjectScene>");
  EXPECT_EQ(scene->fog_on, 1);
  EXPECT_FLOAT_EQ(scene->fog_near, 10.0f);  // the view part outlives a load
  EXPECT_FLOAT_EQ(scene->camera.target.x, 5.0f);
  EXPECT_TRUE(scene->actors.empty());

  // Three ways to fail: a root of the wrong name, a random scene without a single ObjectScene
  // inside, and text that is no XML at all.
  for (const char* bad : {"<Scene><Actor/></Scene>", "<RandomObjectScene><Other/></RandomObjectScene>", "not xml"}) {
    LoadText(bad);
    EXPECT_FALSE(loaded_) << bad;
  }
  EXPECT_FALSE(scene->Load("missing.osc"));
}

// The first candidate is held without a roll; the second replaces it on a 1 from a two-sided die,
// the third on a 1 from a three-sided one. Each is thus kept one time in three: s1 survives with
// 1/2 x 2/3. The Other element costs no roll, or the predicted rolls would no longer match.
TEST_F(cObjectSceneTest, RandomSceneDrawsOneDieRollPerLaterCandidate) {
  const std::string text =
      "<RandomObjectScene>"
      "<ObjectScene><SkyBox name=\"s1\"/></ObjectScene>"
      "<Other/>"
      "<ObjectScene><SkyBox name=\"s2\"/></ObjectScene>"
      "<ObjectScene><SkyBox name=\"s3\"/></ObjectScene>"
      "</RandomObjectScene>";
  std::map<std::string, int> picks;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    cDice::GetInstance()->Seed(seed);
    const int roll2 = cDice::GetInstance()->RollDie(2);
    const int roll3 = cDice::GetInstance()->RollDie(3);
    // The last roll is looked at first, because a later candidate replaces whatever was held
    // before it.
    const std::string expected = roll3 == 1 ? "s3" : roll2 == 1 ? "s2" : "s1";
    // Seeding again rewinds the dice, so that the load sees the same two rolls the prediction used
    // up.
    cDice::GetInstance()->Seed(seed);
    cObjectScene* scene = LoadText(text);
    ASSERT_TRUE(loaded_);
    ASSERT_EQ(scene->sky_box.name.GetText(), expected) << seed;
    ++picks[expected];
  }
  // An even choice gives about 100 of the 300 seeds to each scene; 70 leaves room for chance.
  for (const char* name : {"s1", "s2", "s3"}) EXPECT_GT(picks[name], 70) << name;

  // A single candidate is read without a roll.
  cDice::GetInstance()->Seed(9);
  // The first number after the seed. If the load had rolled, the generator would have moved on and
  // the check below would see a later number.
  const uint32_t next = cDice::GetInstance()->Random32();
  cDice::GetInstance()->Seed(9);
  cObjectScene* scene =
      LoadText("<RandomObjectScene><ObjectScene><SkyBox name=\"only\"/></ObjectScene></RandomObjectScene>");
  EXPECT_STREQ(scene->sky_box.name.GetText(), "only");
  EXPECT_EQ(cDice::GetInstance()->Random32(), next);
}

// Actors with the same name and path share one definition. The first of them owns it in def, and
// the others leave def null and point at it through their own actor. The owner must therefore
// outlive the sharers' use of it.
TEST_F(cObjectSceneTest, ActivationSharesDefinitionsAndDeactivationEmptiesTheScene) {
  temp_.MakeFile("Assets/Particle/Fire.psys",
                 "ParticleSystem \"Fire\" 1.00\n{\n  EventSequence \"f\"\n  {\n    NumParticles = 4\n  }\n}\n");
  cObjectScene* scene = LoadText(
      "<ObjectScene>"
      "<Actor name=\"tree\" path=\"M\\\" pos_x=\"10\"/>"
      "<Actor name=\"tree\" path=\"M\\\" attach_bone=\"O\"/>"
      "<Actor name=\"tree\" path=\"M\\\"/>"
      "<Actor name=\"rock\" path=\"M\\\" pos_z=\"-50\"/>"
      "<Actor name=\"tree\" path=\"M\\\"/>"
      "<Actor name=\"tree\" path=\"N\\\"/>"
      "<Particle name=\"Fire\" pos_x=\"5\"/>"
      "<Particle name=\"Fire\" pos_x=\"5000\"/>"
      "<Particle name=\"Nothing\"/>"
      "</ObjectScene>");
  ASSERT_TRUE(loaded_);
  scene->Activate();
  ASSERT_TRUE(scene->IsActive());
  EXPECT_EQ(g_bone_names.find("Bip01 R Hand"), 2);

  const auto& a = scene->actors;
  ASSERT_NE(a[0]->def, nullptr);
  EXPECT_EQ(a[1]->def, nullptr);
  EXPECT_EQ(a[2]->def, nullptr);
  ASSERT_NE(a[3]->def, nullptr);
  EXPECT_EQ(a[4]->def, nullptr);
  ASSERT_NE(a[5]->def, nullptr);  // another folder: another model
  for (int i : {1, 2, 4}) {
    ASSERT_NE(a[i]->actor, nullptr);
    EXPECT_EQ(a[i]->actor->def, a[0]->def.get()) << i;
  }
  EXPECT_EQ(a[3]->actor->def, a[3]->def.get());

  // The lower z bound lies 1000 beyond the rock at -50. The upper x bound of 2000 is what shuts
  // out the second Fire at 5000, while the first at 5 lies inside.
  EXPECT_FLOAT_EQ(scene->bounds.min.x, -1000.0f);
  EXPECT_FLOAT_EQ(scene->bounds.min.z, -1050.0f);
  EXPECT_FLOAT_EQ(scene->bounds.max.x, 2000.0f);
  EXPECT_FLOAT_EQ(scene->bounds.max.y, 2000.0f);
  EXPECT_EQ(main_scene.object_count(), 1);
  EXPECT_EQ(main_scene.light_count(), 2);
  // The scene stands still but for its particles and animated actors: its picture is kept.
  EXPECT_EQ(StillBackdrop::kept_view(), &main_view);

  const auto& p = scene->particles;
  EXPECT_GT(p[0]->effect, 0);
  ASSERT_NE(p[0]->emitter, nullptr);
  EXPECT_EQ(p[1]->effect, 0);  // outside the scene's bounds
  EXPECT_EQ(p[1]->emitter, nullptr);
  EXPECT_EQ(p[2]->effect, 0);  // no script of that name

  scene->Activate();  // a second time builds nothing more
  EXPECT_EQ(main_scene.object_count(), 1);

  scene->Deactivate();
  EXPECT_FALSE(scene->IsActive());
  EXPECT_EQ(main_scene.object_count(), 0);
  EXPECT_EQ(main_scene.light_count(), 0);
  EXPECT_EQ(main_scene.get_sky(), nullptr);
  EXPECT_EQ(g_bone_names.count(), 0);
  EXPECT_EQ(StillBackdrop::kept_view(), nullptr);
  // The actor records stay in the list after deactivation; what they built for display is gone.
  for (const auto& r : a) {
    EXPECT_EQ(r->actor, nullptr);
    EXPECT_EQ(r->def, nullptr);
  }
  EXPECT_EQ(p[0]->effect, 0);
  scene->Deactivate();  // inactive: nothing
}

// What the editor's export writes from the running map, read back as a scene.
class cObjectSceneSaveTest : public cObjectSceneTest {
protected:
  // The managers' objects go first, while the fixture's own_ and sword_ still exist, since members
  // are destroyed after TearDown. The scene and the map follow in the base.
  void TearDown() override {
    cActiveObjectInstanceManager::DestroyInstance();
    cFeatureInstanceManager::DestroyInstance();
    cEditorScenarioData::DestroyInstance();
    cObjectSceneTest::TearDown();
  }
  // Sets the fields that the save reads and returns the object in its own type, so a call can be
  // chained. The cell follows from x at 60 units a cell: 120 gives cell 2.
  template <class T>
  static T* Place(T* object, cMapObjectDisplay* display, int16_t side, float x) {
    object->m_display = display;
    object->m_side = side;
    object->m_gridPos = GridPos(static_cast<int16_t>(x / 60), 1);
    object->m_position[0] = x;
    object->m_position[1] = 60.0f;
    object->m_position[2] = 7.0f;
    object->m_heading = 0.5f;
    object->m_scale = 1.25f;
    return object;
  }
  // Outlive the objects that point at them.
  Actor own_, sword_;
};

// Four actors must come out of this map, in the order army, its attachment, building, feature. The
// second building is off the map and is left out.
TEST_F(cObjectSceneSaveTest, TheRunningMapIsWrittenAndReadsBack) {
  const cString names[ANIM_SLOTS] = {"Stand"};
  cArmyDisplay knight(1, "Knight", "kn<ight>", "Units\\", "kn_anim", names, 0);
  knight.AddAttachment(1, 1, "sword&", "Weapons\\", "sw_anim", "Swing", "", 1);
  cBuildingDisplay keep(2, "Keep", "keep", "Buildings\\", "keep_anim", "Idle", nullptr, nullptr);
  cFeatureDisplay tree(3, "Tree", "oak", "Trees\\", 0, "");
  tree.m_animationName[0] = "Sway";

  cEditorScenarioData* sides = cEditorScenarioData::GetInstance();
  ASSERT_TRUE(sides->CreateSide(2));
  ASSERT_TRUE(sides->CreateSide(3));
  sides->GetSide(2)->m_colour = 4;
  // Written as 8, the last of the nine colours, as the keep's row in the table below expects; the
  // army's 4 passes unchanged.
  sides->GetSide(3)->m_colour = 12;  // outside the nine colours

  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  cMapObjectActiveInstance* army = Place(table->CreateBlankArmy(4), &knight, 2, 120.0f);
  army->m_sceneAnimation = "Cheer";
  Actor& own = own_;
  Actor& sword = sword_;
  own.init();
  // Pitch and roll have no field set on the army, so the expected 0.25 and -0.125 can come from
  // this actor alone. The keep has no actor and gets 0 for both.
  own.set_heading_pitch_roll(0.5f, 0.25f, -0.125f);
  army->m_actor = &own;
  sword.init();
  sword.set_position(121.0f, 62.0f, 30.0f);
  sword.set_heading_pitch_roll(1.0f, 0.0f, 0.5f);
  // The attachment is saved as an actor of its own with no bone. Its place and angles come from
  // the sword's actor, its scale, side colour and animation from the army: Cheer, not the Swing it
  // was added with.
  army->m_actorList.push_back(ActorListEntry{nullptr, &sword});
  Place(table->CreateBlankBuilding(BK_LAIR, 9), &keep, 3, 300.0f);
  Place(table->CreateBlankBuilding(BK_LAIR, 2), &keep, 5, 600.0f)->m_gridPos = GridPos();  // off the map
  cFeatureInstance* feature = cFeatureInstanceManager::GetInstance()->AddFeature(3);
  feature->m_display = &tree;
  feature->m_position[0] = 900.0f;
  feature->m_scale = 2.0f;

  cEnvironmentSettings* env = cEnvironmentSettings::GetInstance();
  env->m_fogEnabled = 1;
  // The parts are clamped to 0 to 1 and scaled to bytes: 2.0 gives 0xFF, 0.5 gives 127.5 cut to
  // 0x7F, and -1.0 gives 0, hence 0xFFFF7F00 below.
  env->m_fogColor[0] = 2.0f;  // clamped
  env->m_fogColor[1] = 0.5f;
  env->m_fogColor[2] = -1.0f;
  env->m_fogNear = 100.0f;
  env->m_fogFar = 900.0f;
  env->m_skyName = "Dusk";

  cObjectScene* scene = cObjectScene::GetInstance();
  ASSERT_TRUE(scene->Save("map.osc"));
  EXPECT_EQ(scene->camera_set, 1) << "the camera is taken from the main view";
  EXPECT_EQ(scene->fog_colour, 0xFFFF7F00u) << "the environment's fog stays in the scene";
  const std::string text = ReadWholeFile(temp_.Path() + "/map.osc");
  EXPECT_NE(text.find("\t<SkyBox name=\"Dusk\" />\r\n\t<Actor name=\"kn&lt;ight&gt;\""), std::string::npos) << text;
  EXPECT_EQ(text.find("<Particle"), std::string::npos);

  ASSERT_TRUE(scene->Load("map.osc"));
  EXPECT_EQ(scene->fog_on, 1);
  EXPECT_FLOAT_EQ(scene->fog_far, 900.0f);
  ASSERT_EQ(scene->actors.size(), 4u) << text;
  // One row for each saved actor, in file order. The keep's model and animation file both gain the
  // suffix _idle, and the oak, which has no side, gets colour 0.
  const struct {
    const char *name, *path, *animdef, *play;
    float x, heading, pitch, roll, scale;
    int32_t side, attach;
  } expected[] = {
      {"kn<ight>", "Units\\", "kn_anim", "Cheer", 120.0f, 0.5f, 0.25f, -0.125f, 1.25f, 4, -1},
      {"sword&", "Weapons\\", "sw_anim", "Cheer", 121.0f, 1.0f, 0.0f, 0.5f, 1.25f, 4, -1},
      {"keep_idle", "Buildings\\", "keep_anim_idle", "Idle", 300.0f, 0.5f, 0.0f, 0.0f, 1.25f, 8, -1},
      {"oak", "Trees\\", "", "Sway", 900.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0, -1},
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const SceneActor& a = *scene->actors[i];
    EXPECT_STREQ(a.name.GetText(), expected[i].name);
    EXPECT_STREQ(a.path.GetText(), expected[i].path);
    // An empty string may hand back a null text, which could not be compared with the table's
    // empty one.
    EXPECT_STREQ(a.animdef.GetText() ? a.animdef.GetText() : "", expected[i].animdef);
    EXPECT_STREQ(a.play_anim.GetText(), expected[i].play);
    EXPECT_FLOAT_EQ(a.position.x, expected[i].x);
    EXPECT_FLOAT_EQ(a.heading, expected[i].heading);
    EXPECT_FLOAT_EQ(a.pitch, expected[i].pitch);
    EXPECT_FLOAT_EQ(a.roll, expected[i].roll);
    EXPECT_FLOAT_EQ(a.scale, expected[i].scale);
    EXPECT_EQ(a.side_color, expected[i].side);
    EXPECT_EQ(a.attach, expected[i].attach);
    EXPECT_FLOAT_EQ(a.motion_speed, 1.0f);
  }
  // The objects go while the displays they point at still live.
  cActiveObjectInstanceManager::DestroyInstance();
  // This cannot wait for TearDown, which runs after the displays, locals of this body, have been
  // destroyed.
  cFeatureInstanceManager::DestroyInstance();
}

// The folder does not exist, so the file cannot be opened. The sky name is set beforehand to give
// the save something to copy: that it is still empty in the scene, with camera_set at 0, shows
// that a failed save leaves these fields as they were.
TEST_F(cObjectSceneSaveTest, AFileThatCannotBeMadeChangesNothing) {
  cEnvironmentSettings::GetInstance()->m_skyName = "Dusk";
  cObjectScene* scene = cObjectScene::GetInstance();
  EXPECT_FALSE(scene->Save("no such folder/map.osc"));
  EXPECT_EQ(scene->camera_set, 0);
  EXPECT_TRUE(scene->sky_box.name.IsEmpty());
}

}  // namespace QM_FILE_LOCAL
