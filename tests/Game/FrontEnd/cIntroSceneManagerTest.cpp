#include <gtest/gtest.h>

#include <string>

#include "Engine/ar3d/AnimFile.h"
#include "Engine/ar3d/Scene.h"
#include "Game/FrontEnd/cIntroSceneManager.h"
#include "Game/Map/MapFixture.h"
#include "Game/Map/cObjectScene.h"

namespace {

class cIntroSceneManagerTest : public MapFixture {
protected:
  void SetUp() override {
    MapFixture::SetUp();
    anim_file::log_output = [](const char*) {};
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

}  // namespace
