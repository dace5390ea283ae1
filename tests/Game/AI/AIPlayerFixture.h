// A computer player of side 1 on the demo game data and a flat 60 x 60 map, with placed towns
// and its side's stock at hand: the fixture of the AI queue's and the planners' tests.
#pragma once

#include <memory>

#include "../Armies/ArmyFixture.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/Objects/cCityInstance.h"
#include "Game/Objects/cLairInstance.h"
#include "Game/Objects/cVillageInstance.h"
#include "Game/Scenario/cEditorScenarioData.h"

inline constexpr int16_t kTown = 2020, kVillage = 2030, kLair = 2000, kSpearman = 1;
inline constexpr int16_t kFarm = 2050, kMine = 2051, kBarracks = 2055;
inline constexpr int16_t kSide = 1;

inline cResourceAmounts Gold(float gold) { return cResourceAmounts(1000.0f, gold, 1000.0f, 0.0f, 0.0f, 1000.0f); }

class AIPlayerFixture : public ArmyFixture {
protected:
  void SetUp() override {
    ArmyFixture::SetUp();
    // The scenario's record, which a level is read into: the planners read its option records.
    cEditorScenarioData::GetInstance();
    player = std::make_unique<cAIPlayer>(kSide);
    SetStock(Gold(1000.0f));
  }
  void TearDown() override {
    player.reset();
    SideManager::DestroyInstance();
    cEditorScenarioData::DestroyInstance();
    ArmyFixture::TearDown();
  }
  static void SetStock(const cResourceAmounts& amounts) {
    cResourceAmounts& stock = cGameScenarioData::GetInstance()->GetGameSide(kSide)->m_resources;
    for (int r = 0; r < cResourceAmounts::COUNT; ++r) stock.m_amount[r] = amounts.m_amount[r];
  }
  static float StockGold() { return cGameScenarioData::GetInstance()->GetGameSide(kSide)->m_resources.m_amount[1]; }
  // A placed town of the side with room for four attachments, offering spearmen.
  static cCityInstance* PlacedTown(int x = 20, int y = 20) {
    cCityInstance* town = Table()->CreateCity(kTown, kSide, 1);
    EXPECT_TRUE(town && town->PlaceAt(static_cast<int16_t>(x), static_cast<int16_t>(y)));
    town->m_values.maxBuildings[2] = 4;
    town->m_city.population = 30.0f;
    for (ProductionOption& option : town->m_productionOptions[0][0]) option.limit = 5.0f;
    for (ProductionOption& option : town->m_productionOptions[0][1]) option.limit = 2.0f;
    return town;
  }
  static void ClearProduction(cBuildingInstance* building) {
    while (building->m_production.RemoveAt(0)) continue;
  }
  AIBuildingManager& Queue() { return player->m_buildings; }
  std::unique_ptr<cAIPlayer> player;
};
