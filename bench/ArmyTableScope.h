// A game's instance table for a benchmark: the run mode of a game and the level's owners, made
// as the level loader makes them, while it lives; all taken down when it goes.
#pragma once

#include <optional>

#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/VQRMain/ORVMain.h"
#include "tests/Game/TestLevel.h"

class ArmyTableScope {
public:
  ArmyTableScope() {
    cGameMode::SetRunMode(ORVMain::MODE_GAME);
    level_.emplace();
  }
  ~ArmyTableScope() {
    level_.reset();
    cGameTimer::DestroyInstance();
    ORVMain::DestroyInstance();
  }
  // A blank army of side 0 and the type at slot i, placed in rows of 16 cells and selected.
  static cArmyInstance* SelectedArmy(int i, cMapObjectActive* type) {
    cArmyInstance* army = cActiveObjectInstanceManager::GetInstance()->CreateBlankArmy(i);
    army->m_side = 0;
    army->m_type = type;
    army->AttachActors();
    army->m_gridPos = GridPos(static_cast<int16_t>(i % 16), static_cast<int16_t>(i / 16));
    army->Select();
    return army;
  }
  ArmyTableScope(const ArmyTableScope&) = delete;
  ArmyTableScope& operator=(const ArmyTableScope&) = delete;

private:
  std::optional<TestLevel> level_;
};
