// A base's research choice on the demo game data with research techs of our own added: the
// mortal table's weights, the candidates that are passed over, the bias, the tie, and who pays.
#include "../Armies/ArmyFixture.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/GameData/cTech.h"
#include "Game/GameData/cTechManager.h"
#include "Game/Objects/cCityInstance.h"
#include "Game/Objects/cLairInstance.h"
#include "Game/Objects/cPortalInstance.h"

namespace QM_FILE_LOCAL {

const int16_t kTown = 2020, kSide = 1;
// The two lore names stand for techs the mortal table does not list, so both fall back to the same
// low weight of 0.05.
const char* const kTechs[] = {"all_plow1",   "all_plow2",   "all_plow3",    "all_plow4", "all_plow5",
                              "all_mining1", "all_mining5", "strange_lore", "odd_lore"};

class ResearchTest : public ArmyFixture {
protected:
  void SetUp() override {
    ArmyFixture::SetUp();
    std::string techs;
    for (const char* name : kTechs) techs += std::string("<Tech name=\"") + name + "\"/>\n";
    // The game data again, with the techs: the first load's managers go first.
    DestroyAll();
    ASSERT_TRUE(LoadDemoWith(techs));
    player = std::make_unique<cAIPlayer>(kSide);
    town = Table()->CreateCity(kTown, kSide, 1);
    ASSERT_TRUE(town && town->PlaceAt(20, 20));
    workshop = Table()->CreateCity(kTown, kSide, 1);
    ASSERT_TRUE(workshop && workshop->PlaceAt(40, 40));
    // The town is the base the player thinks for, but the tests put the offers on the workshop.
    // They are found through this list of attached buildings.
    town->m_attached.push_back(workshop->m_id);
    SetFood(1000);
    // The base is kept by the test and passed to every choice, so what one choice spends from its
    // pool is missing for the next one.
    base = CreateAIBase(*player, town->m_id);
  }
  void TearDown() override {
    player.reset();
    SideManager::DestroyInstance();
    ArmyFixture::TearDown();
  }
  static cGameSide* Side() { return cGameScenarioData::GetInstance()->GetGameSide(kSide); }
  static void SetFood(float food) {
    // All other stocks are set to 1000, so a test that changes just the food cannot fail for want
    // of something else.
    for (float& amount : Side()->m_resources.m_amount) amount = 1000.0f;
    Side()->m_resources.m_amount[cResourceAmounts::FOOD] = food;
  }
  static int32_t TechId(const char* name) {
    const cTech* tech = cTechManager::GetInstance()->GetTech(name);
    return tech ? tech->m_id : -1;
  }
  // The workshop offers the techs in this order, each for `gold` on the side's race's row.
  void Offer(std::initializer_list<const char*> names, float gold = 5.0f) {
    const int race = Side()->m_race;
    // Both rows are emptied, although only row 2 is filled again, so an option left in row 3
    // cannot compete with the offered techs.
    for (int kind = 2; kind <= 3; ++kind) workshop->m_productionOptions[race][kind].clear();
    for (const char* name : names) {
      ProductionOption option;
      option.kind = 2;
      option.id = TechId(name);
      if (option.id < 0) option.id = 999;  // a record that does not exist
      option.limit = 1.0f;
      option.cost = cResourceAmounts(0, gold, 0, 0, 0, 0);
      workshop->m_productionOptions[race][2].push_back(option);
    }
  }
  // The research the step queued; -1 for none.
  int32_t Chosen() {
    // The queue is emptied first, so the entry read back below can only come from this call.
    player->m_buildings.m_queue[1].clear();
    player->ChooseResearch(town->m_id, base);
    const VectorDynArray<AIQueueEntry>& list = player->m_buildings.GetList(1);
    return list.empty() ? -1 : list[0].typeId;
  }
  std::unique_ptr<cAIPlayer> player;
  cCityInstance* town = nullptr;
  cCityInstance* workshop = nullptr;
  AIBase base;
};

TEST_F(ResearchTest, TheMortalTableWeighsTheTechsAndThePlowsFollowTheFood) {
  // Weights decide, and on a tie the first offered tech wins: the two lore techs both weigh 0.05
  // and strange_lore is listed first. A record that does not exist is passed over, and a lone tech
  // that is not wanted leaves the queue empty.
  struct Case {
    float food;
    std::vector<const char*> offered;
    const char* chosen;  // null: nothing
  };
  const Case cases[] = {
      {40, {"all_plow1", "all_mining1"}, "all_mining1"},
      {40, {"all_plow1", "strange_lore"}, "all_plow1"},
      // At 150 food only the fifth plow is wanted, at 0.086: above an unknown tech's 0.05.
      {150, {"strange_lore", "all_plow1", "all_plow2", "all_plow3", "all_plow4"}, "strange_lore"},
      {150, {"strange_lore", "all_plow5"}, "all_plow5"},
      {40, {"all_mining5"}, nullptr},
      {40, {"strange_lore", "odd_lore"}, "strange_lore"},
      {40, {"no_such_tech", "odd_lore"}, "odd_lore"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.food << " food, first offered " << c.offered[0]);
    SetFood(c.food);
    // The empty offer clears the rows. The loop then fills them itself, because Offer takes an
    // initializer list and the names here are in a vector.
    Offer({});
    for (const char* name : c.offered) {
      ProductionOption option;
      option.kind = 2;
      option.id = TechId(name) < 0 ? 999 : TechId(name);
      option.limit = 1.0f;
      // The seven rows share one base pool of 20 gold. Six of them queue a tech at 1 gold each, so
      // the pool never runs short.
      option.cost = cResourceAmounts(0, 1, 0, 0, 0, 0);
      workshop->m_productionOptions[0][2].push_back(option);
    }
    EXPECT_EQ(Chosen(), c.chosen ? TechId(c.chosen) : -1);
  }
}

TEST_F(ResearchTest, TheBiasScalesTheWeightsAndResearchedTechsArePassedOver) {
  Offer({"strange_lore"});
  player->SetBias(RESEARCH_BIAS, 0.01f);
  EXPECT_EQ(Chosen(), -1) << "0.05 x 0.01 is too little to want";
  player->SetBias(RESEARCH_BIAS, 1.0f);
  EXPECT_EQ(Chosen(), TechId("strange_lore"));
  // The bias is back at 1, so the researched mark alone explains why the same offer is now
  // refused.
  cTechManager::GetInstance()->GetTech("strange_lore")->m_researched[kSide] = 1;
  EXPECT_EQ(Chosen(), -1);
}

TEST_F(ResearchTest, AMortalBasePaysFromItsPoolAndADemonBaseAlsoFromItsStock) {
  // The pool starts with 20 gold: a best candidate above it queues nothing, cheaper ones or not.
  Offer({"all_mining1"}, 25.0f);
  // Copied from the first option to keep its kind and limit. At 1 gold it would fit the pool of
  // 20, but the choice falls on the heavier tech at 25 and does not move on to this one.
  ProductionOption cheap = workshop->m_productionOptions[0][2][0];
  cheap.id = TechId("strange_lore");
  cheap.cost = cResourceAmounts(0, 1, 0, 0, 0, 0);
  workshop->m_productionOptions[0][2].push_back(cheap);
  EXPECT_EQ(Chosen(), -1);

  Offer({"all_mining1"}, 15.0f);
  Side()->m_resources.m_amount[cResourceAmounts::GOLD] = 0;
  EXPECT_EQ(Chosen(), TechId("all_mining1")) << "a mortal side's stock is not asked";
  // The cost was already taken from the base's pool, 20 - 15 = 5, so the queued entry carries
  // none.
  EXPECT_TRUE(player->m_buildings.GetList(1)[0].cost == cResourceAmounts());
  EXPECT_FLOAT_EQ(base.pool.m_amount.m_amount[cResourceAmounts::GOLD], 5.0f);

  Side()->m_race = cSide::kDemon;
  cStatisticsManager::RefreshRaceFlags();
  // The base is built again after the race change. The old one was made for a mortal side and its
  // pool is down to 5 gold.
  base = CreateAIBase(*player, town->m_id);
  for (float& amount : Side()->m_resources.m_amount) amount = 1000.0f;
  Offer({"strange_lore"}, 0.0f);
  // Row 1 is the demon race's, where Offer has just put the tech. Its price becomes 10 blood,
  // which 5 in stock do not cover and 50 do.
  workshop->m_productionOptions[1][2][0].cost = cResourceAmounts(0, 0, 0, 10, 0, 0);
  Side()->m_resources.m_amount[cResourceAmounts::BLOOD] = 5;
  EXPECT_EQ(Chosen(), -1) << "a demon side's stock must cover the cost too";
  Side()->m_resources.m_amount[cResourceAmounts::BLOOD] = 50;
  EXPECT_EQ(Chosen(), TechId("strange_lore"));
  // Unlike a mortal side's entry, this one keeps its cost.
  EXPECT_FLOAT_EQ(player->m_buildings.GetList(1)[0].cost.m_amount[cResourceAmounts::BLOOD], 10.0f);
  EXPECT_EQ(player->GetPortalLevel(), 0) << "a side without an upgraded portal";
}

TEST_F(ResearchTest, ADemonSidesPortalLevelComesFromItsFirstUpgradedPortal) {
  Side()->m_race = cSide::kDemon;
  cStatisticsManager::RefreshRaceFlags();
  cLairInstance* lair = Table()->CreateLair(2000, kSide, 1);  // its main portal is 2140
  ASSERT_TRUE(lair && lair->PlaceAt(10, 40));
  cPortalInstance* portal = Table()->CreatePortal(2140, kSide, 1);
  ASSERT_TRUE(portal && portal->PlaceAt(10, 50));
  // The parent is set by hand to tie the portal to the lair.
  portal->m_parent = lair->m_id;
  EXPECT_EQ(player->GetPortalLevel(), 0) << "the lair's own main portal is no upgrade";
  cPortalInstance* gate = Table()->CreatePortal(2141, kSide, 1);
  ASSERT_TRUE(gate && gate->PlaceAt(20, 50));
  gate->m_parent = lair->m_id;
  EXPECT_EQ(player->GetPortalLevel(), 2);
  // Both portals still stand, so the level falls back to 0 because of the race alone.
  Side()->m_race = cSide::kMortal;
  cStatisticsManager::RefreshRaceFlags();
  EXPECT_EQ(player->GetPortalLevel(), 0) << "a mortal side";
}

}  // namespace QM_FILE_LOCAL
