// A level for a test or benchmark that runs part of a level without loading one: made as the
// level loader makes it, and let go as the loader ends a level. The live objects and the map are
// not yet members of the level object: they go first, as they do when a level closes. The game
// clock stays with its caller, which often keeps it past the level.
#pragma once

#include <memory>

#include "Game/Level/cLevel.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/LevelObjects.h"
#include "Game/Rules/cObjectivesManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Session/cScenarioLoader.h"

class TestLevel {
public:
  TestLevel() : m_level(cScenarioLoader::MakeLevel()) {}
  ~TestLevel() {
    DestroyLevelObjects();
    cMapSystem::DestroyInstance();
    m_level.reset();
    cGameScenarioData::DestroyInstance();
    cVictoryConditions::DestroyInstance();
    cObjectivesManager::DestroyInstance();
  }
  TestLevel(const TestLevel&) = delete;
  TestLevel& operator=(const TestLevel&) = delete;

  cLevel& Level() const { return *m_level; }

private:
  std::unique_ptr<cLevel> m_level;
};

// The level of a benchmark or fuzz target whose set-up and end are steps of their own: made on
// first use, and made afresh where the target has ended its objects and starts over.
inline std::unique_ptr<cLevel>& HeldLevel() {
  static std::unique_ptr<cLevel> level = std::make_unique<cLevel>();
  return level;
}
inline void RenewHeldLevel() {
  HeldLevel().reset();
  HeldLevel() = std::make_unique<cLevel>();
}
