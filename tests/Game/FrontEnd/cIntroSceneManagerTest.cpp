#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "Engine/LightSys.h"
#include "Engine/ParticleEffect.h"
#include "Engine/ParticleSequence.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/AnimFile.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TextureDirectory.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/View.h"
#include "Platform/d3d9/NullD3D9.h"
#include "Game/FrontEnd/cIntroSceneManager.h"
#include "Game/Map/MapFixture.h"
#include "Game/MapDrawing/cObjectScene.h"

namespace QM_FILE_LOCAL {

class cIntroSceneManagerTest : public MapFixture {
protected:
  void SetUp() override {
    MapFixture::SetUp();
    anim_file::log_output = [](const char*) {};
    // The main menu turns the manager on, and a game started from it leaves it so: these tests
    // start from a program that has shown no menu yet.
    cIntroSceneManager::SetEnabled(false);
    // The scenes' effects date their start from the game clock, which a game earlier in the
    // program left far ahead of the times these tests set.
    sys.game_time = 0;
  }
  void TearDown() override {
    cIntroSceneManager::SetEnabled(false);
    cObjectScene::DestroyInstance();
    anim_file::log_output = nullptr;
    MapFixture::TearDown();
  }
};

TEST_F(cIntroSceneManagerTest, AnObjectSceneIsBuiltAndAnythingElseGoesToTheSlideShow) {
  temp_.MakeFile("Video/Scene.xml", "<ObjectScene><Actor name=\"tree\" path=\"M\\\"/></ObjectScene>");
  temp_.MakeFile("Video/Slides.xml", "<MediaSequence/>");
  win32::ClearPathCache();

  cIntroSceneManager::Play("Video\\Scene.xml");
  EXPECT_FALSE(cIntroSceneManager::IsScenePlaying()) << "nothing plays while the manager is off";

  cIntroSceneManager::SetEnabled(true);
  cIntroSceneManager::Play("video\\scene.XML");
  ASSERT_TRUE(cIntroSceneManager::IsScenePlaying());
  EXPECT_TRUE(cObjectScene::GetInstance()->IsActive());
  EXPECT_EQ(main_scene.object_count(), 1);

  cIntroSceneManager::Play("Video\\Slides.xml");
  EXPECT_TRUE(cIntroSceneManager::IsScenePlaying()) << "a playing object scene ignores other requests";
  EXPECT_TRUE(cObjectScene::GetInstance()->IsActive());
  EXPECT_EQ(main_scene.object_count(), 1);

  cIntroSceneManager::Stop();
  EXPECT_FALSE(cObjectScene::GetInstance()->IsActive());
  EXPECT_EQ(main_scene.object_count(), 0);
  cIntroSceneManager::Play("Video\\Slides.xml");
  EXPECT_FALSE(cIntroSceneManager::IsScenePlaying()) << "a file that is no object scene is a slide show";
  EXPECT_EQ(main_scene.object_count(), 0);

  // Another file ends the show and starts its own scene.
  cIntroSceneManager::Play("Video\\Scene.xml");
  EXPECT_TRUE(cObjectScene::GetInstance()->IsActive());
  cIntroSceneManager::Stop();
  EXPECT_FALSE(cObjectScene::GetInstance()->IsActive());
}

#ifdef QM_GAME_DIR
// The main menu's own scene from the game folder: its campfire's emitter finds its flame texture
// and, once the fire has taken hold, fills its plane with quads to draw.
TEST_F(cIntroSceneManagerTest, TheMainMenusCampfireBurns) {
  IDirect3D9* d3d = d3d9null::create_direct3d();
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS pp = {};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_COPY;
  IDirect3DDevice9* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
  d3d9null::device_of(device)->set_log_limit(0);
  RenderDevice::device = device;
  ASSERT_EQ(chdir(QM_GAME_DIR), 0);
  win32::ClearPathCache();
  TextureDirectory::init();
  TextureManager::init();

  cIntroSceneManager::SetEnabled(true);
  cIntroSceneManager::Play("Video\\MainMenu.xml");
  ASSERT_TRUE(cIntroSceneManager::IsScenePlaying());
  const SceneParticle* campfire = nullptr;
  for (const auto& p : cObjectScene::GetInstance()->particles)
    if (p->name.GetText() && std::string(p->name.GetText()) == "Campfire") campfire = p.get();
  ASSERT_NE(campfire, nullptr) << "the main menu's scene has no campfire emitter";
  ParticleEffect* fire = ParticleEffectList::get(campfire->effect);
  ASSERT_NE(fire, nullptr) << "the campfire's effect did not start";
  ASSERT_NE(campfire->emitter, nullptr);
  for (int32_t i = 1; i <= campfire->emitter->sequence_count(); ++i) {
    const ParticleSequence* sequence = campfire->emitter->sequence(i);
    EXPECT_STREQ(sequence->texture_name, "campfire_flame") << i;
    ASSERT_NE(sequence->texture, nullptr) << i;
    EXPECT_NE(sequence->texture->base_texture, nullptr) << "the flame texture was not read";
  }

  View view;
  view.init();
  sys.game_time = 1000;
  for (int f = 0; f < 20; ++f) {
    fire->emitter.proxy->visible = 1;  // in sight, as the renderer marks it
    sys.game_time += 33;
    sys.game_frame_time = 33;
    ParticleEffectList::update(&view);
  }
  ASSERT_NE(fire->emitter.plane, nullptr);
  EXPECT_GE(fire->emitter.plane->vertex_count, 4 * 5) << "the fire draws no quads";

  // The scene's emitters and its sky's lens flare hold their textures: they go before the
  // textures do.
  cIntroSceneManager::Stop();
  cObjectScene::DestroyInstance();
  LightSys::clear();
  ParticleEffectList::clear();
  ParticleEffectList::reset();
  sys.game_time = sys.game_frame_time = 0;
  TextureManager::free();
  TextureDirectory::clear();
  RenderDevice::device = nullptr;
  device->Release();
  d3d->Release();
}
#endif

}  // namespace QM_FILE_LOCAL
