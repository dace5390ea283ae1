// The in-game screens over the demo game folder's own descriptions, in a running single-player
// game: the level's owners as the loader makes them, the local side, the statistics, and the
// pictures the screens choose between as assets of their own.
#pragma once

#include <optional>

#include <fstream>
#include <string>

#include "Framework/Core/cWindow.h"
#include "Framework/Text/cAsset.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Widgets/cStaticIcon.h"
#include "Game/FrontEnd/FrontEndFixture.h"
#include "Game/TestLevel.h"
#include "Game/FrontEnd/cCampaignMenu.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cResourcesPanel.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Scenario/cFileList.h"
#include "Game/Session/cSaveGameFiles.h"
#include "Platform/win32/Win32Path.h"

class InGameFixture : public FrontEndTest {
protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    cGameMode::SetRunMode(cGameMode::MODE_GAME);
    cGameMode::SetLocalSide(0);
    MakeLevel();
    cGameTimer::GetInstance()->SetSpeed(cGameTimer::SPEED_NORMAL);
    cResourcesPanel::DestroyInstance();
  }
  void TearDown() override {
    cVorlMenu::CloseAll();
    level_.reset();
    // A failed save posts its notice, which makes the notification panel and its manager.
    cFloatingManager::DestroyInstance();
    FrontEndTest::TearDown();
    cCampaignMenu::SetCampaignGame(false);
    cSaveGameFiles::DestroyInstance();
    cSaveGameList::DestroyInstance();
    cStatisticsManager::DestroyInstance();
    cGameTimer::DestroyInstance();
    cVorlAssetSystem::DestroyInstance();
    cGameMode::Reset();
  }

  // The level's owners as the loader makes them for a game: its managers, the tables its
  // scenario's objects and features fill, and the objectives the level's set-up resets.
  void MakeLevel() {
    if (!level_) level_.emplace();
    cFeatureInstanceManager::GetInstance();
    cVictoryConditions::Reset();
  }

  static int32_t Speed() { return cGameTimer::GetInstance()->m_speed; }
  static void SetDemon(int16_t side, bool demon) {
    cStatisticsManager::GetInstance()->m_sides[side].m_isDemon = demon ? 1 : 0;
  }
  // The named pictures as assets, so that the screens can choose them.
  static void AddPictures(std::initializer_list<const char*> tags) {
    std::ofstream file("Pictures.xml");
    file << "<Assets>";
    for (const char* tag : tags)
      file << "<UserGraphic tag=\"" << tag << "\" callback=\"none\" data=\"0\" destwidth=\"1\" destheight=\"1\"/>";
    file << "</Assets>";
    file.close();
    win32::ClearPathCache();
    cVorlAssetSystem::GetInstance();
    ASSERT_TRUE(cVorlAssetSystem::AddLibrary("Pictures.xml"));
  }
  // The picture an icon shows; null when none.
  static const cAsset* PictureOf(cVorlMenu* menu, const char* name) {
    cStaticIcon* icon = dynamic_cast<cStaticIcon*>(menu->FindWidget(name));
    return icon ? static_cast<const cAsset*>(icon->m_Graphic) : nullptr;
  }
  static const cAsset* Asset(const char* tag) { return cVorlAssetSystem::GetInstance()->FindAsset(tag); }
  static bool Visible(cVorlMenu* menu, const char* name) {
    cWindow* w = menu->FindWidget(name);
    return w && w->m_Visible;
  }
  std::optional<TestLevel> level_;
};
