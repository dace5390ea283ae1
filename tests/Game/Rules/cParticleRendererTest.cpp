// The game's own particle systems: definitions read from "Assets\Particle", systems simulated
// step by step, and the renderer's systems, culling, buffers and device loss on the null device.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "Game/Rules/ParticleRandom.h"
#include "Game/Rules/cParticleRenderer.h"
#include "Game/Rules/cParticleSystem.h"
#include "MissileFixture.h"

namespace QM_FILE_LOCAL {

// Exercises particle code on two levels. Some tests write small XML definitions, load them through
// the renderer and check the parsed record; others set fields on a bare cParticleSystem and step
// it by hand. A system's Update takes a time step, while the renderer's Update takes the current
// clock value. Tests that draw call OpenDevice first and then read the null device's log. The
// renderer is one shared instance, so definitions and systems made early in a test still count
// later in it.
class ParticleTest : public MissileFixture {
protected:
  void SetUp() override {
    MissileFixture::SetUp();
    mkdir("Assets/Particle", 0755);
    WriteTexture("Assets/Particle/white.tga");
    // A fixed seed makes the random draws repeat from run to run.
    particle_random::Seed(7);
    // Dropping the instance before Activate gives the test a new renderer, with no definitions or
    // systems from the test before.
    cParticleRenderer::DestroyInstance();
    Renderer()->Activate();
  }
  void TearDown() override {
    cParticleRenderer::DestroyInstance();
    MissileFixture::TearDown();
  }
  static cParticleRenderer* Renderer() { return cParticleRenderer::GetInstance(); }
  // A definition file with the root's attributes and the children given.
  static void Write(const std::string& file, const std::string& children, const std::string& root = "") {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the cache is cleared and the file is loaded.
    std::ofstream("Assets/Particle/" + file, std::ios::binary)
        << "<Particle name=\"" << file << "\" texture=\"white.tga\" " << root << ">" << children << "</Particle>";
    win32::ClearPathCache();
  }
  // Yields null when the load is refused, so callers assert on the pointer before reading fields.
  // It points at the renderer's record, not at a copy.
  static const ParticleDefinition* Loaded(const std::string& file, const std::string& children) {
    Write(file, children);
    if (!Renderer()->LoadDefinition(file.c_str())) return nullptr;
    return &Renderer()->GetDefinition(Renderer()->FindDefinition(file.c_str()));
  }
  static std::string Repeat(const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
  }
  // 100 units straight ahead of the test camera, hence in view.
  const float kHere[3] = {0.0f, 0.0f, 0.0f};
  // Far behind the test camera, which looks from (-100, 0, 0) along +x.
  const float kBehind[3] = {-100000.0f, 0.0f, 0.0f};
};

TEST_F(ParticleTest, DefinitionsKeepTheirCountsWithinTheRecord) {
  const std::string plane = "<Plane nx=\"0\" ny=\"0\" nz=\"1\" result=\"recycle\"/>";
  const std::string animation = "<Animation start=\"0\" end=\"1\" size=\"2\"/>";
  struct Case {
    const char* what;
    std::string children;
    int32_t maxParticles, release, planes, animations, axis;
    bool randomStart;
  } const cases[] = {
      {"defaults", "", 100, 5, 0, 0, 0, false},
      {"a Number without release releases 0", "<Number max=\"50\"/>", 50, 0, 0, 0, 0, false},
      {"max held to 10,000, release to max", "<Number max=\"20000\" release=\"30000\"/>", 10000, 10000, 0, 0, 0, false},
      {"six planes kept", "<Collision>" + Repeat(plane, 6) + "</Collision>", 100, 5, 6, 0, 0, false},
      {"a seventh plane dropped", "<Collision>" + Repeat(plane, 7) + "</Collision>", 100, 5, 6, 0, 0, false},
      {"a later Collision replaces the planes",
       "<Collision>" + Repeat(plane, 3) + "</Collision><Collision>" + plane + "</Collision>", 100, 5, 1, 0, 0, false},
      {"animations past five ignored", Repeat(animation, 7), 100, 5, 0, 5, 0, false},
      {"a Rotation without axis or random_start", "<Rotation status=\"on\" speed=\"2\"/>", 100, 5, 0, 0, 0, false},
      {"axis and random start as given", "<Rotation status=\"on\" axis=\"y\" random_start=\"on\"/>", 100, 5, 0, 0, 1,
       true},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own file, def0.xml to def8.xml, because the renderer keeps one definition
    // per file name.
    const ParticleDefinition* d = Loaded("def" + std::to_string(n++) + ".xml", c.children);
    ASSERT_NE(d, nullptr) << c.what;
    EXPECT_EQ(d->maxParticles, c.maxParticles) << c.what;
    EXPECT_EQ(d->releaseCount, c.release) << c.what;
    EXPECT_EQ(d->planeCount, c.planes) << c.what;
    EXPECT_EQ(d->animationCount, c.animations) << c.what;
    EXPECT_EQ(d->rotationAxis, c.axis) << c.what;
    EXPECT_EQ(d->randomStart, c.randomStart) << c.what;
  }
}

TEST_F(ParticleTest, LoadingRefusesBadFilesAndKeepsOneDefinitionPerFile) {
  Write("Spark.xml", "");
  EXPECT_TRUE(Renderer()->LoadDefinition("Spark.xml"));
  EXPECT_TRUE(Renderer()->LoadDefinition("SPARK.XML")) << "the same file in another case";
  EXPECT_EQ(Renderer()->GetDefinitionCount(), 1);
  // These three are written directly, since Write supplies a name and a proper root. Each lacks
  // one thing: the name, the Particle root, or well-formed markup.
  std::ofstream("Assets/Particle/NoName.xml") << "<Particle texture=\"white.tga\"/>";
  std::ofstream("Assets/Particle/NoRoot.xml") << "<Smoke name=\"a\" texture=\"b\"/>";
  std::ofstream("Assets/Particle/Broken.xml") << "<Particle name=\"a\" texture=";
  win32::ClearPathCache();
  for (const char* bad : {"NoName.xml", "NoRoot.xml", "Broken.xml", "Missing.xml", ""})
    EXPECT_FALSE(Renderer()->LoadDefinition(bad)) << bad;
  EXPECT_FALSE(Renderer()->LoadDefinition(std::string(300, 'a').c_str())) << "a name past its field";
  // A refused load must not use up a slot, so the count is still that of Spark.xml alone.
  EXPECT_EQ(Renderer()->GetDefinitionCount(), 1);
  // Starts at 1 because Spark.xml already holds a slot: p1.xml to p119.xml bring the count to 120.
  for (int i = 1; i < cParticleRenderer::kMaxDefinitions; ++i) {
    Write("p" + std::to_string(i) + ".xml", "");
    ASSERT_TRUE(Renderer()->LoadDefinition(("p" + std::to_string(i) + ".xml").c_str())) << i;
  }
  EXPECT_EQ(Renderer()->GetDefinitionCount(), 120) << "the 120th loads";
  Write("last.xml", "");
  EXPECT_FALSE(Renderer()->LoadDefinition("last.xml")) << "the 121st fails";
}

// An update releases at most one batch: the first step of 0.2 spans two intervals of 0.1, yet 3
// particles appear, not 4. The second step has room for one more. By the third, the first batch is
// about 0.4 old, past its life of 0.35, so three slots are freed and refilled while the fourth
// particle lives on.
TEST_F(ParticleTest, ReleasesStopAtMaxParticlesAndDeadParticlesAreReused) {
  cParticleSystem s;
  s.SetMaxParticles(4);
  s.m_releaseCount = 3;
  s.m_releaseInterval = 0.1f;
  s.m_life = 0.35f;
  s.Update(0.2f);
  EXPECT_EQ(s.m_liveCount, 3u);
  s.Update(0.2f);
  EXPECT_EQ(s.m_liveCount, 4u) << "the fourth fits, the rest are skipped";
  EXPECT_EQ(s.FreeCount(), 0);
  s.Update(0.2f);  // the first three die, three more come from the free list
  EXPECT_EQ(s.m_liveCount, 4u);
  EXPECT_EQ(s.PoolSize(), 4u) << "no particle is made beyond the maximum";
  // Restart returns the live particles to the free list and keeps the pool, so all four are free
  // afterwards.
  s.Restart();
  EXPECT_EQ(s.m_liveCount, 0u);
  EXPECT_EQ(s.FreeCount(), 4);
}

TEST_F(ParticleTest, CollisionPlanesRecycleStickAndBounce) {
  const float up[3] = {0, 0, 1}, floor[3] = {0, 0, -1};
  // For kRecycle the value of faces is not looked at, since no live particle remains to be
  // visited.
  struct Case {
    int32_t result;
    bool alive;
    bool faces;
  } const cases[] = {{ParticleDefinition::kRecycle, false, true},
                     {ParticleDefinition::kStick, true, false},
                     {ParticleDefinition::kBounce, true, true}};
  for (const Case& c : cases) {
    cParticleSystem s;
    s.SetMaxParticles(1);
    // No variation and no air resistance keep the speed at exactly 20, so a step of 0.1 moves the
    // particle from z = 0 to z = -2, past the plane at z = -1.
    s.m_velocityVariation = 0.0f;
    s.m_releaseInterval = 0.0f;
    s.m_releaseCount = 1;
    s.m_life = 10.0f;
    s.m_velocity[2] = -20.0f;
    s.m_airResistance = false;
    s.AddCollisionPlane(up, floor, 0.5f, c.result);
    s.Update(0.01f);  // released at the emitter
    s.Update(0.1f);   // moves two units down, behind the plane
    // Emission stops before the last step; otherwise a new particle could take the recycled one's
    // slot and hide its loss.
    s.m_stopEmitting = true;
    s.Update(0.01f);
    EXPECT_EQ(s.m_liveCount, c.alive ? 1u : 0u) << c.result;
    s.ForEachLive([&](const GameParticle& p) {
      EXPECT_EQ(p.facesCamera, c.faces) << c.result;
      EXPECT_GT(p.position[2], -1.0f) << "it stays on the plane's side " << c.result;
      // The bounce factor of 0.5 turns a speed of 20 downwards into 10 upwards.
      if (c.result == ParticleDefinition::kBounce) EXPECT_FLOAT_EQ(p.velocity[2], 10.0f);
    });
  }
}

TEST_F(ParticleTest, AStuckParticleDrawsAsAQuadAndSpinWrapsPastAFullTurn) {
  OpenDevice();
  cParticleSystem s;
  s.SetMaxParticles(1);
  s.m_releaseInterval = 0.0f;
  s.m_velocityVariation = 0.0f;
  s.m_life = 100.0f;
  // This system only serves to make the renderer set up its buffers in Render; the system under
  // test is s, which the renderer does not own.
  ASSERT_TRUE(Renderer()->CreateSystem(kHere, 4, 0, 0, 0));
  Renderer()->Render();  // makes the buffers
  s.SetTexture("white.tga");
  ASSERT_EQ(s.Init(device), D3D_OK);
  s.m_pointSizePerVertex = true;
  s.Update(0.01f);
  EXPECT_TRUE(s.DrawsAsPoints());
  const float up[3] = {0, 0, 1}, at[3] = {0, 0, 100};
  // The plane lies at z = 100 facing up, so a particle near the origin is already behind it and
  // sticks on the next step without having to cross it.
  s.AddCollisionPlane(up, at, 0.0f, ParticleDefinition::kStick);
  s.Update(0.01f);
  // A stuck particle lies on its plane instead of facing the camera, which a point cannot show, so
  // the system changes to quads.
  EXPECT_FALSE(s.DrawsAsPoints());
  null->clear_log();
  device->BeginScene();
  EXPECT_EQ(s.Render(device), D3D_OK);
  device->EndScene();
  EXPECT_EQ(Draws().size(), 1u) << "one quad batch";

  cParticleSystem spun;
  spun.SetMaxParticles(1);
  spun.m_releaseInterval = 0.0f;
  spun.m_life = 100.0f;
  spun.m_rotation = true;
  spun.m_rotationSpeed = 6.3f;
  spun.Update(0.01f);
  spun.m_stopEmitting = true;
  // One step at speed 6.3 turns the particle by 6.3, just over a full turn of about 6.2832; the
  // stored angle should be the remainder, about 0.0168.
  spun.Update(1.0f);
  spun.ForEachLive([](const GameParticle& p) { EXPECT_NEAR(p.angle, 6.3f - 2.0f * 3.14159265f, 1e-4f); });
}

// Out of view, a lifetime of 3999 is refused and 4000 accepted. A lifetime of 0 means endless, so
// it is not treated as short; in view, 3999 is accepted too.
TEST_F(ParticleTest, ShortEffectsOutOfViewAreNotMadeAndEndlessOnesNeverFinish) {
  struct Case {
    int32_t lifetime;
    const float* at;
    bool made;
  } const cases[] = {
      {3999, kBehind, false}, {4000, kBehind, true}, {1, kBehind, false}, {0, kBehind, true}, {3999, kHere, true}};
  for (const Case& c : cases)
    EXPECT_EQ(Renderer()->CreateSystem(c.at, 4, c.lifetime, 0, 0) != nullptr, c.made) << c.lifetime;
  Write("Endless.xml", "", "lifetime=\"0\"");
  Write("Brief.xml", "", "lifetime=\"500\"");
  ASSERT_TRUE(Renderer()->LoadDefinition("Endless.xml") && Renderer()->LoadDefinition("Brief.xml"));
  // Removes the systems the loop above created, so that only the three made below are stepped.
  Renderer()->ClearSystems();
  Clock(1000);
  cParticleSystem* endless = Renderer()->CreateSystemByName("Endless.xml", kHere, 0, -1);
  cParticleSystem* brief = Renderer()->CreateSystemByName("Brief.xml", kHere, 0, -1);
  // Out of view a system is not stepped: once finished it goes, particles and all.
  cParticleSystem* hidden = Renderer()->CreateSystemByName("Brief.xml", kBehind, 0, 4000);
  ASSERT_TRUE(endless && brief && hidden);
  EXPECT_EQ(Renderer()->CreateSystemByName("Unknown.xml", kHere, 0, -1), nullptr);
  for (int32_t now = 1000; now <= 60000; now += 50) Renderer()->Update(now);
  EXPECT_FALSE(Renderer()->FindEntry(endless)->finished);
  // By now the system may be gone, so the pointer serves only as a key for the lookup and must not
  // be dereferenced.
  EXPECT_EQ(Renderer()->FindEntry(brief), nullptr) << "finished and empty: deleted";
  EXPECT_EQ(cParticleRenderer::Running(brief), nullptr);
  EXPECT_EQ(cParticleRenderer::Running(hidden), nullptr);
}

// The numbers imply room for 2048: 1600 + 600 does not fit and restarts at 0 with a discard lock,
// while 600 + 1448 fits exactly. Later batches lock with no-overwrite, which promises Direct3D
// that data already in use is left alone.
TEST_F(ParticleTest, ABatchThatDoesNotFitStartsTheBufferAgain) {
  ParticleBufferRing ring;
  ring.offset = 1600;
  EXPECT_EQ(ring.Begin(600), 0);
  EXPECT_EQ(ring.LockFlags(), static_cast<DWORD>(D3DLOCK_DISCARD));
  ring.End(600);
  EXPECT_EQ(ring.offset, 600);
  EXPECT_EQ(ring.LockFlags(), static_cast<DWORD>(D3DLOCK_NOOVERWRITE));
  EXPECT_EQ(ring.Begin(1448), 600);
  ring.End(1448);
  EXPECT_EQ(ring.offset, 0) << "a batch that reaches the end starts the next at 0";
}

TEST_F(ParticleTest, ADeviceResetRestartsEverySystemEmpty) {
  OpenDevice();
  Write("Glow.xml", "<Number max=\"50\" release=\"10\" interval=\"0\" life=\"5\"/>");
  ASSERT_TRUE(Renderer()->LoadDefinition("Glow.xml"));
  cParticleSystem* s = Renderer()->CreateSystemByName("Glow.xml", kHere, 0, -1);
  ASSERT_TRUE(s);
  // The first Render creates the buffers; the updates after it give the system particles to draw.
  Renderer()->Render();
  ASSERT_TRUE(Renderer()->HasBuffers());
  Renderer()->Update(1000);
  Renderer()->Update(1100);
  ASSERT_GT(s->m_liveCount, 0u);
  null->clear_log();
  Renderer()->Render();
  EXPECT_FALSE(null->log().empty()) << "the live particles were drawn";
  Renderer()->InvalidateDeviceObjects();
  EXPECT_FALSE(Renderer()->HasBuffers());
  Renderer()->Update(1200);
  EXPECT_GT(s->m_liveCount, 0u) << "a lost device keeps the particles";
  // Restoring makes the buffers anew and restarts the system, so the particles that survived the
  // loss are dropped here and not in InvalidateDeviceObjects.
  Renderer()->RestoreDeviceObjects();
  EXPECT_TRUE(Renderer()->HasBuffers());
  EXPECT_TRUE(s->m_ready);
  EXPECT_EQ(s->m_liveCount, 0u);
}

}  // namespace QM_FILE_LOCAL
