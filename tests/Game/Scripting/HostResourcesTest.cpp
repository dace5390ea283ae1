// Production switches, the sides' and neutral buildings' stocks, hate and diplomatic prices.
#include <cstdint>
#include <string>

#include "Game/GameData/cProductionAvailability.h"
#include "Game/Objects/cCityInstance.h"
#include "Game/Objects/cVillageInstance.h"
#include "Game/Scenario/cGameSide.h"
#include "HostAPIFixture.h"

namespace QM_FILE_LOCAL {

// Scripts set switches, stocks, hate and prices, and the tests read them back through the getters
// or from the engine objects. Much of what is checked lies in how a value changes on the way:
// slots are mapped by race, fractions cut off and sums held at the integer limit. The fixture
// makes side 1 a demon side and empties the stocks of sides 0 to 3, so exact amounts can be
// expected. Sides and object types come from shared managers, reached through Side and Types.
class HostResourcesTest : public HostAPIFixture {
protected:
  void SetUp() override {
    HostAPIFixture::SetUp();
    Types();
    Side(1)->m_race = cSide::kDemon;
    // The scenario's own starting stocks would otherwise add to the amounts; the inner loop needs
    // a reference to clear the stored values.
    for (int16_t side = 0; side < 4; ++side)
      for (float& amount : Side(side)->m_resources.m_amount) amount = 0.0f;
  }
  static cGameSide* Side(int16_t side) { return cGameScenarioData::GetInstance()->GetGameSide(side); }
  static cActiveObjectManager* Types() { return cActiveObjectManager::GetInstance(); }
};

TEST_F(HostResourcesTest, TheLastMatchingSwitchDecidesAndRepeatsDoNotPileUp) {
  // The order of the calls decides: the general switch turns side 2 off, then the later and
  // narrower one turns just the walker back on.
  ASSERT_TRUE(
      Run("HOST_SET_PRODUCTION_AVAILABILITY(2, 0)\n"
          "HOST_SET_PRODUCTION_AVAILABILITY_ARMY(2, 'walker', 1)"));
  EXPECT_TRUE(Types()->IsProductionAvailable(2, PRODUCTION_KIND_ARMY, "walker"));
  EXPECT_FALSE(Types()->IsProductionAvailable(2, PRODUCTION_KIND_ARMY, "rider"));
  EXPECT_FALSE(Types()->IsProductionAvailable(2, PRODUCTION_KIND_TECH, "Masonry"));
  EXPECT_TRUE(Types()->IsProductionAvailable(0, PRODUCTION_KIND_ARMY, "rider")) << "no wildcard side";
  const size_t entries = Types()->m_productionAvailability.size();
  // The repeated switch must also move behind the walker's entry. Left in its old place it would
  // be overruled, and the walker would stay available.
  ASSERT_TRUE(Run("HOST_SET_PRODUCTION_AVAILABILITY(2, 0)"));
  EXPECT_FALSE(Types()->IsProductionAvailable(2, PRODUCTION_KIND_ARMY, "walker"));
  EXPECT_EQ(Types()->m_productionAvailability.size(), entries) << "the same switch again replaces the earlier one";
  // Only the low 8 bits of the flag count, so 256 becomes 0 and the later general switch turns the
  // techs off again.
  ASSERT_TRUE(Run("HOST_SET_PRODUCTION_AVAILABILITY_ALL_TECHS(3, 1) HOST_SET_PRODUCTION_AVAILABILITY(3, 256)"));
  EXPECT_FALSE(Types()->IsProductionAvailable(3, PRODUCTION_KIND_TECH, "Masonry")) << "256 keeps 0";
  ASSERT_TRUE(Run("HOST_SET_PRODUCTION_AVAILABILITY_SPELL(3, 'Fireball', 1)"));
  EXPECT_TRUE(Types()->IsProductionAvailable(3, PRODUCTION_KIND_SPELL, "Fireball"));
}

TEST_F(HostResourcesTest, SideStocksFollowTheRace) {
  // The setter maps slots by race. On side 0 slot 3 lands in slot 0, and on the demon side slot 1
  // lands in slot 5. Slots -1 and 6 and sides 8 and 9 lie outside the tables, so they store
  // nothing and read as 0.
  ASSERT_TRUE(
      Run("HOST_SET_RESOURCE(0, 3, 100) HOST_SET_RESOURCE(1, 1, 70.5) HOST_SET_RESOURCE(1, 6, 9)\n"
          "HOST_SET_RESOURCE(9, 0, 9) HOST_SET_RESOURCE(0, -1, 9)\n"
          "food = HOST_GET_RESOURCE(0, 0) blood = HOST_GET_RESOURCE(0, 3) stone = HOST_GET_RESOURCE(1, 5)\n"
          "gold = HOST_GET_RESOURCE(1, 1) far = HOST_GET_RESOURCE(8, 0) wide = HOST_GET_RESOURCE(0, 6)"));
  EXPECT_EQ(Number("food"), 100.0);
  EXPECT_EQ(Number("blood"), 0.0) << "the getter maps nothing";
  EXPECT_EQ(Number("stone"), 70.5);
  EXPECT_EQ(Number("gold"), 0.0);
  EXPECT_EQ(Number("far"), 0.0);
  EXPECT_EQ(Number("wide"), 0.0);
}

TEST_F(HostResourcesTest, NeutralStocksHateAndPrices) {
  // Building 20 is neutral under side 8 and city 21 belongs to side 2, so the same calls show both
  // the neutral rule and the owned one.
  cVillageInstance* village = static_cast<cVillageInstance*>(Building(Table()->CreateBlankVillage(20), 8, 10, 10));
  cCityInstance* owned = static_cast<cCityInstance*>(Building(Table()->CreateBlankCity(21), 2, 14, 10));
  village->m_village.ambassadorCost[0] = 45;
  village->m_village.ambassadorCost[1] = 45;
  for (float& amount : village->m_stock.m_amount) amount = 0.0f;
  // The fraction shows that the gold getter cuts off and does not round: 33.9 gives 33.
  village->m_stock.m_amount[1] = 33.9f;
  owned->m_stock.m_amount[1] = 50.0f;
  // An owned city takes its price from its side and not from itself, so the 31 belongs to side 2.
  Side(2)->m_ambassadorCost[0] = 31;
  Side(2)->m_ambassadorCost[1] = 31;
  ASSERT_TRUE(Run(
      "HOST_SET_NEUTRAL_HATEINDEX(20, 0, -3) HOST_SET_NEUTRAL_HATEINDEX(20, 2, 12)\n"
      "HOST_SET_NEUTRAL_HATEINDEX(20, 3, 2147483646) HOST_ADD_NEUTRAL_HATEINDEX(20, 3, 5)\n"
      "HOST_SET_NEUTRAL_HATEINDEX(20, 8, 4) HOST_SET_NEUTRAL_HATEINDEX(21, 0, 4)\n"
      "HOST_ADD_NEUTRAL_RESOURCE(20, 0, 2.5) HOST_SET_NEUTRAL_RESOURCE(20, 6, 1)\n"
      "b0 = HOST_GET_DIPLOMATIC_ACTION_BONUS(20, 0) b2 = HOST_GET_DIPLOMATIC_ACTION_BONUS(20, 2)\n"
      "h3 = HOST_GET_NEUTRAL_HATEINDEX(20, 3) h9 = HOST_GET_NEUTRAL_HATEINDEX(20, 9)\n"
      "gold = HOST_GET_NEUTRAL_GOLD(20) ownedGold = HOST_GET_NEUTRAL_GOLD(21) food = HOST_GET_NEUTRAL_RESOURCE(20, 0)\n"
      "a0 = HOST_GET_AMBASSADOR_COST(0, 20) a1 = HOST_GET_AMBASSADOR_COST(1, 20)\n"
      "o0 = HOST_GET_AMBASSADOR_COST(0, 21) o1 = HOST_GET_AMBASSADOR_COST(1, 21)\n"
      "s0 = HOST_GET_SIDE_AMBASSADOR_COST(0, 2) a8 = HOST_GET_AMBASSADOR_COST(8, 20)"));
  // Hate of -3 gives a bonus of -15 and hate of 12 gives 10. Adding 5 to 2147483646 stops at
  // 2147483647 instead of wrapping round. The prices are halved and cut: 45 gives 22 and 31 gives
  // 15, while the side's own getter returns the full 31. City 21 holds 50 gold but reads 0, since
  // it is not neutral.
  const struct {
    const char* name;
    double value;
  } expected[] = {{"b0", -15}, {"b2", 10}, {"h3", 2147483647}, {"h9", 0}, {"gold", 33}, {"ownedGold", 0}, {"food", 2},
                  {"a0", 22},  {"a1", 0},  {"o0", 15},         {"o1", 0}, {"s0", 31},   {"a8", 0}};
  for (const auto& e : expected) EXPECT_EQ(Number(e.name), e.value) << e.name;
  EXPECT_EQ(owned->m_disposition[0], 0) << "an owned building keeps no hate for scripts";
}

TEST_F(HostResourcesTest, RepairTimesCostsAndTrading) {
  // The two cities differ in owner: the one of side 0 repairs in 20, the one of the demon side in
  // 30.
  Building(Table()->CreateBlankCity(20), 0, 10, 10);
  Building(Table()->CreateBlankCity(21), 1, 14, 10);
  Side(0)->m_tradingPercentage[4] = 65;
  // The upgrade price comes back as three values. An unknown type number gives zeros, but an
  // argument that is no number gives nil, so scripts can tell the two apart.
  ASSERT_TRUE(
      Run("m = HOST_GET_REPAIR_TIME(20) d = HOST_GET_REPAIR_TIME(21) none = HOST_GET_REPAIR_TIME(99)\n"
          "b, s, r = HOST_GET_UPGRADE_LAIR_COST(5, 0) nb, ns, nr = HOST_GET_UPGRADE_LAIR_COST('x', 0)\n"
          "t = HOST_GET_TRADING_PERCENTAGE(0, 4) t6 = HOST_GET_TRADING_PERCENTAGE(0, 6)\n"
          "c = HOST_GET_OBJECT_COST(30000, 1) i = HOST_GET_BUILDING_RESOURCE_PER_MINUTE(20, 7)"));
  EXPECT_EQ(Number("m"), 20.0);
  EXPECT_EQ(Number("d"), 30.0);
  EXPECT_EQ(Tag("none"), LUA_TNIL);
  EXPECT_EQ(Number("b") + Number("s") + Number("r"), 0.0) << "no village prices no upgrade";
  EXPECT_EQ(Tag("nb"), LUA_TNIL);
  EXPECT_EQ(Tag("nr"), LUA_TNIL);
  EXPECT_EQ(Number("t"), 65.0);
  EXPECT_EQ(Number("t6"), 0.0);
  EXPECT_EQ(Number("c"), 0.0);
  EXPECT_EQ(Number("i"), 0.0);
}

}  // namespace QM_FILE_LOCAL
