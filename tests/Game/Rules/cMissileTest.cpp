// Missile types from their definition files, the flight paths worked out at launch, the manager's
// launches, steps and saved block, the trails, and the drawing of many missiles in blocks of the
// vertex ring.
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Framework/Base/cMemoryFile.h"
#include "Game/Rules/cTrail.h"
#include "MissileFixture.h"
#include "Engine/ParticleEffect.h"
#include "Game/Rules/ParticleScriptFolder.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"

namespace QM_FILE_LOCAL {

// Checks missiles from definition to drawing, with the fixture's helpers setting up each stage.
// Type tests write XML with Define and read it through Load; flight and manager tests add types in
// code with AddType and launch them with Shoot. Launches count from 1000 ms unless Clock moves the
// time, so expected times read as 1000 plus steps, and Update takes the time to step to.
// Saved-game tests build blocks with BlockBytes and compare what Save writes byte for byte. Trail
// tests drive cTrail objects directly, and drawing tests count the calls logged by the null
// device.
std::vector<uint8_t> Contents(cMemoryFile& file) {
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetSize()));
  // Writing leaves the position at the end, so it is moved to the start or the read would find
  // nothing.
  file.Seek(0, 0);
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

// Puts both texts in as they are, so callers supply the quotes around attribute values.
// Definitions that are cut short or have another root element are written out by hand instead.
std::string Missile(const std::string& attributes, const std::string& children = "") {
  return "<Missile " + attributes + ">" + children + "</Missile>";
}

class MissileTypeTest : public MissileFixture {};

TEST_F(MissileTypeTest, DefinitionsTakeTheirDefaultsAndTheFirstOfEachSingleElement) {
  Define("a_plain.xml", Missile("name=\"plain\" texture=\"white.tga\""));
  // A texture that is present but empty is accepted, unlike a missing one, which gets
  // no_texture.xml refused in the next test.
  Define("b_timed.xml", Missile("name=\"timed\" texture=\"\" shape=\"Sphere\"", "<Stats combat=\"-1\"/>"));
  Define("c_round.xml", Missile("name=\"round\" texture=\"white.tga\" shape=\"sphere\" width=\"-3\" length=\"12\""));
  // The doubled elements follow three rules: the first FlyLight wins, the last Callback replaces
  // the earlier one whole, and the Trail elements are all kept in order.
  Define("d_lit.xml", Missile("name=\"lit\" texture=\"white.tga\"",
                              "<FlyLight type=\"point\" radius=\"90\"/><FlyLight type=\"directional\" radius=\"5\"/>"
                              "<Callback ground=\"OnGround\" target=\"OnTarget\"/><Callback target=\"OnOther\"/>"
                              "<Trail step=\"0\"/><Trail step=\"3\" src_blend=\"2\"/><Sound init=\"bow.wav\"/>"));
  cMissileManager* types = Load();
  ASSERT_EQ(types->GetCount(), 4);

  const cMissile* plain = types->GetMissile(types->LookupMissileId("plain"));
  ASSERT_NE(plain, nullptr);
  // These defaults hold when there is no Stats element at all. A Stats element that leaves the
  // same attributes out gives other values: the minimum range is 4 here but 0 for "timed" below.
  EXPECT_EQ(plain->m_speed, 200.0f);
  EXPECT_EQ(plain->m_minRange, 4);
  EXPECT_EQ(plain->m_maxRange, 10);
  EXPECT_EQ(plain->m_shape, cMissile::kShapeCylinder);
  EXPECT_EQ(plain->m_width, 0);
  EXPECT_EQ(plain->m_length, 0);

  // A Stats element without speed flies for its duration; its absent combat is 0 and its
  // damage too; -1 stays, to keep the shooter's.
  const cMissile* timed = types->GetMissile(types->LookupMissileId("timed"));
  ASSERT_NE(timed, nullptr);
  EXPECT_EQ(timed->m_speed, 0.0f);
  EXPECT_EQ(timed->m_duration, 1.0f);
  EXPECT_EQ(timed->m_combat, -1);
  EXPECT_EQ(timed->m_damage, 0);
  EXPECT_EQ(timed->m_minRange, 0);
  EXPECT_EQ(timed->m_shape, cMissile::kShapeCylinder) << "names are exact: \"Sphere\" is no sphere";

  const cMissile* round = types->GetMissile(types->LookupMissileId("round"));
  ASSERT_NE(round, nullptr);
  EXPECT_EQ(round->m_shape, cMissile::kShapeSphere);
  EXPECT_EQ(round->m_width, 0) << "a width of 0 or less leaves it unset";
  EXPECT_EQ(round->m_length, 12);

  const cMissile* lit = types->GetMissile(types->LookupMissileId("lit"));
  ASSERT_NE(lit, nullptr);
  EXPECT_EQ(lit->m_hasFlyLight, 1);
  EXPECT_EQ(lit->m_flyLight.type, 3);
  EXPECT_EQ(lit->m_flyLight.radius, 90.0f);
  // The second element names no ground callback, so the "OnGround" of the first is cleared and not
  // kept.
  EXPECT_STREQ(lit->GetGroundCallback().GetText(), "") << "a second Callback sets all four";
  EXPECT_STREQ(lit->GetTargetCallback().GetText(), "OnOther");
  EXPECT_STREQ(lit->GetInitSound().GetText(), "bow.wav");
  ASSERT_EQ(lit->m_trailCount, 2);
  EXPECT_EQ(lit->m_trails[0]->step, 1) << "a step below 1 counts as 1";
  // The first trail names no blend and shows the default source of 5; the second sets the source
  // to 2 and still gets the default destination of 6.
  EXPECT_EQ(lit->m_trails[0]->srcBlend, 5);
  EXPECT_EQ(lit->m_trails[1]->srcBlend, 2);
  EXPECT_EQ(lit->m_trails[1]->destBlend, 6);

  // Names are matched with their case, and an unknown name gives -1.
  EXPECT_EQ(types->LookupMissileId("Plain"), -1);
  EXPECT_EQ(cMissileTypeIds::Lookup("round"), types->LookupMissileId("round")) << "the game data finds the types";
}

TEST_F(MissileTypeTest, DamagedDefinitionsAreSkippedWithALineAndTheRestLoad) {
  const struct {
    const char* file;
    std::string text;
  } damaged[] = {
      {"no_root.xml", "<Projectile name=\"a\" texture=\"white.tga\"/>"},
      {"no_name.xml", Missile("texture=\"white.tga\"")},
      {"no_texture.xml", Missile("name=\"b\"")},
      {"cut.xml", "<Missile name=\"c\" texture=\"whi"},
      {"empty.xml", ""},
  };
  for (const auto& d : damaged) Define(d.file, d.text);
  Define("good.xml", Missile("name=\"good\" texture=\"white.tga\""));
  cMissileManager* types = Load();
  EXPECT_EQ(types->GetCount(), 1);
  // Skipped files use up no id, so the single good type gets 0.
  EXPECT_EQ(types->LookupMissileId("good"), 0);
  const std::string log = StartupLog();
  // Each skipped file must be named in the log, so that whoever edits the definitions can find the
  // bad one.
  for (const auto& d : damaged) EXPECT_NE(log.find(d.file), std::string::npos) << d.file;
}

#ifdef QM_GAME_DIR
TEST_F(MissileTypeTest, TheDemoMissilesLoadWithTheirLooksAndTheirParticleScripts) {
  const std::string game = QM_GAME_DIR;
  // The folder made by the fixture has to give way to a link of the same name, and rmdir removes
  // only an empty folder, so its one texture is deleted first.
  ASSERT_EQ(unlink("Assets/Missiles/white.tga"), 0);
  ASSERT_EQ(rmdir("Assets/Missiles"), 0);
  ASSERT_EQ(symlink((game + "/Assets/Missiles").c_str(), "Assets/Missiles"), 0);
  ASSERT_EQ(symlink((game + "/Assets/Particle").c_str(), "Assets/Particle"), 0);
  OpenDevice();
  cMissileManager* types = Load();
  ASSERT_EQ(types->GetCount(), 5);
  const cMissile* arrow = types->GetMissile(types->LookupMissileId("arrow"));
  const cMissile* boulder = types->GetMissile(types->LookupMissileId("boulder"));
  const cMissile* bolt = types->GetMissile(types->LookupMissileId("bolt"));
  const cMissile* ember = types->GetMissile(types->LookupMissileId("ember"));
  ASSERT_TRUE(arrow && boulder && bolt && ember && types->LookupMissileId("stone") >= 0);
  EXPECT_EQ(arrow->m_trailCount, 1);
  EXPECT_STREQ(arrow->GetTargetCallback().GetText(), "MissileStrikesTarget");
  EXPECT_EQ(boulder->m_siege, 1);
  EXPECT_GT(boulder->m_gravity, 0);
  EXPECT_GT(boulder->m_splashRadius, 0);
  EXPECT_GE(boulder->m_impactParticle, 0);
  EXPECT_EQ(bolt->m_directed, 1);
  EXPECT_EQ(bolt->m_hasFlyLight, 1);
  EXPECT_EQ(ember->m_inducible, 1);
  EXPECT_GE(ember->m_flyParticle, 0) << "the particle script it names is found";
  // Every type drew its texture.
  for (int16_t id = 0; id < types->GetCount(); ++id) Shoot(id, {300, 0, 0}, {300, 100, 0});
  Missiles()->Update(1050);  // far enough for the arrow's trail to have a segment
  // Drops the calls logged so far, leaving just those of the Render below to be counted.
  null->clear_log();
  cMissileManager::Render();
  EXPECT_EQ(Draws().size(), 5u + 1u) << "a quad batch per type and the arrow's trail";
}
#endif

// ---- Flight ----------------------------------------------------------------------------------

class MissileFlightTest : public MissileFixture {};

TEST_F(MissileFlightTest, PathsAreTimedPointsOfOneStepToTheTarget) {
  const struct {
    float speed;
    size_t points;  // with the end point
    int32_t step;   // ms
  } cases[] = {{600.0f, 35, 30}, {6000.0f, 6, 20}};
  for (const auto& c : cases) {
    const int16_t type = AddType(c.speed);
    cMissileInstance* m = Shoot(type, {0, 0, 100}, {600, 0, 100});
    ASSERT_NE(m, nullptr);
    const std::vector<MissilePathPoint>& path = m->GetPath();
    ASSERT_EQ(path.size(), c.points) << c.speed;
    for (size_t i = 0; i + 1 < path.size(); ++i) EXPECT_EQ(path[i].time, 1000 + static_cast<int32_t>(i) * c.step);
    EXPECT_EQ(path.back().x, 600.0f);
    // The end point is timed one whole step after the last regular point and not at the exact
    // arrival: 1990 + 30 = 2020 for the flight of 1 s.
    EXPECT_EQ(path.back().time, path[path.size() - 2].time + c.step);
    for (const MissilePathPoint& p : path) EXPECT_FLOAT_EQ(p.z, 100.0f) << "gravity 0 flies straight";
  }
}

TEST_F(MissileFlightTest, GravityArcsAndReachesTheTargetHeightAtTheFlightTime) {
  const int16_t type = AddType(600.0f, 400);
  cMissileInstance* m = Shoot(type, {0, 0, 0}, {600, 0, 300});
  ASSERT_NE(m, nullptr);
  const std::vector<MissilePathPoint>& path = m->GetPath();
  // T = trunc(sqrt(600^2 + 300^2)) / 600 s.
  const float t = std::trunc(std::sqrt(600.0f * 600.0f + 300.0f * 300.0f)) / 600.0f;
  // The rising speed that meets the target height at time t, from z = vz * t - 400 * t * t. The
  // gravity term is not halved as in the textbook formula. Here t is 670 / 600, about 1.117 s, and
  // vz about 715.
  const float vz = (300.0f + 400.0f * t * t) / t;
  float highest = 0.0f;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const float at = static_cast<float>(path[i].time - 1000) / 1000.0f;
    EXPECT_NEAR(path[i].z, vz * at - 400.0f * at * at, 0.5f) << i;
    highest = std::max(highest, path[i].z);
  }
  // The top is vz * vz / (4 * 400), about 320, reached after some 0.89 s, just above the target's
  // 300.
  EXPECT_GT(highest, 300.0f) << "the path arcs above its target";
  EXPECT_FLOAT_EQ(path.back().z, 300.0f);
  const MissilePathPoint& last = path[path.size() - 2];
  const float tl = static_cast<float>(last.time - 1000) / 1000.0f + 0.03f;
  EXPECT_NEAR(vz * t - 400.0f * t * t, 300.0f, 0.5f);
  // The last regular point lies less than a step before the arrival: it is at 1.11 s, and one more
  // step gives 1.14, past 1.117.
  EXPECT_GE(tl, t);
}

TEST_F(MissileFlightTest, PassTargetRunsTwiceTheTimeWithoutAnEndPoint) {
  // The last argument makes the type fly past its target. The path then covers 2 s and ends at its
  // last regular point, 1.98 s or 1188 units along, with no point pinned to the target.
  const int16_t type = AddType(600.0f, 0, 1);
  cMissileInstance* m = Shoot(type, {0, 0, 0}, {600, 0, 0});
  ASSERT_NE(m, nullptr);
  const std::vector<MissilePathPoint>& path = m->GetPath();
  EXPECT_EQ(path.size(), 67u);  // t = 0, 0.03 .. 1.98
  EXPECT_NEAR(path.back().x, 1188.0f, 0.5f);
}

TEST_F(MissileFlightTest, AFlightOfNoLengthOrNoTimeIsOnePointAtTheTarget) {
  const int16_t still = AddType(600.0f);
  const int16_t timeless = AddType(0.0f);
  // A type with speed 0 flies for its duration instead, so the duration must be 0 too for the
  // flight to take no time.
  cMissileManager::GetInstance()->GetMissile(timeless)->m_duration = 0.0f;
  for (cMissileInstance* m : {Shoot(still, {50, 50, 0}, {50, 50, 0}), Shoot(timeless, {0, 0, 0}, {300, 0, 0})}) {
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetPath().size(), 1u);
    // The velocity comes from a distance over a time that is 0 here, and it must not turn out
    // infinite or NaN.
    EXPECT_TRUE(std::isfinite(m->GetPath()[0].vx));
  }
}

TEST_F(MissileFlightTest, AVeryLongFlightTakesLongerStepsSoItsPointsFitTheirCount) {
  const int16_t slow = AddType(1.0f);
  // At the usual 30 ms this flight would need a million points, far more than the 16-bit point
  // count can hold.
  cMissileInstance* m = Shoot(slow, {0, 0, 0}, {30000, 0, 0});  // 30,000 s at one unit a second
  ASSERT_NE(m, nullptr);
  EXPECT_LE(m->GetPath().size(), static_cast<size_t>(cMissileInstance::kMaxPoints));
  EXPECT_EQ(m->GetPointCount(), static_cast<int16_t>(m->GetPath().size()));
  EXPECT_EQ(m->GetPath().back().x, 30000.0f);
}

TEST_F(MissileFlightTest, LaunchesTheScriptsCannotMakeAreRefused) {
  const int16_t type = AddType(600.0f);
  const float nan = std::nanf("");
  EXPECT_EQ(Shoot(type, {nan, 0, 0}, {600, 0, 0}), nullptr);
  EXPECT_EQ(Shoot(type, {0, 0, 0}, {600, INFINITY, 0}), nullptr);
  EXPECT_EQ(Shoot(type, {0, 0, 0}, {600, 0, 0}, nan), nullptr);
  EXPECT_EQ(Shoot(-1, {0, 0, 0}, {600, 0, 0}), nullptr);
  // With a single type added, its id plus one is the first id past the end.
  EXPECT_EQ(Shoot(type + 1, {0, 0, 0}, {600, 0, 0}), nullptr);
  cMissileInstance* late = Shoot(type, {0, 0, 0}, {600, 0, 0}, 3.0e38f);
  ASSERT_NE(late, nullptr) << "a huge delay saturates";
  // The sum of clock and delay does not fit 32 bits, so it is held at the largest time and does
  // not wrap to one already past.
  EXPECT_EQ(late->m_launchTime, INT32_MAX);
  // The refused launches left nothing in the list; the late one is its only entry.
  EXPECT_EQ(Missiles()->GetCount(), 1);
}

// ---- The manager -----------------------------------------------------------------------------

class MissileManagerTest : public MissileFixture {};

TEST_F(MissileManagerTest, ADelayedMissileLaunchesAtTheFirstUpdateAtOrAfterItsTime) {
  const int16_t type = AddType(600.0f);
  cMissileInstance* m = Shoot(type, {0, 0, 0}, {600, 0, 0}, 500.0f);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->IsLaunched());
  Missiles()->Update(1499);
  EXPECT_FALSE(m->IsLaunched());
  // The clock stood at 1000 when the delay of 500 ms was given, so 1500 is the first time that
  // launches it, and the path is timed from there.
  Missiles()->Update(1500);
  EXPECT_TRUE(m->IsLaunched());
  EXPECT_EQ(m->GetPath().front().time, 1500);
}

TEST_F(MissileManagerTest, AMissileEndsItsPathAndGoesWithItsHandle) {
  const int16_t type = AddType(600.0f);
  cMissileInstance* m = Shoot(type, {0, 0, 0}, {600, 0, 0});
  ASSERT_NE(m, nullptr);
  void* handle = m->m_handle;
  EXPECT_EQ(Missiles()->FromHandle(handle), m);
  // This is 1990 ms, the time of the last regular point. Points 0 to 33 have been passed, so the
  // index is 34, the end point still to come at 2020.
  Missiles()->Update(1000 + 33 * 30);
  EXPECT_FALSE(m->IsFinished());
  EXPECT_EQ(m->GetPointIndex(), 34) << "each point whose time has come is passed";
  // This update deletes the missile, so from here on `m` must not be read; the handle copied
  // earlier may still be asked.
  Missiles()->Update(1000 + 34 * 30);  // the end point's time
  EXPECT_EQ(Missiles()->GetCount(), 0) << "finished, no trail, no light: deleted";
  EXPECT_EQ(Missiles()->FromHandle(handle), nullptr);
  // The slot is used again under another generation: the old handle still names nothing.
  cMissileInstance* next = Shoot(type, {0, 0, 0}, {600, 0, 0});
  EXPECT_NE(next->m_handle, handle);
  EXPECT_EQ(Missiles()->FromHandle(handle), nullptr);
  // A value that was not given out as a handle finds no missile and is not followed as a pointer.
  EXPECT_EQ(Missiles()->FromHandle(reinterpret_cast<void*>(uintptr_t{0x12345})), nullptr);
}

TEST_F(MissileManagerTest, InductionReachesFlyingInducibleMissilesWithinTheRadius) {
  const int16_t inducible = AddType(600.0f, 0, 0, "ember");
  cMissileManager::GetInstance()->GetMissile(inducible)->m_inducible = 1;
  const int16_t plain = AddType(600.0f, 0, 0, "stone");
  // The radius is given in cells: 2 cells of 60 units are 120. This missile lies exactly on the
  // edge and is reached, while the next, one unit further, is not.
  cMissileInstance* near = Shoot(inducible, {120, 0, 0}, {900, 0, 0});
  cMissileInstance* far = Shoot(inducible, {121, 0, 0}, {900, 0, 0});
  cMissileInstance* other = Shoot(plain, {0, 0, 0}, {900, 0, 0});
  cMissileInstance* waiting = Shoot(inducible, {0, 0, 0}, {900, 0, 0}, 100.0f);
  Missiles()->InduceMissilesNear({0, 0, 0}, 2.0f);
  EXPECT_TRUE(near->IsInduced());
  EXPECT_FALSE(far->IsInduced());
  EXPECT_FALSE(other->IsInduced()) << "a type that is not inducible";
  EXPECT_FALSE(waiting->IsInduced()) << "not launched yet";
  // Inducing marks the missile, and the next Update ends and deletes it, so the handle has to be
  // taken before that.
  void* nearHandle = near->m_handle;
  Missiles()->Update(1000);
  EXPECT_EQ(Missiles()->FromHandle(nearHandle), nullptr) << "the induced one ended its flight and went";
  EXPECT_FALSE(far->IsFinished());
}

TEST_F(MissileManagerTest, FlyEffectsFollowAMissileInViewAndStopWithItsFlight) {
  // The order of the names sets the script indices used below: "spark" is 0 and "glow" is 1.
  ParticleScriptFolder::WriteNames({"spark", "glow"});
  ParticleScriptFolder::Load();
  const int16_t type = AddType(600.0f, 0, 0, "ember");
  cMissile* ember = cMissileManager::GetInstance()->GetMissile(type);
  ember->m_flyParticle = 0;
  ember->m_flyParticle2 = 1;
  ember->m_flyParticle2Attach = 2;
  ember->m_inducible = 1;
  ember->m_hasFlyLight = 1;  // a long light keeps the ended missile to be looked at
  ember->m_flyLight.t3 = 100000;
  cMissileInstance* seen = Shoot(type, {300, 0, 0}, {300, 500, 0});
  cMissileInstance* unseen = Shoot(type, {-3000, 0, 0}, {-3000, 500, 0});
  Missiles()->Update(1000);
  // An effect slot holds -1 before its effect has started, a positive id while it runs and 0 once
  // it has been stopped.
  ASSERT_GT(seen->GetFlyEffect(0), 0);
  ASSERT_GT(seen->GetFlyEffect(1), 0);
  EXPECT_EQ(unseen->GetFlyEffect(0), -1) << "effects start only in view";
  // The effect and the other's id are fetched now, since stopping sets both slots to 0 and they
  // could not be found through the missile afterwards.
  ParticleEffect* first = ParticleSystemManager::GetParticleEffect(seen->GetFlyEffect(0));
  const int32_t second = seen->GetFlyEffect(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->start_time, static_cast<uint32_t>(seen->GetPath().front().time)) << "timed from the launch";
  Missiles()->InduceMissilesNear(seen->GetPosition(), 1.0f);
  Missiles()->Update(1030);
  EXPECT_TRUE(seen->IsFinished());
  EXPECT_EQ(seen->GetFlyEffect(0), 0);
  EXPECT_EQ(seen->GetFlyEffect(1), 0);
  EXPECT_NE(first->end_time, 0u) << "the first fades out";
  EXPECT_EQ(ParticleSystemManager::GetParticleEffect(second), nullptr) << "the second goes at once";
}

// The block as the saved game holds it, written by hand.
struct BlockBytes {
  cMemoryFile file;
  BlockBytes() { file.Open("block", kFileReadWrite); }
  // Writes the raw bytes of the value, so its type fixes the width in the block. Callers name the
  // type for integers because a bare literal would be written as an int.
  template <class T>
  BlockBytes& Put(T v) {
    file.Write(&v, sizeof v);
    return *this;
  }
  BlockBytes& Name(const char* name) {
    // The length counts the closing zero: "arrow" is stored as 6 and then six bytes.
    Put<int16_t>(static_cast<int16_t>(std::strlen(name) + 1));
    file.Write(name, static_cast<int32_t>(std::strlen(name) + 1));
    return *this;
  }
  // One record; the launched flag and delay from version 67, the induced flag from 75.
  BlockBytes& Record(const char* name, int16_t index, uint8_t launched, int32_t delay, int32_t version,
                     int16_t side = 2, int32_t owner = -1, float x = 0.0f) {
    Name(name).Put<uint32_t>(7);
    // Six floats for the start and the target point. Only the first can be varied, which is how
    // the damaged block gets its NaN.
    for (float v : {x, 0.0f, 0.0f, 600.0f, 0.0f, 0.0f}) Put(v);
    Put<int32_t>(owner).Put<int16_t>(side).Put<int32_t>(-1).Put<int16_t>(index);
    if (version >= 67) Put<uint8_t>(launched).Put<int32_t>(delay);
    if (version >= 75) Put<uint8_t>(0);
    return *this;
  }
  // Load reads from the current position, which writing has left at the end of the block.
  cFile& Rewound() {
    file.Seek(0, 0);
    return file;
  }
};

TEST_F(MissileManagerTest, TheBlockRestoresWaitingAndFlyingMissilesAndWritesItBack) {
  AddType(600.0f, 0, 0, "arrow");
  BlockBytes in;
  // Three records: one in flight at point 5, one still waiting 250 ms, and one whose type does not
  // exist and must be read past without upsetting the rest.
  in.Put<int16_t>(3).Record("arrow", 5, 1, 0, 93).Record("arrow", -1, 0, 250, 93).Record("unknown", 0, 1, 0, 93);
  Clock(5000);
  ASSERT_EQ(Missiles()->Load(in.Rewound(), SavedGameAt(93)), kStoredOk);
  ASSERT_EQ(Missiles()->GetCount(), 2) << "a record of a type the game lacks is left out";
  cMissileInstance* flying = Missiles()->GetMissiles()[0];
  cMissileInstance* waiting = Missiles()->GetMissiles()[1];
  EXPECT_EQ(flying->GetPointIndex(), 5) << "resumes after 5 steps of a path rebuilt from the load";
  EXPECT_EQ(flying->GetPath().front().time, 5000);
  // Five steps of 0.03 s at 600 units a second are 90 units from the start.
  EXPECT_FLOAT_EQ(flying->GetPosition().x, 5 * 0.03f * 600.0f);
  EXPECT_FALSE(waiting->IsLaunched());
  // The stored delay counts from the clock at loading: 5000 + 250.
  EXPECT_EQ(waiting->m_launchTime, 5250);

  // Load then save gives the bytes of the missiles it kept.
  BlockBytes expected;
  // The count is that of the missiles kept, 2 and not the 3 that were read.
  expected.Put<int16_t>(2).Record("arrow", 5, 1, 0, 93).Record("arrow", -1, 0, 250, 93);
  cMemoryFile out;
  out.Open("out", kFileReadWrite);
  ASSERT_EQ(Missiles()->Save(out, SavedGameAt(93)), kStoredOk);
  EXPECT_EQ(Contents(out), Contents(expected.file));

  // Saving in the wait keeps the delay left.
  Clock(5100);
  cMemoryFile later;
  later.Open("later", kFileReadWrite);
  ASSERT_EQ(Missiles()->Save(later, SavedGameAt(93)), kStoredOk);
  BlockBytes waited;
  // The delay written is the launch time less the clock. For the waiting missile that is 5250 -
  // 5100 = 150, and for the flying one 5000 - 5100 = -100.
  waited.Put<int16_t>(2).Record("arrow", 5, 1, -100, 93).Record("arrow", -1, 0, 150, 93);
  EXPECT_EQ(Contents(later), Contents(waited.file));
}

TEST_F(MissileManagerTest, OlderBlocksRelaunchEveryMissileOrHoldNone) {
  AddType(600.0f, 0, 0, "arrow");
  BlockBytes v66;
  // At version 66 the record ends with the point index. The launched flag of 0 passed here is not
  // written, and the missile still comes back in flight.
  v66.Put<int16_t>(1).Record("arrow", 2, 0, 0, 66);
  ASSERT_EQ(Missiles()->Load(v66.Rewound(), SavedGameAt(66)), kStoredOk);
  ASSERT_EQ(Missiles()->GetCount(), 1);
  EXPECT_TRUE(Missiles()->GetMissiles()[0]->IsLaunched());
  EXPECT_EQ(Missiles()->GetMissiles()[0]->GetPointIndex(), 2);

  BlockBytes v13;
  v13.Put<int16_t>(7);
  ASSERT_EQ(Missiles()->Load(v13.Rewound(), SavedGameAt(13)), kStoredOk);
  // Seek with 1 moves from the current position, so this reads it back. It is still 0, which shows
  // that not even the count was read.
  EXPECT_EQ(v13.file.Seek(0, 1), 0) << "before version 14 there is no block";
}

TEST_F(MissileManagerTest, ADamagedBlockIsRefusedWholeWithItsOffsetNamed) {
  AddType(600.0f, 0, 0, "arrow");
  // Makes a block with one sound record followed by the fault named, so that a refusal must also
  // drop the missile already read. The index 99 lies past the 35 points of the path, "cut" ends
  // inside a record, and "unterminated" is a name of three letters without its closing zero.
  const auto damaged = [](const char* why) {
    BlockBytes b;
    b.Put<int16_t>(2).Record("arrow", 0, 1, 0, 93);
    if (!std::strcmp(why, "side")) b.Record("arrow", 0, 1, 0, 93, 9);
    if (!std::strcmp(why, "owner")) b.Record("arrow", 0, 1, 0, 93, 2, 100000);
    if (!std::strcmp(why, "position")) b.Record("arrow", 0, 1, 0, 93, 2, -1, std::nanf(""));
    if (!std::strcmp(why, "index")) b.Record("arrow", 99, 1, 0, 93);
    if (!std::strcmp(why, "cut")) b.Name("arrow").Put<uint32_t>(7);
    if (!std::strcmp(why, "name")) b.Put<int16_t>(0);
    if (!std::strcmp(why, "unterminated")) b.Put<int16_t>(3).Put('a').Put('b').Put('c');
    if (!std::strcmp(why, "count")) {
      // Goes back to the start so that the count of 2 already written is overwritten and not
      // followed by another.
      b.file.Seek(0, 0);
      b.Put<int16_t>(-1);
    }
    return b.file.GetSize() ? Contents(b.file) : std::vector<uint8_t>();
  };
  for (const char* why : {"side", "owner", "position", "index", "cut", "name", "unterminated", "count"}) {
    const std::vector<uint8_t> bytes = damaged(why);
    cMemoryFile file;
    file.Open("damaged", kFileReadWrite);
    file.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    file.Seek(0, 0);
    EXPECT_NE(Missiles()->Load(file, SavedGameAt(93)), kStoredOk) << why;
    // Also shows that nothing of the sound first record is left behind.
    EXPECT_EQ(Missiles()->GetCount(), 0) << why;
  }
  EXPECT_NE(StartupLog().find("offset"), std::string::npos);
}

TEST_F(MissileManagerTest, LaunchesFromCallbacksDuringTheWalkWaitForTheNextFrame) {
  const int16_t type = AddType(600.0f);
  // The first missile's end launches another from its final-step callback, as a script would.
  cMissileManager::GetInstance()->GetMissile(type)->m_finalStepCallback.Assign("Relaunch");
  ScriptingEngine* scripts = ScriptingEngine::GetInstance();
  scripts->Initialize(RegisterHostAPI);
  // Static because the function registered with Lua can capture nothing, while a static local can
  // be used without capture.
  static int16_t s_type;
  s_type = type;
  lua_register(scripts->GetState(), "TEST_SHOOT", [](lua_State*) -> int {
    cMissileInstanceManager::GetInstance()->ShootTowardsLocation(s_type, {0, 0, 0}, {600, 0, 0}, -1, 0, 0.0f);
    return 0;
  });
  const char* script = "function Relaunch(m) TEST_SHOOT() end";
  ASSERT_EQ(lua_dobuffer(scripts->GetState(), script, std::strlen(script), "test"), 0);
  Shoot(type, {0, 0, 0}, {600, 0, 0});
  // This flight of 6000 units takes 10 s, so it is still going when the first ends and keeps its
  // place ahead of the new one.
  Shoot(type, {0, 0, 0}, {6000, 0, 0});
  // At 2050 ms the first missile is past its end point at 2020, so its callback launches another
  // while the list is being walked.
  Missiles()->Update(1000 + 35 * 30);
  ASSERT_EQ(Missiles()->GetCount(), 2) << "the ended one gone, the new one waiting behind the other";
  EXPECT_EQ(Missiles()->GetMissiles()[1]->GetPointIndex(), 0) << "not stepped in the walk it was made in";
  ScriptingEngine::DestroyInstance();
}

// ---- Trails ----------------------------------------------------------------------------------

class TrailTest : public MissileFixture {
protected:
  // Trails work on this object and do not copy its texture state: the shared texture and its count
  // of users live here. It therefore has to outlive the trails made from it.
  TrailDefinition definition;
};

TEST_F(TrailTest, EveryStepthPointAndAFinalOneMakeASegment) {
  definition.step = 3;
  cTrail trail(&definition, 0, 20);
  // Feeds points 0 to 10. Point 10 comes after the last segment ends at 9 and makes none of its
  // own yet.
  for (int i = 0; i < 11; ++i) trail.AddPoint({static_cast<float>(i), 0, 0}, false, 0);
  ASSERT_EQ(trail.GetSegments().size(), 3u);  // at points 3, 6, 9
  EXPECT_EQ(trail.GetSegments()[0].from.x, 0.0f);
  EXPECT_EQ(trail.GetSegments()[2].to.x, 9.0f);
  // The flag marks the last point of the flight. It closes the trail from 9 to 11 although only
  // two points have passed, so the tail reaches the missile's end.
  trail.AddPoint({11, 0, 0}, true, 0);
  ASSERT_EQ(trail.GetSegments().size(), 4u);
  EXPECT_EQ(trail.GetSegments()[3].from.x, 9.0f);
  EXPECT_EQ(trail.GetSegments()[3].to.x, 11.0f);
}

TEST_F(TrailTest, SegmentsWidenAndFadeOverTheirLifetimeAndTheTrailOutlivesThem) {
  definition.startWidth = 10;
  definition.endWidth = 30;
  definition.startAlpha = 1.0f;
  definition.endAlpha = 0.0f;
  definition.duration = 1000;
  cTrail trail(&definition, 0, 4);
  trail.AddPoint({0, 0, 0}, false, 0);
  trail.AddPoint({1, 0, 0}, false, 0);
  // Half of the 1000 ms has gone, so the width is halfway from 10 to 30 and the alpha halfway from
  // 1 to 0. The result tells whether the trail is to be kept.
  ASSERT_TRUE(trail.Update(500));
  ASSERT_EQ(trail.GetSegments().size(), 1u);
  EXPECT_EQ(trail.GetSegments()[0].width, 20);
  EXPECT_FLOAT_EQ(trail.GetSegments()[0].alpha, 0.5f);
  EXPECT_TRUE(trail.Update(1000)) << "an empty trail lives 5,000 ms";
  EXPECT_TRUE(trail.GetSegments().empty());
  EXPECT_TRUE(trail.Update(5000));
  // The limit is inclusive: the trail is still kept at 5000 and given up one millisecond later.
  EXPECT_FALSE(trail.Update(5001));

  definition.duration = 0;  // ends at once, divides by nothing
  cTrail instant(&definition, 0, 4);
  instant.AddPoint({0, 0, 0}, false, 0);
  instant.AddPoint({1, 0, 0}, false, 0);
  instant.Update(0);
  EXPECT_TRUE(instant.GetSegments().empty());
}

TEST_F(TrailTest, ATrailShownWhenHitIsHiddenInFlightAndShownForItsTimeAfterTheHit) {
  definition.showWhenHit = 800;
  // Segments that live long past the check keep their own fading out of what is tested here.
  definition.duration = 5000;
  cTrail trail(&definition, 0, 4);
  EXPECT_FALSE(trail.IsShown());
  trail.Stop(1000);
  EXPECT_TRUE(trail.IsShown());
  // The hit at 1000 plus 800 ms is 1800, still shown; 1801 is the first time at which it is
  // hidden.
  trail.Update(1800);
  EXPECT_TRUE(trail.IsShown());
  trail.Update(1801);
  EXPECT_FALSE(trail.IsShown());
}

TEST_F(TrailTest, TwoTrailsLoadTheirTextureOnceAndReleaseItWithTheLast) {
  OpenDevice();
  definition.texture.Assign("white.tga");
  {
    // The inner block ends the trails before the last checks. b gives up its use on destruction,
    // while a, which released by hand, must not be counted down again, or the count would end
    // below 0.
    cTrail a(&definition, 0), b(&definition, 0);
    a.AcquireTexture();
    IDirect3DTexture9* texture = definition.sharedTexture;
    ASSERT_NE(texture, nullptr);
    b.AcquireTexture();
    EXPECT_EQ(definition.sharedTexture, texture);
    EXPECT_EQ(definition.textureUsers, 2);
    a.ReleaseTexture();
    // The other trail still uses the texture, so the first release must leave it loaded.
    EXPECT_EQ(definition.sharedTexture, texture);
  }
  EXPECT_EQ(definition.textureUsers, 0);
  EXPECT_EQ(definition.sharedTexture, nullptr);
}

// ---- Drawing ---------------------------------------------------------------------------------

TEST_F(MissileTypeTest, ManyVisibleMissilesDrawInBlocksOfTheRing) {
  OpenDevice();
  Define("arrow.xml",
         Missile("name=\"arrow\" texture=\"white.tga\" width=\"4\" length=\"30\"", "<Stats speed=\"10\"/>"));
  cMissileManager* types = Load();
  ASSERT_EQ(types->GetCount(), 1);
  // One missile more than the 125 quads that fit a block, so a second draw is needed for a single
  // quad of two triangles.
  for (int i = 0; i < 126; ++i) ASSERT_NE(Shoot(0, {200.0f + i, 0, 0}, {200.0f + i, 500, 0}), nullptr);
  null->clear_log();
  cMissileManager::Render();
  const std::vector<d3d9null::CallRecord> draws = Draws();
  // A block of 125 quads with 4 vertices each takes 500 vertices, so the ring's blocks begin at 0,
  // 500, 1000 and so on.
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].c, 250u);  // 125 quads
  EXPECT_EQ(draws[0].e, 500u);  // the ring's second block
  EXPECT_EQ(draws[1].c, 2u);
  EXPECT_EQ(draws[1].e, 1000u);

  // Off screen: nothing is drawn at all.
  cMissileInstanceManager::DestroyInstance();
  // With the manager destroyed, the 126 visible missiles are gone and this one, far to the side,
  // is all there is to draw; the type stays loaded as id 0.
  Shoot(0, {-5000, 0, 0}, {-5000, 500, 0});
  null->clear_log();
  cMissileManager::Render();
  EXPECT_TRUE(Draws().empty());
}

}  // namespace QM_FILE_LOCAL
