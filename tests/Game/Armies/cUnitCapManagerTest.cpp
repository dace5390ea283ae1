// The unit caps: the fixed table, the class limits and the counts that follow the armies.
#include "ArmyFixture.h"
#include "Game/GameData/cArmy.h"

namespace QM_FILE_LOCAL {

class UnitCapTest : public ArmyFixture {
protected:
  static cUnitCapManager* Caps() { return cUnitCapManager::GetInstance(); }
  // The class is written to the shared type object, so it holds for all armies of that type and
  // must be set before the first one is created and counted.
  static void SetClass(int16_t typeId, uint16_t typeClass) {
    auto* type = dynamic_cast<cMapObjectActive*>(cActiveObjectManager::GetInstance()->GetTypeById(typeId));
    ASSERT_TRUE(type);
    type->m_stats.SetClassLow(typeClass);
  }
};

TEST_F(UnitCapTest, TheCapTableAndTheClassLimits) {
  EXPECT_EQ(Caps()->GetCap(7), 1);
  EXPECT_EQ(Caps()->GetCap(101), 4);
  EXPECT_EQ(Caps()->GetCap(1604), 2);
  // An answer of -1 means that the table sets no cap for the type.
  EXPECT_EQ(Caps()->GetCap(1), -1);

  // Type 7 only while the side has none of it.
  EXPECT_TRUE(Caps()->CanCreateUnit(1, 7));
  ASSERT_TRUE(Table()->CreateArmy(7, 1));
  EXPECT_FALSE(Caps()->CanCreateUnit(1, 7));
  EXPECT_TRUE(Caps()->CanCreateUnit(2, 7)) << "another side has its own";
  EXPECT_TRUE(Caps()->CanCreateUnit(8, 7)) << "the neutral side is never capped";

  // A fourth army of class 4 is refused whatever the table says.
  SetClass(3, CLASS_TENEBRAE);
  // Creating an army counts it at once. The checks see 0, 1 and 2 armies of the class and pass,
  // and the one after the loop sees 3 and fails.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Caps()->CanCreateUnit(1, 3)) << i;
    ASSERT_TRUE(Table()->CreateArmy(3, 1));
  }
  EXPECT_FALSE(Caps()->CanCreateUnit(1, 3));

  EXPECT_FALSE(Caps()->CanCreateUnit(1, 9999)) << "an unknown type never";
  EXPECT_TRUE(Caps()->CanCreateUnit(1, 2)) << "a type without a cap";
}

// Add and Remove return how many were really added or taken, not what is left: removing the only
// army returns 1, and removing from nothing returns 0 and leaves both counters alone.
TEST_F(UnitCapTest, CountsNeverFallBelowZero) {
  SetClass(3, CLASS_TENEBRAE);
  cUnitCount count;
  EXPECT_EQ(count.Remove(3), 0);
  EXPECT_EQ(count.m_class4, 0);
  EXPECT_EQ(count.Add(3), 1);
  EXPECT_EQ(count.Remove(3), 1);
  EXPECT_EQ(count.Remove(3), 0);
  EXPECT_EQ(count.GetCount(3), 0);
  EXPECT_EQ(count.m_class4, 0);
  EXPECT_EQ(count.Add(9999), 0) << "an unknown type is not counted";
}

TEST_F(UnitCapTest, DeathsAndRemovalsGiveTheSlotBackAndALoadRecounts) {
  cArmyInstance* god = PlacedArmy(1, 10, 10);
  god->ChangeSide(1, 1, 1);
  cArmyInstance* capped = Table()->CreateArmy(7, 1);
  ASSERT_TRUE(capped && capped->PlaceAtCell(GridPos(20, 20), 1));
  EXPECT_FALSE(Caps()->CanCreateUnit(1, 7));
  // Death frees the slot at once, with no tick in between, while a removed army is checked only
  // after the tick below.
  capped->Die(nullptr);
  EXPECT_TRUE(Caps()->CanCreateUnit(1, 7)) << "the dead give their slot back";

  cArmyInstance* again = Table()->CreateArmy(7, 1);
  ASSERT_TRUE(again);
  again->MarkRemoved();
  Tick(2000);
  EXPECT_TRUE(Caps()->CanCreateUnit(1, 7)) << "so do the removed";

  Table()->CreateArmy(7, 2);
  // The side's counts are wiped while its army still exists, so the 1 below can only come from
  // RecountAll counting the armies again.
  Caps()->GetCount(2)->Reset();
  Caps()->RecountAll();
  EXPECT_EQ(Caps()->GetCount(2)->GetCount(7), 1);
}

}  // namespace QM_FILE_LOCAL
