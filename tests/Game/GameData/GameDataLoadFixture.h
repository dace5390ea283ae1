// Loading game data in a scratch working folder: "Assets/GameData.xml" written by the test (or
// the demo's own copied in), and every list that the game data fills made afresh per test.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Game/GameData/GameDataXml.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/GameData/cTechManager.h"
#include "GameDataFixture.h"
#include "WholeFile.h"

class GameDataLoadFixture : public GameDataFixture {
protected:
  void SetUp() override {
    GameDataFixture::SetUp();
    DestroyAll();
    mkdir("Assets", 0755);
  }
  void TearDown() override {
    DestroyAll();
    GameDataFixture::TearDown();
  }
  static void DestroyAll() {
    cActiveObjectManager::DestroyInstance();
    cMapObjectDisplayManager::DestroyInstance();
    cCivManager::DestroyInstance();
    cRealmManager::DestroyInstance();
    cAgeManager::DestroyInstance();
    cTechManager::DestroyInstance();
    gamedata::ResetErrors();
  }

  static void WriteGameData(const std::string& body) {
    std::ofstream("Assets/GameData.xml") << "<GameData>\n" << body << "\n</GameData>\n";
    win32::ClearPathCache();
  }
  static std::string DemoGameData() {
    const char* source = std::getenv("QM_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/data/Assets/GameData.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void UseDemoGameData() {
    std::ofstream("Assets/GameData.xml", std::ios::binary) << DemoGameData();
    win32::ClearPathCache();
  }
  // The demo game data with `extra` elements added before its end, loaded.
  static cActiveObjectManager* LoadDemoWith(const std::string& extra) {
    std::string data = DemoGameData();
    data.insert(data.rfind("</GameData>"), extra);
    std::ofstream("Assets/GameData.xml", std::ios::binary) << data;
    win32::ClearPathCache();
    return Load();
  }
  static cActiveObjectManager* Load() {
    cActiveObjectManager* registry = cActiveObjectManager::GetInstance();
    registry->LoadData();
    return registry;
  }
};
