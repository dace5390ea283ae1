// The game's particle scripts: the ".psys" files of "Assets\Particle" loaded in listed order
// under 0-based ids and found by their declared names; effects started from them on the map and
// on actors, their lengths, and what stops, moves and outlives them.
#include "Game/Rules/ParticleSystemManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Engine/ParticleEffect.h"
#include "Engine/ParticleEmitter.h"
#include "Engine/ParticleScriptLibrary.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/SceneObject.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Map/cUtility.h"
#include "Game/Rules/ParticleScriptFolder.h"
#include "Game/Settings/cVideoSettings.h"
#include "Platform/win32/CRuntime.h"
#include "TempFolder.h"

namespace QM_FILE_LOCAL {

// A script of the given sequence bodies, in order.
std::string Sequences(const std::string& name, const std::vector<std::string>& bodies) {
  // The header stands alone on the first line with the name in quotes, and each body gets an
  // EventSequence block of its own. An empty list gives a script that declares a name and no
  // sequence, which the length test uses.
  std::string text = "ParticleSystem \"" + name + "\" 1.00\n{\n";
  for (const std::string& body : bodies) text += "  EventSequence \" s \"\n  {\n" + body + "  }\n";
  return text + "}\n";
}

// Members are built in the order declared and go in reverse: the scratch folder first, then the
// current folder set to it, then the script folder object. So the manager is destroyed while its
// folder still stands. Reordering the members would break this.
class ParticleSystemManagerTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(cwd.Ok()); }
  // The effect list is static and outlives the test object, so effects still running are cleared
  // here, before the manager goes with the members.
  void TearDown() override { ParticleEffectList::clear(); }

  static cParticleSpawnInfo Spawn(int32_t scriptId, float x = 0.0f, float y = 0.0f, uint8_t mode = 0) {
    cParticleSpawnInfo info;
    info.m_scriptId = scriptId;
    info.m_position = {x, y, 0.0f};
    info.m_mode = mode;
    return info;
  }
  // Mode 1 sets these apart from the ground effects of Spawn, which default to mode 0. A finished
  // effect is reused just for the same script and mode, so the two kinds do not take each other's
  // places.
  static cParticleSpawnInfo OnActor(int32_t scriptId, Actor* actor) {
    cParticleSpawnInfo info = Spawn(scriptId);
    info.m_actor = actor;
    info.m_mode = 1;
    return info;
  }
  // Effect ids start at 1, and an id whose effect was stopped still lies within the count but
  // answers null. Counting the ids that answer therefore gives the running effects, not the places
  // handed out.
  static int32_t Running() {
    int32_t n = 0;
    for (int32_t id = 1; id <= ParticleSystemManager::GetParticleEffectCount(); ++id)
      if (ParticleSystemManager::GetParticleEffect(id)) ++n;
    return n;
  }
  // The length the effect was started with (ms), 0 for one that runs until stopped.
  static int32_t Length(int32_t effectId) {
    // A failed start hands in -1 and finds no effect. It answers -1 here, so that it cannot pass
    // for the 0 of a continuous effect.
    const ParticleEffect* e = ParticleEffectList::get(effectId);
    if (!e) return -1;
    return e->end_time == 0 ? 0 : static_cast<int32_t>(e->end_time - e->start_time);
  }

  TempFolder temp;
  CurrentFolder cwd{temp.Path()};
  ParticleScriptFolder scripts;
};

// The files are written out of order on purpose. The listing ignores case, so A.psys, b.psys and
// broken.psys take ids 0, 1 and 2, while notes.txt has the wrong extension and old.psys is a
// folder; neither gets an id.
TEST_F(ParticleSystemManagerTest, ScriptsLoadInListedOrderAndAreFoundByTheirDeclaredNameWithCase) {
  ParticleScriptFolder::Write("b.psys", FiniteParticleScript("Second"));
  // Line ends of either kind; the name is what the script declares, not the file's.
  std::string crlf = FiniteParticleScript("First");
  // After the insertion the line feed sits at at + 1, so the search goes on from at + 2. Starting
  // any earlier would find the same line feed again and never end.
  for (size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2)) crlf.insert(at, "\r");
  ParticleScriptFolder::Write("A.psys", crlf);
  ParticleScriptFolder::Write("broken.psys", "not a particle script");
  ParticleScriptFolder::Write("notes.txt", FiniteParticleScript("Notes"));
  mkdir("Assets/Particle/old.psys", 0755);
  ParticleScriptFolder::Load();

  ASSERT_EQ(ParticleSystemManager::GetParticleSystemCount(), 3) << "a broken script keeps its place";
  EXPECT_EQ(ParticleSystemManager::LookupParticleSystemId("First"), 0);
  EXPECT_EQ(ParticleSystemManager::LookupParticleSystemId("Second"), 1);
  EXPECT_STREQ(ParticleSystemManager::GetParticleSystemName(1), "Second");
  // These are near misses: wrong case, one letter short, one too many, a name from a file that is
  // not a script, file names in place of declared names, the empty string and null.
  for (const char* missing :
       {"first", "SECOND", "Secon", "Seconds", "Notes", "b", "b.psys", "", static_cast<const char*>(nullptr)})
    EXPECT_EQ(ParticleSystemManager::LookupParticleSystemId(missing), -1) << (missing ? missing : "(null)");
  EXPECT_GT(Length(ParticleSystemManager::CreateParticleSystem(Spawn(0))), 0) << "the script compiled";
  EXPECT_GT(ParticleSystemManager::CreateParticleSystem(Spawn(2)), 0) << "a broken script plays nothing, but starts";

  // Before a level loads, and after it closes, there is nothing to find or start.
  ParticleSystemManager::DestroyInstance();
  // The static calls have to cope with there being no manager: they answer -1, false or 0 and do
  // not load the folder again, though its files are still there.
  EXPECT_EQ(ParticleSystemManager::LookupParticleSystemId("First"), -1);
  EXPECT_EQ(ParticleSystemManager::CreateParticleSystem(Spawn(0)), -1);
  EXPECT_FALSE(ParticleSystemManager::IsContinuous(0));
  EXPECT_EQ(ParticleSystemManager::GetParticleSystemCount(), 0);
  EXPECT_EQ(ParticleSystemManager::GetParticleEffectCount(), 0) << "the level's effects went with it";
}

// The two long names differ first in their 33rd character, so they count as equal and both lookups
// give id 1, the earlier of the two. The 31-character name ends where the stem has its last
// letter, so it matches nothing.
TEST_F(ParticleSystemManagerTest, NamesAreComparedInTheirFirst32CharactersAndTheFirstLoadedWins) {
  const std::string stem(32, 'n');
  ParticleSystemManager::DestroyInstance();
  ParticleScriptFolder::WriteNames({"Other", stem + "A", stem + "B"});
  ParticleScriptFolder::Load();
  EXPECT_EQ(ParticleSystemManager::LookupParticleSystemId(stem.c_str()), 1);
  EXPECT_EQ(ParticleSystemManager::LookupParticleSystemId((stem + "B").c_str()), 1);
  EXPECT_EQ(ParticleSystemManager::LookupParticleSystemId(stem.substr(0, 31).c_str()), -1);
}

// Needs QM_SOURCE_DIR in the environment. The expected order is worked out here from the folder
// itself, so scripts can be added to the data without changing the test, provided their names
// differ within the first 32 characters.
TEST_F(ParticleSystemManagerTest, TheDemoFolderGivesEachOfItsScriptsTheIdOfItsPlaceInTheListing) {
  const char* source = std::getenv("QM_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::string data = std::string(source) + "/data";
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(data + "/Assets/Particle"))
    if (entry.is_regular_file() && entry.path().extension() == ".psys")
      files.push_back(entry.path().filename().string());
  // Directory iteration has no set order. Sorting without regard to case gives the order in which
  // the manager numbers the files.
  std::sort(files.begin(), files.end(),
            [](const std::string& a, const std::string& b) { return _stricmp(a.c_str(), b.c_str()) < 0; });
  // Guards against an empty or wrong folder, for which the loop below would pass without checking
  // anything.
  ASSERT_GE(files.size(), 10u);
  // The manager reads "Assets/Particle" under the current folder, so the change of folder has to
  // come before Load.
  CurrentFolder inData(data);
  ASSERT_TRUE(inData.Ok());
  ParticleScriptFolder::Load();
  ASSERT_EQ(ParticleSystemManager::GetParticleSystemCount(), static_cast<int32_t>(files.size()));
  for (size_t i = 0; i < files.size(); ++i) {
    std::ifstream in(data + "/Assets/Particle/" + files[i]);
    std::string line;
    std::getline(in, line);
    // The name lies between the first and the last quote of the first line. With no quote both
    // positions are npos, and with one they are equal, so the assertion below stops either case
    // before substr is reached.
    const size_t open = line.find('"'), close = line.rfind('"');
    ASSERT_LT(open, close) << files[i];
    const std::string name = line.substr(open + 1, close - open - 1);
    EXPECT_EQ(ParticleSystemManager::LookupParticleSystemId(name.c_str()), static_cast<int32_t>(i)) << name;
  }
  for (const char* used : {"LevelUp", "Capture", "Demonize", "SwirlingSparkle", "[FIRE_DAMAGE]"})
    EXPECT_GE(ParticleSystemManager::LookupParticleSystemId(used), 0) << used;
}

// In the first case the life counts at its upper bound: 2 s + 0.25 s of delay = 2250 ms, with no
// emission time for a single particle. The 1500 ms cases are 500 ms of life and 1000 ms of
// emission. Loop = 2 does not double the 3 s. A sequence without Loop is endless and outweighs the
// 9 s of the finite one beside it.
TEST_F(ParticleSystemManagerTest, AnEffectLastsItsLongestSequenceAndAnEndlessSequenceMakesItContinuous) {
  const struct {
    const char* what;
    std::vector<std::string> sequences;
    int32_t ms;  // 0: runs until stopped
  } kCases[] = {
      {"one particle: its longest life and the delay",
       {"    NumParticles = 1\n    Lifetime = RANDOM(1, 2)\n    TimeDelay = 0.25\n    Loop = 1\n"},
       2250},
      {"two particles: the first rate formula",
       {"    NumParticles = 2\n    EmitRate = RANDOM(0.5, 16)\n    Lifetime = 0.5\n    Loop = 1\n"},
       1500},
      {"thirty particles: still the first",
       {"    NumParticles = 30\n    EmitRate = RANDOM(10, 67)\n    Lifetime = 0.5\n    Loop = 1\n"},
       1500},
      {"thirty-one particles: the second",
       {"    NumParticles = 31\n    EmitRate = RANDOM(10, 70)\n    Lifetime = 0.5\n    Loop = 1\n"},
       1500},
      {"the longest sequence counts",
       {"    NumParticles = 1\n    Lifetime = 0.5\n    Loop = 1\n",
        "    NumParticles = 1\n    Lifetime = 3\n    Loop = 2\n"},
       3000},
      {"no rate: no time to emit", {"    NumParticles = 5\n    Lifetime = 2\n    Loop = 1\n"}, 2000},
      {"no sequences: a moment", {}, 1},
      {"an endless sequence after finite ones",
       {"    NumParticles = 1\n    Lifetime = 9\n    Loop = 1\n", "    NumParticles = 3\n    Lifetime = 1\n"},
       0},
  };
  int n = 0;
  for (const auto& k : kCases) {
    // The description doubles as the script's declared name and is looked up below. Names are
    // compared in their first 32 characters, so a new case has to differ from the others within
    // them.
    const std::string file = std::string(1, static_cast<char>('a' + n++)) + ".psys";
    ParticleScriptFolder::Write(file, Sequences(k.what, k.sequences));
  }
  ParticleScriptFolder::Load();
  for (const auto& k : kCases) {
    const int32_t script = ParticleSystemManager::LookupParticleSystemId(k.what);
    ASSERT_GE(script, 0) << k.what;
    EXPECT_EQ(Length(ParticleSystemManager::CreateParticleSystem(Spawn(script))), k.ms) << k.what;
    // Started again while the first still runs, so this is a second effect; the first start must
    // not have altered the length worked out for the script.
    EXPECT_EQ(Length(ParticleSystemManager::CreateParticleSystem(Spawn(script))), k.ms) << k.what << ", again";
    EXPECT_EQ(ParticleSystemManager::IsContinuous(script), k.ms == 0) << k.what;
  }
  EXPECT_FALSE(ParticleSystemManager::IsContinuous(-1));
  // The eight cases take ids 0 to 7, so 8 is the first id past the end.
  EXPECT_FALSE(ParticleSystemManager::IsContinuous(static_cast<int32_t>(std::size(kCases))));
}

// The map is 35 x 25 cells. Points beyond it are held to the nearest edge, so (3.0e6, 3.0e6) falls
// in the last cell (34, 24) and a negative coordinate in cell 0. NAN counts as 0 as well, which a
// plain clamp by comparisons may let through.
TEST_F(ParticleSystemManagerTest, AnEffectPlaysInTheSceneOfTheSectorUnderItHeldToTheMap) {
  std::vector<std::unique_ptr<SceneObject>> scenes;
  ParticleScriptFolder::WriteNames({"Spark"});
  ParticleScriptFolder::Load();
  cMapSystem* map = cMapSystem::GetInstance();
  ASSERT_TRUE(map->Initialize(35, 25));
  map->SetupMapSectors();
  for (int16_t i = 0; i < cMapSystem::kMaxSectors; ++i)
    if (cMapSector* sector = cMapSector::At(map, i)) {
      // A scene per sector makes the pointer comparison below tell which sector the effect landed
      // in. The vector owns the scenes; the sectors merely point at them.
      scenes.emplace_back(new SceneObject());
      sector->m_sceneObject = scenes.back().get();
    }
  ASSERT_GT(scenes.size(), 2u);
  const struct {
    float x, y;
    int16_t cellX, cellY;
  } kCases[] = {
      {700.0f, 130.0f, 11, 2},  {-100.0f, -0.5f, 0, 0},  {-3.0e6f, 700.0f, 0, 11},
      {3.0e6f, 3.0e6f, 34, 24}, {2090.0f, 10.0f, 34, 0}, {NAN, 1000.0f, 0, 16},
  };
  for (const auto& k : kCases) {
    const int32_t id = ParticleSystemManager::CreateParticleSystem(Spawn(0, k.x, k.y));
    const ParticleEffect* e = ParticleSystemManager::GetParticleEffect(id);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->emitter.proxy, nullptr);
    const cMapSector* sector = cMapSector::At(map, map->GetSectorIndex(GridPos(k.cellX, k.cellY)));
    ASSERT_NE(sector, nullptr);
    EXPECT_EQ(e->emitter.proxy->scene_object, sector->m_sceneObject) << k.x << ", " << k.y;
  }
  // The effects' proxies point at the scenes and so do the sectors. Both let go before the vector
  // frees the scenes at the end of the test, and the sectors do so while the map still exists.
  ParticleEffectList::clear();
  for (int16_t i = 0; i < cMapSystem::kMaxSectors; ++i)
    if (cMapSector* sector = cMapSector::At(map, i)) sector->m_sceneObject = nullptr;
  cMapSystem::DestroyInstance();
  cTerrainSystem::DestroyInstance();
  cUtility::DestroyInstance();
  cVideoSettings::DestroyInstance();
}

TEST_F(ParticleSystemManagerTest, ScriptIdsOutsideTheListStartNothing) {
  ParticleScriptFolder::WriteNames({"Spark", "Smoke"});
  ParticleScriptFolder::Load();
  Actor actor;
  // With two scripts loaded, 2 is the first id past the list. INT32_MIN catches a check that
  // negates the id or does arithmetic on it before comparing.
  for (int32_t bad : {-1, -2, 2, 1000, INT32_MIN}) {
    EXPECT_EQ(ParticleSystemManager::CreateParticleSystem(Spawn(bad)), -1) << bad;
    EXPECT_EQ(ParticleSystemManager::CreateParticleSystemOnActor(OnActor(bad, &actor)), -1) << bad;
    EXPECT_FALSE(ParticleSystemManager::IsContinuous(bad)) << bad;
    EXPECT_EQ(ParticleSystemManager::GetParticleSystemName(bad), nullptr) << bad;
  }
  // The refused starts must not leave a place behind in the effect list either.
  EXPECT_EQ(ParticleSystemManager::GetParticleEffectCount(), 0);
}

// Five effects cover the ways of binding: two scripts on the knight, one of the same scripts on
// the horse, one started on a null actor and one on the ground. Each removal or move below can
// then be checked for what it must leave alone.
TEST_F(ParticleSystemManagerTest, EffectsOnActorsAreBoundRemovedByActorOrScriptAndMoved) {
  ParticleScriptFolder::WriteNames({"Spark", "Smoke"});
  ParticleScriptFolder::Load();
  Actor knight, horse, squire;
  knight.scale = 2.5f;
  const int32_t spark = ParticleSystemManager::CreateParticleSystemOnActor(OnActor(0, &knight));
  const int32_t smoke = ParticleSystemManager::CreateParticleSystemOnActor(OnActor(1, &knight));
  const int32_t other = ParticleSystemManager::CreateParticleSystemOnActor(OnActor(0, &horse));
  const int32_t loose = ParticleSystemManager::CreateParticleSystemOnActor(OnActor(0, nullptr));
  const int32_t ground = ParticleSystemManager::CreateParticleSystem(Spawn(0));
  for (int32_t id : {spark, smoke, other, loose, ground}) ASSERT_GT(id, 0);
  const ParticleEffect* e = ParticleSystemManager::GetParticleEffect(spark);
  EXPECT_EQ(e->attached_actor, &knight);
  EXPECT_EQ(e->bone_frame, nullptr);
  EXPECT_FLOAT_EQ(e->emitter.proxy->scale, 2.5f) << "the proxy takes the actor's scale";
  EXPECT_EQ(ParticleSystemManager::GetParticleEffect(loose)->attached_actor, nullptr);
  EXPECT_EQ(ParticleSystemManager::GetParticleEffectSystem(smoke), 1);

  // Nothing is bound to no actor: the loose and ground effects stay.
  ParticleSystemManager::RemoveActorParticleSystems(nullptr);
  // The loose and ground effects hold a null actor, so a plain comparison with the null given here
  // would bind them to the squire.
  ParticleSystemManager::MoveActorParticleSystems(nullptr, &squire);
  EXPECT_EQ(Running(), 5);
  EXPECT_EQ(ParticleSystemManager::GetParticleEffect(ground)->attached_actor, nullptr);

  ParticleSystemManager::RemoveActorParticleSystem(&knight, 0);
  EXPECT_EQ(ParticleSystemManager::GetParticleEffect(spark), nullptr);
  EXPECT_NE(ParticleSystemManager::GetParticleEffect(smoke), nullptr) << "another script";
  EXPECT_NE(ParticleSystemManager::GetParticleEffect(other), nullptr) << "another actor";
  ParticleSystemManager::RemoveActorParticleSystem(&knight, 7);
  EXPECT_NE(ParticleSystemManager::GetParticleEffect(smoke), nullptr) << "no such script";

  // Moving rebinds the running effect: smoke keeps its id and is afterwards found, and removed,
  // through the squire.
  ParticleSystemManager::MoveActorParticleSystems(&knight, &squire);
  EXPECT_EQ(ParticleSystemManager::GetParticleEffect(smoke)->attached_actor, &squire);
  ParticleSystemManager::RemoveActorParticleSystems(&squire);
  EXPECT_EQ(ParticleSystemManager::GetParticleEffect(smoke), nullptr);
  {
    // An actor taken down takes its effects along.
    Actor page;
    // Before this, other, loose and ground are left, so the page's effect makes four. Leaving the
    // block destroys the page and brings the count back to three.
    ASSERT_GT(ParticleSystemManager::CreateParticleSystemOnActor(OnActor(1, &page)), 0);
    EXPECT_EQ(Running(), 4);
  }
  EXPECT_EQ(Running(), 3);
  EXPECT_NE(ParticleSystemManager::GetParticleEffect(other), nullptr);
}

TEST_F(ParticleSystemManagerTest, EffectIdsAnswerWhileTheEffectRunsAndFinishedOnesServeTheSameScriptAndMode) {
  ParticleScriptFolder::WriteNames({"Spark", "Smoke"});
  ParticleScriptFolder::Load();
  const int32_t first = ParticleSystemManager::CreateParticleSystem(Spawn(0));
  ASSERT_EQ(first, 1);
  for (int32_t id : {0, -1, 2, 1000}) EXPECT_EQ(ParticleSystemManager::GetParticleEffect(id), nullptr) << id;
  // The engine list finishes it: stopped, offered again.
  ParticleEffectList::pool_push(first);
  // Both steps are needed for reuse: pool_push offers the id again, and stop ends the effect. The
  // next starts differ in script or mode and take the new ids 2 and 3; the one that matches in
  // both gets id 1 back.
  ParticleEffectList::stop(first);
  EXPECT_EQ(ParticleSystemManager::GetParticleEffect(first), nullptr) << "a stopped effect is gone";
  EXPECT_EQ(ParticleSystemManager::GetParticleEffectSystem(first), -1);
  EXPECT_EQ(ParticleSystemManager::CreateParticleSystem(Spawn(1)), 2) << "another script";
  EXPECT_EQ(ParticleSystemManager::CreateParticleSystem(Spawn(0, 0, 0, 3)), 3) << "another mode";
  EXPECT_EQ(ParticleSystemManager::CreateParticleSystem(Spawn(0)), first);

  // A finished effect of the engine's own script library is not the game's script of the same
  // place.
  ParticleScriptLibrary::release();
  // The .txt extension keeps this script out of the game's listing; it is added to the engine's
  // library by hand.
  ParticleScriptFolder::Write("lib.txt", FiniteParticleScript("Library"));
  ASSERT_TRUE(ParticleScriptLibrary::add_file("Assets/Particle/lib.txt", "lib.txt"));
  const int32_t library = ParticleEffectList::add(nullptr, ParticleScriptLibrary::emitter(1), D3DVECTOR{0, 0, 0},
                                                  D3DVECTOR{0, 0, 0}, 0, 0.0f, 0, 100);
  ASSERT_EQ(library, 4);
  ParticleEffectList::pool_push(library);
  ParticleEffectList::stop(library);
  // Effect 1 is running again and 4, though finished and offered, came from the library. Neither
  // can serve, so a new id is made.
  EXPECT_EQ(ParticleSystemManager::CreateParticleSystem(Spawn(0)), 5);
  ParticleScriptLibrary::release();

  // Ids that name no effect are ignored, and removing 2 leaves its neighbour 3 running.
  ParticleSystemManager::RemoveParticleSystem(-1);
  ParticleSystemManager::RemoveParticleSystem(99);
  ParticleSystemManager::RemoveParticleSystem(2);
  EXPECT_EQ(ParticleSystemManager::GetParticleEffect(2), nullptr);
  EXPECT_NE(ParticleSystemManager::GetParticleEffect(3), nullptr);
}

TEST_F(ParticleSystemManagerTest, ClosingTheLevelRemovesEveryEffectEvenThoseStartedDirectly) {
  ParticleScriptFolder::WriteNames({"Spark"});
  ParticleScriptFolder::Load();
  ParticleEmitter own;
  own.init();
  ASSERT_TRUE(own.compile(FiniteParticleScript("Own").c_str()));
  // A number that matches none of the loaded scripts, whose sole id here is 0. Closing the level
  // must therefore clear the whole list, not just the effects of its own scripts.
  own.system_number = 900;
  ASSERT_GT(ParticleEffectList::add(nullptr, &own, D3DVECTOR{0, 0, 0}, D3DVECTOR{0, 0, 0}, 0, 0.0f, 0, 0), 0);
  ASSERT_GT(ParticleSystemManager::CreateParticleSystem(Spawn(0)), 0);
  ParticleSystemManager::DestroyInstance();
  EXPECT_EQ(ParticleEffectList::count(), 0);
}

}  // namespace QM_FILE_LOCAL
