/*
 * Checks which sounds the sound manager plays, under which name and sample id, and when it stays
 * silent. The fixture replaces the manager's clock, screen projection and cell lookup with
 * functions that read the g_ variables, so a test sets time or place there and then calls the
 * player. Sounds are named relative to the working folder, so SetUp enters a temporary one, and a
 * test writes a tone into it where it needs a real channel. The naming checks read m_sampleIds
 * instead, which also holds names that have no file.
 */
#include "Game/Sound/cvqrSoundManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "Framework/Services/cSoundSystem.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cBuilding.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/Displays/cArmyDisplay.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Rules/ParticleRandom.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/Plane.h"
#include "Game/Displays/ActorMaterials.h"
#include "Platform/sound/SoundTestFiles.h"
#include "tests/Framework/Services/SoundTestWindow.h"
#include "tests/Game/Objects/ObjectsFixture.h"

namespace QM_FILE_LOCAL {

DWORD g_Now = 0;
DWORD FakeClock() { return g_Now; }

// Where the test puts its sounds on the screen, and the cell the screen point falls on (x -1: no
// input handler, so no fog test).
int g_ScreenX = 512, g_ScreenY = 384;
GridPos g_Cell;
// While this is false, Lookup fails and leaves the cell unwritten, which the manager takes as no
// fog test; g_Cell counts only when it is true.
bool g_HasHandler = false;

// The world position is ignored: whatever coordinates a test passes, the sound lands on g_ScreenX
// and g_ScreenY, so the calls below simply pass zeros.
bool Project(float, float, float, int* sx, int* sy) {
  *sx = g_ScreenX;
  *sy = g_ScreenY;
  return true;
}
bool Lookup(int16_t, int16_t, GridPos* cell) {
  if (!g_HasHandler) return false;
  *cell = g_Cell;
  return true;
}

std::string Tone() {
  std::vector<uint8_t> out;
  // 800 samples at 8000 a second last a tenth of a second.
  sound_test::PutWavHeader(out, 8000, 1, 8, 800);
  for (int i = 0; i < 800; ++i) out.push_back(static_cast<uint8_t>(128 + ((i / 8) % 2 ? 40 : -40)));
  return std::string(out.begin(), out.end());
}

class SoundPlayerTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    cvqrSoundManager::DestroyInstance();  // sample ids count from the first again
    // The demo game data is read from where the tests run, before the sounds' folder is entered.
    ASSERT_NE(LoadDemo(), nullptr);
    // The old folder is saved before the change, since TearDown must return to it for the next
    // test to find the demo data.
    ASSERT_NE(getcwd(oldCwd_, sizeof(oldCwd_)), nullptr);
    ASSERT_EQ(chdir(sounds_.Path().c_str()), 0);
    // Paths looked up so far belong to the old folder, so the cache is emptied after each change
    // of folder, here and in TearDown.
    win32::ClearPathCache();
    window_ = OpenSoundTestWindow("SoundPlayerTestWindow");
    ASSERT_NE(window_, nullptr);
    g_Now = 100000;
    g_ScreenX = 512;
    g_ScreenY = 384;
    g_HasHandler = false;
    ASSERT_NE(StartSoundSystemOn(FakeClock), nullptr);
    // The manager gets the same clock as the sound system, so one step of g_Now moves both
    // together.
    cvqrSoundManager::SetClockForTesting(FakeClock);
    cvqrSoundManager::SetProjectionForTesting(Project);
    cvqrSoundManager::SetCellLookupForTesting(Lookup);
    particle_random::Seed(11);
  }
  void TearDown() override {
    cvqrSoundManager::DestroyInstance();
    // The hooks are static and outlive the destroyed instance; left set, they would carry this
    // file's clock and screen into later tests.
    cvqrSoundManager::SetClockForTesting(nullptr);
    cvqrSoundManager::SetProjectionForTesting(nullptr);
    cvqrSoundManager::SetCellLookupForTesting(nullptr);
    GlobalVisibilityMap::DestroyInstance();
    CloseSoundTestWindow(window_);
    EXPECT_EQ(chdir(oldCwd_), 0);
    win32::ClearPathCache();
    ObjectsFixture::TearDown();
  }
  // Files are written with forward slashes while the manager asks with backslashes; both spell the
  // same path below the temporary folder.
  void Sound(const std::string& relative) { sounds_.MakeFile(relative, Tone()); }
  static cvqrSoundManager* Player() { return cvqrSoundManager::GetInstance(); }
  // Tells that a name was given a sample id, not that its file exists: no SelectKnight file is
  // ever written, yet the chosen name is known.
  static bool Known(const std::string& name) { return Player()->m_sampleIds.count(name) != 0; }

  TempFolder sounds_;
  char oldCwd_[PATH_MAX] = {};
  HWND window_ = nullptr;
};

TEST_F(SoundPlayerTest, PanAndEdgeFadeFollowThePlaceOnTheScreen) {
  // The fade is 1 at the centre of a 1024 by 768 screen and reaches 0 at 200 units outside it. At
  // x 0 the point is 200 away from the silent line at -200, out of 512 + 200 = 712. In the corner
  // 1224 - 1023 = 201 gives 201/712, so the horizontal and vertical fades are not multiplied.
  const struct {
    int x, y;
    float fade;
  } cases[] = {{512, 384, 1.0f},  {0, 384, 200.0f / 712.0f}, {-200, 384, 0.0f},           {1224, 384, 0.0f},
               {512, -200, 0.0f}, {512, 968, 0.0f},          {1023, 767, 201.0f / 712.0f}};
  for (const auto& c : cases) EXPECT_NEAR(Player()->EdgeFade(c.x, c.y), c.fade, 1e-6f) << c.x << "," << c.y;
  int32_t sx = 0, sy = 0;
  // The pan is x / 1024 with x first held to 0..1023, so 5000 gives 1023/1024 and never 1 or more.
  g_ScreenX = 5000;
  EXPECT_FLOAT_EQ(Player()->ScreenPan(0, 0, 0, &sx, &sy), 1023.0f / 1024.0f);
  g_ScreenX = -30;
  EXPECT_FLOAT_EQ(Player()->ScreenPan(0, 0, 0, &sx, &sy), 0.0f);
  EXPECT_EQ(sx, -30) << "the screen point itself is not clamped";
}

TEST_F(SoundPlayerTest, AWorldSoundAtTheCentrePlaysFullAndFogOrTheEdgeSilenceIt) {
  Sound("Assets/Sounds/Misc/Bell.wav");
  static const char kBell[] = "Assets\\Sounds\\Misc\\Bell.wav";
  const int32_t channel = Player()->PlayWorldSound(kBell, -1, 0, 0, 0, true, false, true, false);
  ASSERT_GE(channel, 0);
  EXPECT_NEAR(cSoundSystem::GetInstance()->GetChannelVolume(channel), 1.0f, 0.01f);
  EXPECT_EQ(cSoundSystem::GetInstance()->GetChannelSample(channel), cvqrSoundManager::kFirstSampleId);

  // 200 units beyond the left edge the fade is 0: not played.
  g_Now += 1000;
  // The clock has moved past the 180 ms repeat guard, so the -1 below comes from the place and not
  // from playing kBell twice.
  g_ScreenX = -200;
  EXPECT_EQ(Player()->PlayWorldSound(kBell, -1, 0, 0, 0, true, false, true, false), -1);

  // The local side's fog: a fogged cell is silent, a cell in sight or off the map plays.
  cGameScenarioData* game = cGameScenarioData::GetInstance();
  game->m_hiddenMap = 0;
  game->m_fogOfWar = 1;
  cGameMode::SetLocalSide(1);
  ASSERT_TRUE(cMapSystem::GetInstance()->Initialize(8, 8));
  GlobalVisibilityMap::Reset(8, 8);
  // Visibility holds two bits for each side, so side 1 has bits 2 and 3: 3u << 2. The loop test
  // further down uses plain 3u for side 0.
  GlobalVisibilityMap::SetVisibility(GridPos(2, 2), 3u << 2, GlobalVisibilityMap::MODE_REVEAL);
  g_ScreenX = 512;
  g_HasHandler = true;
  const struct {
    // On the 8 by 8 map, (5, 5) was never revealed and (2, 2) was; (20, 3) and (-1, -1) lie
    // outside it and have no fog to hide them.
    GridPos cell;
    bool plays;
  } cases[] = {{GridPos(5, 5), false}, {GridPos(2, 2), true}, {GridPos(20, 3), true}, {GridPos(-1, -1), true}};
  for (const auto& c : cases) {
    g_Now += 1000;
    g_Cell = c.cell;
    EXPECT_EQ(Player()->PlayWorldSound(kBell, -1, 0, 0, 0, false, false, false, false) != -1, c.plays)
        << c.cell.x << "," << c.cell.y;
  }
  g_HasHandler = false;
  // The same fogged cell that was silent above, so only the failing lookup can let the sound
  // through.
  g_Cell = GridPos(5, 5);
  g_Now += 1000;
  EXPECT_NE(Player()->PlayWorldSound(kBell, -1, 0, 0, 0, false, false, false, false), -1)
      << "in the front end no fog test is made";
  Player()->Reset(false);
  g_Now += 1000;
  // Same call and place as the one that just played, so the silence comes from Reset(false) alone.
  EXPECT_EQ(Player()->PlayWorldSound(kBell, -1, 0, 0, 0, false, false, false, false), -1);
}

TEST_F(SoundPlayerTest, TheRepeatGuardHoldsBackTheSameBufferForItsWindow) {
  // The guard compares the pointer and not the text, which is why this test rewrites one buffer in
  // place instead of passing two literals.
  char buffer[64];
  std::strcpy(buffer, "Assets\\Sounds\\Misc\\A.wav");
  EXPECT_NE(Player()->PlayWorldSound(buffer, -1, 0, 0, 0, false, false, false, false), -1);
  // Another text in the same buffer within 180 ms counts as a repeat.
  std::strcpy(buffer, "Assets\\Sounds\\Misc\\B.wav");
  g_Now += 179;
  EXPECT_EQ(Player()->PlayWorldSound(buffer, -1, 0, 0, 0, false, false, false, false), -1);
  // The same text in another buffer is no repeat.
  char other[64];
  std::strcpy(other, buffer);
  EXPECT_NE(Player()->PlayWorldSound(other, -1, 0, 0, 0, false, false, false, false), -1);
  // 180 ms have now passed since the buffer's first play: refused at 179, accepted at 180.
  g_Now += 1;
  EXPECT_NE(Player()->PlayWorldSound(buffer, -1, 0, 0, 0, false, false, false, false), -1);
}

TEST_F(SoundPlayerTest, ScreenSoundsKeepTheWorldSoundsIdAndTakeTheLatestDefinition) {
  Sound("Assets/Sounds/Misc/Click.wav");
  static const char kClick[] = "Assets\\Sounds\\Misc\\Click.wav";
  const int32_t id = Player()->LoadSound(kClick, true);
  EXPECT_EQ(id, cvqrSoundManager::kFirstSampleId);
  const int32_t channel = Player()->PlayScreenSound(kClick, 512, 384, 0, 2);
  ASSERT_GE(channel, 0);
  EXPECT_EQ(cSoundSystem::GetInstance()->GetChannelSample(channel), id);
  EXPECT_NEAR(cSoundSystem::GetInstance()->GetChannelPan(channel), 0.5f, 0.01f);
  // Loading a known name again, even with the other flag, returns its id and leaves the channel
  // that is playing it alone.
  EXPECT_EQ(Player()->LoadSound(kClick, false), id);
  EXPECT_TRUE(Player()->IsPlaying(id));
  EXPECT_FALSE(Player()->IsPlaying(-1));
  EXPECT_EQ(Player()->StopSound(id, -1, 0), 1);
  EXPECT_FALSE(Player()->IsPlaying(id));
}

TEST_F(SoundPlayerTest, UnitVoicesFollowTheNamingRulesAndTheirPause) {
  cArmyInstance* army = Table()->CreateArmy(1, 1);
  ASSERT_NE(army, nullptr);
  auto* type = dynamic_cast<cArmy*>(army->m_type);
  ASSERT_NE(type, nullptr);
  std::strcpy(type->m_soundFile, "Knight");
  std::strcpy(type->m_deathSound, "Man");

  for (int i = 0; i < 12; ++i) {
    g_Now += 1000;
    // The second argument is the variant played last: with 2 given, the result is 0, 1 or 3, and
    // that number ends the file name.
    const int32_t variant = Player()->PlaySelectionSound(army->m_id, 2);
    ASSERT_GE(variant, 0);
    ASSERT_LE(variant, 3);
    EXPECT_NE(variant, 2);
    EXPECT_TRUE(Known("Assets\\Sounds\\Armies\\Selection\\SelectKnight" + std::to_string(variant) + ".wav"));
  }
  // Within the pause, shared with the order voice, nothing plays and the given variant returns.
  g_Now += 999;
  // The pause is 1000 ms from the last selection voice: at 999 the order voice is still held back,
  // and one more millisecond lets it play.
  EXPECT_EQ(Player()->PlayOrderSound(army->m_id, 3), 3);
  g_Now += 1;
  const int32_t order = Player()->PlayOrderSound(army->m_id, -1);
  EXPECT_TRUE(Known("Assets\\Sounds\\Armies\\Order\\OrderKnight" + std::to_string(order) + ".wav"));

  // The clock has not moved since the order voice, so a death sound does not wait for the pause of
  // the voices.
  EXPECT_NE(Player()->PlayDeathSound(army->m_id), -1);
  EXPECT_TRUE(Known("Assets\\Sounds\\Armies\\Death\\DeathMan0.wav") ||
              Known("Assets\\Sounds\\Armies\\Death\\DeathMan1.wav"));

  // Nameless, unknown or switched off: nothing.
  type->m_deathSound[0] = '\0';
  EXPECT_EQ(Player()->PlayDeathSound(army->m_id), -1);
  EXPECT_EQ(Player()->PlayDeathSound(99999), -1);
  EXPECT_EQ(Player()->PlayDeathSound(-5), -1);
  Player()->Reset(false);
  // Within the pause the call would hand back its -1 argument anyway. Only after the pause does -1
  // show that the sounds are switched off.
  g_Now += 5000;
  EXPECT_EQ(Player()->PlaySelectionSound(army->m_id, -1), -1);
}

TEST_F(SoundPlayerTest, ANameTooLongForItsBufferIsRefused) {
  cArmyInstance* army = Table()->CreateArmy(1, 1);
  ASSERT_NE(army, nullptr);
  auto* type = dynamic_cast<cArmy*>(army->m_type);
  ASSERT_NE(type, nullptr);
  // The army fields are bounded already; an attack sound name is not.
  army->m_currentAttack = 0;
  // The test writes to attack slot 0, so the type must have at least one attack.
  ASSERT_GT(type->m_attacks.attackCount, 0);
  type->m_attacks.attacks[0].sound.Assign(std::string(300, 'x').c_str());
  // With random_sound at 0 the name takes no variant number: Sword becomes Sword.wav, unlike the
  // numbered voices above.
  type->m_attacks.attacks[0].random_sound = 0;
  const size_t before = Player()->m_sampleIds.size();
  EXPECT_EQ(Player()->PlayAttackSound(army->m_id), -1);
  EXPECT_EQ(Player()->m_sampleIds.size(), before) << "nothing cut short was defined";
  type->m_attacks.attacks[0].sound.Assign("Sword");
  EXPECT_NE(Player()->PlayAttackSound(army->m_id), -1);
  EXPECT_TRUE(Known("Assets\\Sounds\\Armies\\Attack\\Sword.wav"));
}

TEST_F(SoundPlayerTest, BuildingSoundsNameTheirKindAndKeepTheirFireLoop) {
  cBuildingInstance* lair = Table()->CreateLair(2000, 1, 1);
  ASSERT_NE(lair, nullptr);
  EXPECT_EQ(Player()->PlayDestructionSound(lair->m_id), -1);
  // The name is defined although the call returned -1; the last digit is one of two variants, so
  // either name is right.
  EXPECT_TRUE(Known("Assets\\Sounds\\Buildings\\DDestruction0.wav") ||
              Known("Assets\\Sounds\\Buildings\\DDestruction1.wav"));

  Sound("Assets/Sounds/Buildings/BuildingFire.wav");
  EXPECT_EQ(Player()->PlayBuildingStateSound(lair->m_id, 0), -1);
  const int32_t channel = Player()->PlayBuildingStateSound(lair->m_id, cvqrSoundManager::kStateFire);
  ASSERT_GE(channel, 0);
  // UpdateBuildingSound finds the running loop through this field, so the caller has to store the
  // channel that PlayBuildingStateSound returned.
  lair->m_loopSound = static_cast<int16_t>(channel);
  EXPECT_EQ(Player()->UpdateBuildingSound(lair->m_id), channel);
  // 2000 lies beyond the silent line at 1224, so the edge fade is 0.
  g_ScreenX = 2000;
  EXPECT_EQ(Player()->UpdateBuildingSound(lair->m_id), -1) << "off the screen the loop stops";
  EXPECT_FALSE(Player()->IsPlaying(Player()->m_sampleIds["Assets\\Sounds\\Buildings\\BuildingFire.wav"]));

  auto* type = dynamic_cast<cBuilding*>(lair->m_type);
  ASSERT_NE(type, nullptr);
  // A building's select sound carries its own extension, while the army names above get a number
  // and .wav added.
  std::strcpy(type->m_values.selectSound, "Lair.wav");
  const int32_t id = Player()->PlayBuildingSelectSound(lair->m_id, -1);
  EXPECT_TRUE(Known("Assets\\Sounds\\Buildings\\Lair.wav"));
  g_Now += 4999;
  // As with the unit voices, a call held back by its pause returns the value passed in, here the
  // id from the first play.
  EXPECT_EQ(Player()->PlayBuildingSelectSound(lair->m_id, id), id) << "within its pause";
}

TEST_F(SoundPlayerTest, IdleSoundsPlayTheirVariantsNameFromTheDisplayOnlyInAGame) {
  cArmyInstance* army = Table()->CreateArmy(1, 1);
  ASSERT_NE(army, nullptr);
  const cString anims[ANIM_SLOTS];
  cArmyDisplay display(900, "Idler", "", "", "", anims, 0);
  // Only slots 0 and 2 get a sound. Variant 1 is therefore an empty slot, and 3 and -1 name no
  // sound either.
  display.SetSound(0, cString("Assets\\Sounds\\Idle\\Yawn.wav"));
  display.SetSound(2, cString("Assets\\Sounds\\Idle\\Stretch.wav"));
  Sound("Assets/Sounds/Idle/Yawn.wav");
  Sound("Assets/Sounds/Idle/Stretch.wav");
  cMapObjectDisplay* kept = army->m_display;
  army->m_display = &display;
  // An idle sound needs its army on the map, as the check at (-1, -1) below shows.
  army->m_gridPos = GridPos(3, 3);
  const int32_t mode = cGameMode::Get().GetRunMode();
  cGameMode::SetRunMode(ORVMain::MODE_GAME);

  const struct {
    int32_t variant;
    const char* name;  // null: nothing plays
  } cases[] = {{0, "Assets\\Sounds\\Idle\\Yawn.wav"},
               {2, "Assets\\Sounds\\Idle\\Stretch.wav"},
               {1, nullptr},
               {3, nullptr},
               {-1, nullptr}};
  for (const auto& c : cases) {
    // The step clears any pause or repeat guard left by the previous case, so a -1 can only come
    // from the variant.
    g_Now += 5000;
    const int32_t id = Player()->PlayIdleSound(army->m_id, c.variant);
    if (c.name) {
      ASSERT_TRUE(Known(c.name)) << c.variant;
      EXPECT_EQ(id, Player()->m_sampleIds[c.name]) << "the name as the display gives it";
    } else {
      EXPECT_EQ(id, -1) << c.variant;
    }
  }
  g_Now += 5000;
  army->m_gridPos = GridPos(-1, -1);
  EXPECT_EQ(Player()->PlayIdleSound(army->m_id, 0), -1) << "off the map";
  army->m_gridPos = GridPos(3, 3);
  cGameMode::SetRunMode(ORVMain::MODE_EDITOR);
  EXPECT_EQ(Player()->PlayIdleSound(army->m_id, 0), -1) << "outside a game";
  cGameMode::SetRunMode(mode);
  // The display is a local object and the army outlives it, so the army's own display must be back
  // before this function ends.
  army->m_display = kept;
}

TEST_F(SoundPlayerTest, TheUpdateLoopsOneObjectPerSoundAndStopsItOffScreenOrOutsideAGame) {
  Sound("Assets/Sounds/Buildings/Repair.wav");
  static cBuildingInstance* s_lairs[3];
  // Stand for the buildings' models, which the demo lairs have none of; the objects do not own
  // them. The main view looks at the origin, where they stand.
  Plane* plane = new Plane();
  plane->init(1, 0);
  ASSERT_TRUE(plane->setup(3, 1, 1, 1));
  ActorDef def;
  def.init_from_plane(plane, nullptr);
  Actor actors[3];
  LookAt(0.0f, 0.0f, 0.0f);
  for (int i = 0; i < 3; ++i) {
    cBuildingInstance* lair = Table()->CreateLair(2000, 1, 1);
    ASSERT_NE(lair, nullptr);
    lair->m_gridPos = GridPos(static_cast<int16_t>(2 + 3 * i), 2);
    actors[i].def = &def;
    actors[i].init();
    actors[i].shown = 1;
    lair->m_actor = &actors[i];
    // Repairing is what gives a lair its loop sound, so all three compete for the same Repair.wav.
    lair->m_repairing = 1;
    s_lairs[i] = lair;
  }
  // Listed, and so gathered, first to last.
  for (int i = 0; i < 3; ++i) {
    // The actor is kept aside and put back, so the lair still points to the test's model whatever
    // AttachActors does to the field.
    Actor* actor = s_lairs[i]->m_actor;
    s_lairs[i]->AttachActors();
    s_lairs[i]->m_actor = actor;
  }
  auto looping = [] {
    std::vector<int32_t> ids;
    for (const cvqrSoundManager::Loop& loop : Player()->m_loops) ids.push_back(loop.id);
    return ids;
  };
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  // The local side sees the first two; the third stands in its fog.
  cGameMode::SetLocalSide(0);
  GlobalVisibilityMap::Reset(16, 16);
  for (int i = 0; i < 2; ++i)
    GlobalVisibilityMap::SetVisibility(s_lairs[i]->m_gridPos, 3u, GlobalVisibilityMap::MODE_REVEAL);

  g_Now += 1000;
  Player()->Update(g_Now);
  ASSERT_EQ(looping().size(), 1u) << "two objects in view with one loop sound: one loop";
  // Which of the two lairs wins the loop is left open; the rest of the test follows the winner as
  // first and the loser as other.
  const int first = looping()[0] == s_lairs[0]->m_id ? 0 : 1;
  const int other = 1 - first;
  ASSERT_EQ(looping()[0], s_lairs[first]->m_id);
  const int32_t channel = Player()->m_loops[0].channel;
  g_Now += 1000;
  Player()->Update(g_Now);
  EXPECT_EQ(looping(), std::vector<int32_t>{s_lairs[first]->m_id}) << "a loop that stays in view keeps playing";
  ASSERT_FALSE(Player()->m_loops.empty());
  // The same channel as before means that the loop ran on and was not stopped and started again.
  EXPECT_EQ(Player()->m_loops[0].channel, channel);

  // Off the screen its loop stops at once, and the other of the same sound takes its place.
  actors[first].set_position(100000.0f, 100000.0f, 0.0f);
  ASSERT_FALSE(s_lairs[first]->IsOnScreen());
  // The update interval is 200 ms: 199 after the last pass Update does nothing, and the next
  // millisecond brings the pass.
  g_Now += 199;
  Player()->Update(g_Now);
  EXPECT_EQ(looping(), std::vector<int32_t>{s_lairs[first]->m_id}) << "no pass within the update interval";
  g_Now += 1;
  Player()->Update(g_Now);
  // Stopping the old loop and starting its replacement happen in one pass, so no second interval
  // is needed.
  EXPECT_EQ(looping(), std::vector<int32_t>{s_lairs[other]->m_id});

  // An object that stops repairing has no loop sound: its loop goes too.
  s_lairs[other]->m_repairing = 0;
  g_Now += 1000;
  Player()->Update(g_Now);
  // No other lair can take over here: the first is still off the screen and the third still in the
  // fog.
  EXPECT_TRUE(looping().empty());

  s_lairs[2]->m_repairing = 1;
  g_Now += 1000;
  Player()->Update(g_Now);
  EXPECT_TRUE(looping().empty()) << "in the fog";
  GlobalVisibilityMap::SetVisibility(s_lairs[2]->m_gridPos, 3u, GlobalVisibilityMap::MODE_REVEAL);
  g_Now += 1000;
  Player()->Update(g_Now);
  // Nothing but the fog had kept the third lair silent: revealing its cell is enough for the next
  // pass to start its loop.
  EXPECT_EQ(looping(), std::vector<int32_t>{s_lairs[2]->m_id});
  cGameMode::SetRunMode(ORVMain::MODE_FRONT_END);
  g_Now += 1000;
  Player()->Update(g_Now);
  EXPECT_TRUE(looping().empty()) << "outside a game every loop stops";
  for (cBuildingInstance*& lair : s_lairs) {
    // The actors are locals while the lairs live on until the fixture's TearDown, so the pointers
    // are cleared before the actors are released.
    lair->m_actor = nullptr;
    lair = nullptr;
  }
  for (Actor& actor : actors) actor.deinit();
}

}  // namespace QM_FILE_LOCAL
