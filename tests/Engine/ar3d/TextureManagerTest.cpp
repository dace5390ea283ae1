/*
 * Follows textures through the manager: loading by name, sharing by reference count, waiting in
 * the keep-alive cache after the last release, and deferred loading spread over frames. The
 * fixture's frame() purges the cache first and then completes pending loads, and the frame counts
 * expected here depend on that order. The manager's lists and settings are static, so a case that
 * changes a setting puts it back. Once a texture may have been destroyed it is looked up by name,
 * because the old pointer can no longer be used.
 */
#include "Engine/ar3d/TextureCube.h"
#include "SysFixture.h"
#include "TextureFixture.h"

namespace QM_FILE_LOCAL {

using texture_test::log_lines;
using texture_test::solid_tga;
using texture_test::TextureFixture;

class TextureManagerTest : public TextureFixture {
protected:
  // The files have to exist before start() builds the index. Cases that add more files call
  // TextureDirectory::build() again.
  void SetUp() override {
    TextureFixture::SetUp();
    for (const char* name : {"Grass01", "Grass02", "Rock", "Sand", "Snow", "Mud"})
      make(std::string(name) + ".tga", solid_tga(8, 8));
    start();
  }
};

TEST_F(TextureManagerTest, ALoadedTextureIsSharedByNameWhateverTheTypeAskedFor) {
  TextureBase* a = TextureManager::load("Grass01", TEXTURE_LOAD_2D, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->is_ready());
  EXPECT_EQ(a->kind, TEXTURE_KIND_2D);
  EXPECT_EQ(a->width, 8);
  EXPECT_EQ(TextureManager::load("GRASS01", TEXTURE_LOAD_CUBE, 1), a);
  EXPECT_EQ(a->ref_count, 2);
  EXPECT_EQ(TextureManager::load("Grass01", 4, 0), a) << "a name already loaded is found before the type is looked at";
  // Three loads returned this texture, each adding a reference, so three releases are needed to
  // balance them.
  TextureManager::release(a);
  TextureManager::release(a);
  TextureManager::release(a);

  // Both lists are counted, so a texture made but never given a name would show up too.
  const int32_t before = TextureManager::named.count + TextureManager::unnamed.count;
  EXPECT_EQ(TextureManager::load("Rock", 4, 0), nullptr) << "an unknown type";
  EXPECT_EQ(TextureManager::load(nullptr, TEXTURE_LOAD_2D, 0), nullptr);
  EXPECT_EQ(TextureManager::named.count + TextureManager::unnamed.count, before) << "nothing was made";
  EXPECT_EQ(TextureManager::add_ref(nullptr), 0);
  EXPECT_EQ(TextureManager::release(nullptr), 0);
}

TEST_F(TextureManagerTest, AReleasedTextureLivesUntilThePurgeOfTheSecondFrameAfter) {
  // Frame n: both are released; "Rock" is asked for again in frame n+1.
  TextureBase* grass = TextureManager::load("Grass01", TEXTURE_LOAD_2D, 0);
  TextureBase* rock = TextureManager::load("Rock", TEXTURE_LOAD_2D, 0);
  // Release reports 0 users although the object still has one reference, which now belongs to the
  // cache.
  EXPECT_EQ(TextureManager::release(grass), 0);
  EXPECT_EQ(grass->ref_count, 1) << "the cache's own reference";
  TextureManager::release(rock);
  frame();  // n
  EXPECT_EQ(TextureManager::find("Grass01"), grass);
  frame();  // n+1
  // Being taken back gives the texture a user again, so the purge that destroys Grass01 in the
  // next frame leaves it alone although both were released together.
  EXPECT_EQ(TextureManager::load("Rock", TEXTURE_LOAD_2D, 0), rock) << "taken back from the cache, not read again";
  EXPECT_EQ(TextureManager::find("Grass01"), grass);
  frame();  // n+2
  EXPECT_EQ(TextureManager::find("Grass01"), nullptr) << "destroyed by the purge of frame n+2";
  EXPECT_EQ(TextureManager::find("Rock"), rock);
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(TextureManager::find("Rock"), rock) << "its user still holds it";
  TextureManager::release(rock);
  TextureManager::purge_cache(0);
  EXPECT_EQ(TextureManager::find("Rock"), nullptr) << "a purge of age 0 takes everything nobody holds";
  EXPECT_EQ(TextureManager::cache.count, 0);
}

TEST_F(TextureManagerTest, TexturesOfEqualNameAreTheirOwn) {
  Texture2DImage* first = TextureManager::create_2d();
  Texture2DImage* second = TextureManager::create_2d();
  first->set_name("Twin");
  second->set_name("twin");
  EXPECT_EQ(TextureManager::named.count, 2);
  // With keep-alive off, the last release destroys the texture at once instead of caching it. The
  // setting is static and is switched back on below for whatever runs next.
  TextureManager::keep_alive = 0;
  EXPECT_GT(TextureManager::release(second), 0) << "destroyed: its position is reported";
  TextureManager::keep_alive = 1;
  // Names match whatever their case, so both textures fit this one. Finding the first shows that
  // the release unlisted the right twin.
  EXPECT_EQ(TextureManager::find("TWIN"), first);
  TextureManager::release(first);
}

TEST_F(TextureManagerTest, AMissingOrUnreadableFileIsReportedOnceAndDrawsAsNothing) {
  // The explicit length of 8 keeps the zero bytes, at which a plain C string would end.
  make("Broken.dds", std::string("DDS \x7c\0\0\0", 8) + std::string(40, '\xff'));  // damaged header
  make("Empty.tga", "");
  TextureDirectory::build();
  for (int frame_number = 0; frame_number < 6; ++frame_number) {
    // A name without a file gives null, whereas a file that cannot be read gives a texture object
    // that never becomes ready. Callers have to handle both.
    EXPECT_EQ(TextureManager::load("NoSuchTexture", TEXTURE_LOAD_2D, 0), nullptr);
    for (const char* name : {"Broken", "Empty"}) {
      TextureBase* t = TextureManager::load(name, TEXTURE_LOAD_2D, 0);
      ASSERT_NE(t, nullptr) << name;
      EXPECT_FALSE(t->is_ready()) << name;
      EXPECT_EQ(t->get_alpha_kind(), -2) << name;
      // The failed texture goes to the cache and is found there by the next round's load, so its
      // file is not read and reported again.
      TextureManager::release(t);
    }
    frame();
  }
  EXPECT_EQ(log_lines().size(), 3u) << "one line each, not one per frame";
}

TEST_F(TextureManagerTest, CubeAndBumpLoadsFromFiles) {
  TextureBase* cube = TextureManager::load("Snow", TEXTURE_LOAD_CUBE, 0);
  ASSERT_NE(cube, nullptr);
  EXPECT_TRUE(cube->is_ready());
  EXPECT_EQ(cube->kind, TEXTURE_KIND_CUBE);
  EXPECT_EQ(cube->get_memory_size(), static_cast<TextureCube*>(cube)->get_memory_size());
  // The mip setting belongs to the manager and affects later loads, so it surrounds just this one.
  // A full chain for an 8 x 8 image would have four levels.
  TextureManager::set_mip_levels(1);
  TextureBase* bump = TextureManager::load("Sand", TEXTURE_LOAD_BUMP, 0);
  TextureManager::set_mip_levels(0);
  ASSERT_NE(bump, nullptr);
  EXPECT_TRUE(bump->is_ready());
  EXPECT_EQ(bump->levels, 1);
  TextureManager::release(cube);
  TextureManager::release(bump);
}

// Deferred loads.

TEST_F(TextureManagerTest, FiveDeferredLoadsBecomeReadyTwoTwoAndOne) {
  const char* names[5] = {"Grass01", "Grass02", "Rock", "Sand", "Snow"};
  TextureBase* t[5];
  for (int i = 0; i < 5; ++i) {
    t[i] = TextureManager::load(names[i], TEXTURE_LOAD_2D, 1);
    ASSERT_NE(t[i], nullptr);
    EXPECT_FALSE(t[i]->is_ready());
    EXPECT_FALSE(t[i]->is_loading()) << "the file is read at once; only the texture waits";
    // -2 stands for "not known yet" while the texture is unmade. It must not be remembered,
    // because the same call has to give 0 once the texture is ready.
    EXPECT_EQ(t[i]->get_alpha_kind(), -2);
    EXPECT_EQ(t[i]->get_memory_size(), 0u);
    EXPECT_EQ(TextureManager::find(names[i]), t[i]) << "named at once";
  }
  EXPECT_EQ(TextureManager::load("Rock", TEXTURE_LOAD_2D, 1), t[2]) << "asked again while pending: the same object";
  // The repeated load added a reference, and keeping it would leave Rock with 2 where the last
  // loop expects 1.
  TextureManager::release(t[2]);
  // Running totals: each frame completes at most two loads, so five need three frames.
  const int expected[3] = {2, 4, 5};
  for (int f = 0; f < 3; ++f) {
    frame();
    int ready = 0;
    for (TextureBase* x : t) ready += x->is_ready() ? 1 : 0;
    EXPECT_EQ(ready, expected[f]) << "after frame " << f;
  }
  EXPECT_EQ(TextureManager::pending.count, 0);
  for (TextureBase* x : t) {
    EXPECT_EQ(x->ref_count, 1) << "the pending reference is gone";
    EXPECT_EQ(x->loader, nullptr);
    EXPECT_EQ(x->get_alpha_kind(), 0) << "asked anew once the texture is made";
    TextureManager::release(x);
  }
}

TEST_F(TextureManagerTest, UrgentLoadsAreServedFirstFromTheFrameBudget) {
  struct Case {
    int urgent;  // the first `urgent` of five requests are hurried
    std::vector<bool> ready_after_one_frame;
    const char* why;
  } cases[] = {
      {0, {true, true, false, false, false}, "list order"},
      {1, {true, true, false, false, false}, "the urgent one and the first normal one"},
      {3, {true, true, false, false, false}, "two urgent ones use the whole budget"},
  };
  // The pending list is kept by address, so "first" is the lowest address.
  for (const Case& c : cases) {
    TextureBase* t[5];
    const char* names[5] = {"Grass01", "Grass02", "Rock", "Sand", "Snow"};
    for (int i = 0; i < 5; ++i) t[i] = TextureManager::load(names[i], TEXTURE_LOAD_2D, 1);
    // Copied before the frame runs, because completed loads leave the pending list and the
    // original order would be lost.
    std::vector<TextureBase*> order(TextureManager::pending.items, TextureManager::pending.items + 5);
    // The last entries in list order are made urgent, so urgency shows against the order.
    for (int i = 0; i < c.urgent; ++i) EXPECT_EQ(order[4 - i]->raise_priority(7), 7);
    frame();
    int urgent_done = 0, normal_done = 0;
    for (int i = 0; i < 5; ++i) {
      const bool urgent = i >= 5 - c.urgent;
      if (order[i]->is_ready()) (urgent ? urgent_done : normal_done)++;
    }
    EXPECT_EQ(urgent_done + normal_done, 2) << c.why;
    // Urgent loads take the budget of two first and normal ones get the rest: one urgent leaves a
    // slot for order[0], while three urgent fill both slots and leave one waiting.
    EXPECT_EQ(urgent_done, std::min(c.urgent, 2)) << c.why;
    if (c.urgent == 1) {
      EXPECT_TRUE(order[0]->is_ready()) << c.why;
    }
    if (c.urgent == 3) {
      // order[2] and order[3] took the two slots, so order[4] is still pending and its priority
      // has gone from 7 to 1 after a single frame.
      EXPECT_EQ(order[4]->load_priority, 1) << "the third urgent one's countdown drops";
    }
    for (TextureBase* x : t) TextureManager::release(x);
    // The pending list holds references of its own, so the loads have to finish before a purge of
    // age 0 can destroy everything. The next round uses the same names and would otherwise be
    // handed these textures again.
    TextureManager::finish_loads();
    TextureManager::purge_cache(0);
    EXPECT_EQ(TextureManager::named.count, 0) << c.why;
  }
}

TEST_F(TextureManagerTest, ADeferredTextureReleasedBeforeItsStepIsStillMadeAndCached) {
  make("Empty.png", "");
  TextureDirectory::build();
  TextureBase* t = TextureManager::load("Mud", TEXTURE_LOAD_2D, 1);
  TextureBase* empty = TextureManager::load("Empty", TEXTURE_LOAD_2D, 1);
  TextureManager::release(t);
  TextureManager::release(empty);
  // Both textures have lost their user, but the pending list's reference keeps them alive until
  // this frame's load step, so the pointers can still be used below.
  frame();
  EXPECT_TRUE(t->is_ready());
  EXPECT_EQ(TextureManager::find("Mud"), t) << "in the keep-alive cache";
  EXPECT_FALSE(empty->is_ready());
  EXPECT_EQ(empty->get_alpha_kind(), -2);
  EXPECT_EQ(empty->get_alpha_bits(), -2);
  EXPECT_EQ(log_lines().size(), 1u);
  // Mud entered the cache during the first frame's load step, after that frame's purge. It
  // therefore survives the next two purges and goes with the one after, a frame later than a
  // texture released before the first frame.
  frame();
  frame();
  EXPECT_EQ(TextureManager::find("Mud"), t);
  frame();
  EXPECT_EQ(TextureManager::find("Mud"), nullptr);
}

TEST_F(TextureManagerTest, FinishLoadsCompletesEverythingAndFreeLeavesSharedTexturesAlive) {
  TextureBase* t[4];
  const char* names[4] = {"Grass01", "Grass02", "Rock", "Sand"};
  for (int i = 0; i < 4; ++i) t[i] = TextureManager::load(names[i], i == 3 ? TEXTURE_LOAD_BUMP : TEXTURE_LOAD_CUBE, 1);
  TextureManager::finish_loads();
  for (TextureBase* x : t) EXPECT_TRUE(x->is_ready());
  TextureManager::finish_loads();  // nothing pending: one pass, no wait
  // The type asked for does not matter for a loaded name: this returns the cube made above and
  // raises its count to 2.
  TextureBase* shared = TextureManager::load("Rock", TEXTURE_LOAD_2D, 0);
  ASSERT_EQ(shared, t[2]);
  // Frees the manager's lists and gives up one reference to each texture. Rock drops from 2 to 1
  // and lives on, but the other three had only one, so their pointers must not be used after this.
  TextureManager::free();
  EXPECT_EQ(TextureManager::find("Rock"), nullptr) << "unlisted";
  EXPECT_EQ(shared->ref_count, 1) << "the second holder's reference keeps it";
  TextureManager::release(shared);
}

// The engine's frame completes deferred loads.
class TextureFrameTest : public SysFixture {};

TEST_F(TextureFrameTest, TheEngineFrameCompletesDeferredLoads) {
  TempFolder folder;
  // The file and the current folder are set up before InitEngine, because the engine's start-up
  // indexes the texture folder by a relative path.
  folder.MakeFile("Assets/Ardune/Units/Knight.tga", solid_tga(4, 4));
  CurrentFolder here(folder.Path());
  ASSERT_TRUE(InitEngine(nullptr));
  TextureBase* t = TextureManager::load("knight", TEXTURE_LOAD_2D, 1);
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->is_ready());
  // A whole engine frame runs here in place of the fixture's frame(), showing that the engine
  // itself drives the load step.
  sys.render_frame();
  EXPECT_TRUE(t->is_ready());
  TextureManager::release(t);
}

}  // namespace QM_FILE_LOCAL
