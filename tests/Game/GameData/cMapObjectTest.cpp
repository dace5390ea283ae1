/*
 * Builds map object types straight from their parts, without game data, and reads back the public
 * fields the constructors filled. An army, eight building kinds, a demon stone with callback and
 * spell texts and a chest are each given stats, a base with name and text, and their own value
 * records. The tests then look at derived results such as the move time, at texts cut to fixed
 * lengths, and at whether a type owns copies of what it was given. Types made with new belong to
 * the test, which deletes them at the end.
 */
#include "Game/GameData/cMapObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Game/GameData/cArmy.h"
#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cChest.h"
#include "Game/GameData/cCity.h"
#include "Game/GameData/cDemonStone.h"
#include "Game/GameData/cLair.h"
#include "Game/GameData/cMerCamp.h"
#include "Game/GameData/cPortal.h"
#include "Game/GameData/cSite.h"
#include "Game/GameData/cStrategicPoint.h"
#include "Game/GameData/cVillage.h"
#include "GameDataFixture.h"

namespace QM_FILE_LOCAL {

class MapObjectTypesTest : public GameDataFixture {
protected:
  static cMapObjectBase Base(const char* name) {
    cMapObjectBase base;
    base.name = name;
    base.text = "[TEXT]";
    return base;
  }
  // Returns an army whose stats are all defaults but for the walk speed, so a difference in the
  // result can come from nothing else. The caller owns the pointer and must delete it.
  static cArmy* NewArmy(int16_t walkspeed) {
    cObjectTypeStats stats;
    stats.m_walkspeed = walkspeed;
    return new cArmy(7, stats, Base("walker"), cPortraitRecord(), 0, cTypeRequirements(), cAttackSet(),
                     cLevelDisplayRecord(), 0);
  }
};

TEST_F(MapObjectTypesTest, CellMoveTimeFollowsTheWalkSpeedTable) {
  // The expected times fit 800 divided by a speed factor, with the fraction dropped. 800 / 0.4f
  // falls just under 2000 and gives 1999, 800 / 0.8f falls just under 1000 and gives 999, while a
  // factor of 1.25 gives exactly 640. Speeds -3 and 0 share one result, as do 22, 23 and 32767.
  struct Case {
    int16_t walkspeed;
    int16_t ms;
  };
  // 0.4f and 0.8f lie just above their decimal values; steps outside the table count as its ends.
  for (const Case& c : {Case{5, 800}, Case{22, 400}, Case{0, 1999}, Case{3, 999}, Case{7, 640}, Case{14, 400},
                        Case{-3, 1999}, Case{23, 400}, Case{32767, 400}}) {
    SCOPED_TRACE(testing::Message() << "walkspeed " << c.walkspeed);
    cArmy* army = NewArmy(c.walkspeed);
    EXPECT_EQ(army->GetCellMoveTime(), c.ms);
    delete army;
  }
}

TEST_F(MapObjectTypesTest, AnArmyTypeStartsAsTheReaderExpectsAndCutsLongSoundNames) {
  cLevelDisplayRecord levels;
  // Two 16-bit halves packed in one number, 0x30002. The type must hand the packed value back
  // unchanged.
  levels.list.push_back((3 << 16) | 2);
  levels.count = 1;
  levels.promotionSet = 4;
  cObjectTypeStats stats;
  stats.m_flags = 0x100000;
  stats.m_bloodType = "ichor";
  // Held by its base pointer and deleted through it at the end, which needs a virtual destructor
  // in cMapObject.
  cMapObject* type =
      new cArmy(12, stats, Base("knight"), cPortraitRecord{5, 1, 2}, 1, cTypeRequirements(), cAttackSet(), levels, 9);
  cArmy& army = *static_cast<cArmy*>(type);
  EXPECT_EQ(army.m_id, 12);
  EXPECT_EQ(std::string(army.m_name.GetText()), "knight");
  EXPECT_EQ(army.m_activeKind, ACTIVE_KIND_ARMY);
  EXPECT_EQ(std::string(army.m_stats.m_bloodType.GetText()), "ichor");
  // One shared bit is enough: the stats carry 0x100000 but not 1, and the combined mask still
  // matches.
  EXPECT_TRUE(army.HasUnitFlag(0x100000 | 1));
  EXPECT_FALSE(army.HasUnitFlag(0x200000));
  EXPECT_EQ(army.m_portrait, 5);
  EXPECT_EQ(army.m_levelDisplays.size(), 1);
  EXPECT_EQ(army.m_levelDisplays[0], (3 << 16) | 2);
  EXPECT_EQ(army.m_promotionSet, 4);
  EXPECT_EQ(army.m_namingSet, 9);
  EXPECT_EQ(army.m_canPromote, 0);
  EXPECT_EQ(army.m_canThreatAssess, 1);
  EXPECT_EQ(army.m_soundFile[0], '\0');
  for (int i = 0; i < cArmyEventScripts::SLOT_COUNT; ++i) EXPECT_TRUE(army.m_scripts.m_slots[i].IsEmpty());
  for (int k = 0; k < cMapObjectActive::MODIFICATION_KINDS; ++k) EXPECT_EQ(army.m_modificationCount[k], 0);
  EXPECT_EQ(army.GetRadius(), 0);  // no display

  // Of 80 characters 49 are kept, a short text is stored whole, and a null pointer leaves an empty
  // text instead of being read.
  army.SetSoundFile(std::string(80, 's').c_str());
  army.SetMoveSound("march");
  army.SetDeathSound(nullptr);
  EXPECT_EQ(std::string(army.m_soundFile), std::string(49, 's'));
  EXPECT_EQ(std::string(army.m_moveSound), "march");
  EXPECT_EQ(std::string(army.m_deathSound), "");
  delete type;
}

TEST_F(MapObjectTypesTest, BuildingKindsCarryTheirNumbersAndTheirAiIds) {
  const cBuildingValues values;
  const cObjectTypeStats stats;
  const cTypeRequirements requirements;
  cBuildingAiIds ai;
  // The ids run from 10 in index order, so the expected answer for an index is simply 10 + index:
  // farm is index 0 and gives 10, tomb is index 8 and gives 18.
  ai.farm = 10;
  ai.mine = 11;
  ai.temple = 12;
  ai.altar = 13;
  ai.forge = 14;
  ai.barracks = 15;
  ai.tower = 16;
  ai.stable = 17;
  ai.tomb = 18;
  // The order is part of the test: the position in this array must equal the m_buildingKind the
  // constructor sets, lair 0 up to strategic point 7. The first three take the AI ids, the other
  // five are made without them.
  cBuilding* kinds[] = {
      new cLair(1, values, cLairValues(), stats, Base("lair"), cPortraitRecord(), requirements, ai),
      new cCity(2, values, cCityValues(), stats, Base("city"), cPortraitRecord(), requirements, ai),
      new cVillage(3, values, cVillageValues(), stats, Base("village"), cPortraitRecord(), requirements, ai),
      new cPortal(4, values, cPortalValues(), stats, Base("portal"), cPortraitRecord(), requirements),
      new cSite(5, values, cSiteValues(), stats, Base("site"), cPortraitRecord(), requirements),
      new cDemonStone(6, values, cDemonStoneValues(), stats, Base("stone"), cPortraitRecord(), requirements),
      new cMerCamp(7, values, cMerCampValues(), stats, Base("camp"), cPortraitRecord(), requirements),
      new cStrategicPoint(8, values, stats, Base("point"), cPortraitRecord(), requirements),
  };
  for (int kind = 0; kind < 8; ++kind) {
    SCOPED_TRACE(testing::Message() << "kind " << kind);
    EXPECT_EQ(kinds[kind]->m_buildingKind, kind);
    EXPECT_EQ(kinds[kind]->m_activeKind, ACTIVE_KIND_BUILDING);
    EXPECT_FLOAT_EQ(kinds[kind]->m_values.factors[1], 1.0f);
  }
  // The AI ids by their fixed index; a kind made without them has none.
  for (int index = 0; index < 9; ++index) EXPECT_EQ(kinds[1]->GetAiBuildingId(index), 10 + index);
  // Indexes on either side of 0 to 8 answer -1 instead of reading past the ids.
  EXPECT_EQ(kinds[1]->GetAiBuildingId(9), -1);
  EXPECT_EQ(kinds[1]->GetAiBuildingId(-1), -1);
  // Entry 3 is the portal, built without AI ids, so its fields keep the default of -1.
  EXPECT_EQ(kinds[3]->GetAiBuildingId(0), -1);
  EXPECT_EQ(kinds[3]->m_aiIds.unnamed1, -1);
  for (cBuilding* kind : kinds) delete kind;
}

TEST_F(MapObjectTypesTest, TextsAreCutToTheirFieldsAndTheBuildingsScriptsAreCopied) {
  cBuildingValues values;
  values.SetSelectSound(std::string(60, 'q').c_str());
  values.scripts.m_slots[cBuildingEventScripts::ON_CAPTURE].SetFunction("Taken");
  cDemonStoneValues stone;
  stone.SetHuCallback(std::string(40, 'h').c_str());
  stone.SetDeSpellName(std::string(25, 'd').c_str());
  stone.SetHuSpellName("bolt");
  cDemonStone type(6, values, stone, cObjectTypeStats(), Base("stone"), cPortraitRecord(), cTypeRequirements());
  // Changes the source after the type was built. The type must still say "Taken", which holds only
  // if the constructor copied the scripts rather than keeping a reference to them.
  values.scripts.m_slots[cBuildingEventScripts::ON_CAPTURE].SetFunction("Changed");
  EXPECT_EQ(std::string(type.m_values.selectSound), std::string(49, 'q'));
  EXPECT_EQ(std::string(type.m_values.scripts.m_slots[cBuildingEventScripts::ON_CAPTURE].GetFunction().GetText()),
            "Taken");
  // The fields differ in length: 40 characters are cut to 34 here and 25 to 19 in the spell name
  // below, while the select sound above keeps 49 of 60.
  EXPECT_EQ(std::string(type.m_own.huCallback), std::string(34, 'h'));
  EXPECT_EQ(std::string(type.m_own.deSpellName), std::string(19, 'd'));
  EXPECT_EQ(std::string(type.m_own.huSpellName), "bolt");
}

// Several small fields share one 16-bit word, so each setter must clear and fill its own bits
// alone. The low field goes from 3 to 7 (0x1203 to 0x1207), the high field starts at bit 12 (1
// adds 0x1000), and bits 9 and 10 stand for 0x200 and 0x400.
TEST_F(MapObjectTypesTest, ClassWordSettersKeepTheOtherBits) {
  cObjectTypeStats stats;
  stats.m_class = 0x1203;
  stats.SetClassLow(7);
  EXPECT_EQ(stats.m_class, 0x1207);
  stats.m_class = 0x0207;
  stats.SetClassHigh(1);
  EXPECT_EQ(stats.m_class, 0x1207);
  stats.SetClassBit9(false);
  EXPECT_EQ(stats.m_class, 0x1007);
  stats.SetClassBit10(true);
  EXPECT_EQ(stats.m_class, 0x1407);
}

TEST_F(MapObjectTypesTest, AChestKeepsItsOpenEffect) {
  cChestOpenEffect effect;
  effect.effect = "sparkle";
  effect.particle = 4;
  cChest chest(2090, cObjectTypeStats(), Base("chest"), cPortraitRecord(), cTypeRequirements(), effect);
  EXPECT_EQ(chest.m_activeKind, ACTIVE_KIND_CHEST);
  EXPECT_EQ(std::string(chest.m_openEffect.effect.GetText()), "sparkle");
  EXPECT_EQ(chest.m_openEffect.particle, 4);
}

}  // namespace QM_FILE_LOCAL
