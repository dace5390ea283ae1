// Lists of buildings and armies by kind, class and unit flag, walked from the game's object lists.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Game/GameData/cObjectTypeStats.h"
#include "Game/GameData/cVillage.h"
#include "HostAPIFixture.h"

namespace QM_FILE_LOCAL {

// Puts one small map of buildings and armies behind the script host and checks which ids each list
// call returns. SetUp places the objects under fixed ids, so the expected lists further down
// depend on its sides, positions, class words and flags. Calls are run as script text that stores
// its result in a global, which the tests then read back by name. The later tests change the same
// map before calling, by deleting an object or attaching buildings to a city.
class HostBuildingListsTest : public HostAPIFixture {
protected:
  void SetUp() override {
    HostAPIFixture::SetUp();
    cVillageValues camp;
    camp.isCamp = 1;
    m_campType.reset(new cVillage(2035, cBuildingValues(), camp, cObjectTypeStats(), cMapObjectBase(),
                                  cPortraitRecord(), cTypeRequirements(), cBuildingAiIds()));
    Building(Table()->CreateBlankCity(20), 0, 10, 10);
    Building(Table()->CreateBlankLair(21), 1, 12, 10);
    Building(Table()->CreateBlankVillage(22), 8, 30, 30);
    // Still expected in the village lists; the isCamp value of the swapped type is what moves it
    // from the not-camp list to the camp list.
    Building(Table()->CreateBlankVillage(23), 8, 32, 30)->m_type = m_campType.get();
    Building(Table()->CreateBlankDemonStone(24), 8, 40, 40);
    // A stone with m_alive at 0 leaves the demonstone list but stays in the list of side 8.
    Building(Table()->CreateBlankDemonStone(25), 8, 43, 44)->m_alive = 0;
    Building(Table()->CreateBlankPortal(26), 1, 14, 10);
    Building(Table()->CreateBlankSite(27), 0, 16, 10);
    Building(Table()->CreateBlankCity(28), 1, 18, 10);
    // Class and flags are set apart so that the two kinds of list can disagree: 34 has class 0 yet
    // belongs to both the human and the demon list, while 30 has a class but no flag and is in
    // neither.
    const struct {
      InstanceId id;
      uint16_t classWord;
      uint32_t flags;
    } armies[] = {{30, 0x101, 0},
                  {31, CLASS_LORD, UF_MORTAL},
                  {32, CLASS_DEMONHUNTER, UF_MORTAL},
                  {33, CLASS_TENEBRAE, UF_DEMON},
                  {34, 0, UF_DEMON | UF_MORTAL}};
    for (const auto& a : armies) {
      cMapObjectActiveInstance* army = Army(a.id, 2, 50, 50);
      army->m_stats.m_class = a.classWord;
      army->m_stats.m_flags = a.flags;
    }
  }
  // Sorting makes the comparison independent of list order but keeps duplicates, so an id listed
  // twice still fails.
  static std::vector<int32_t> Sorted(const std::string& call) {
    EXPECT_TRUE(Run("l = " + call));
    std::vector<int32_t> ids = Ids("l");
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // SetUp hands building 23 the raw pointer, so this object must outlive that building's use of
  // it.
  std::unique_ptr<cVillage> m_campType;
};

TEST_F(HostBuildingListsTest, EachListKeepsItsKind) {
  // Side 65544 is 65536 + 8 and would match side 8 if cut to 16 bits. Stones 24 and 25 lie 3 and 4
  // apart on the axes, a distance of 5, so range 5 finds both and range 4 only the first. The huge
  // range would overflow a 32-bit square, and -1 squared would wrongly admit the stone at distance
  // 0.
  const struct {
    const char* call;
    std::vector<int32_t> ids;
  } cases[] = {
      {"HOST_GET_BUILDINGS_OF_SIDE(-1)", {20, 21, 22, 23, 24, 25, 26, 27, 28}},
      {"HOST_GET_BUILDINGS_OF_SIDE(8)", {22, 23, 24, 25}},
      {"HOST_GET_BUILDINGS_OF_SIDE(1)", {21, 26, 28}},
      {"HOST_GET_BUILDINGS_OF_SIDE(65544)", {}},
      {"HOST_GET_BUILDINGS_OF_SIDE(9)", {}},
      {"HOST_GET_BUILDINGS_OF_SIDE_IF_CITY_OR_LAIR(1)", {21, 28}},
      {"HOST_GET_BUILDINGS_OF_SIDE_IF_CITY_OR_LAIR(-1)", {20, 21, 28}},
      {"HOST_GET_BUILDINGS_OF_SIDE_IF_CITY_OR_VILLAGE_OR_LAIR(8)", {22, 23}},
      {"HOST_GET_ACTIVE_OBJECTS_OF_MY_DEMONIZED_CITIES(1)", {28}},
      {"HOST_GET_ACTIVE_OBJECTS_OF_MY_DEMONIZED_CITIES(-1)", {}},
      {"HOST_GET_ACTIVE_OBJECTS_IF_CITY_OR_VILLAGE()", {20, 22, 23, 28}},
      {"HOST_GET_ACTIVE_OBJECTS_IF_CITY_OR_VILLAGE_OR_LAIR()", {20, 21, 22, 23, 28}},
      {"HOST_GET_ACTIVE_OBJECTS_IF_CITY()", {20, 28}},
      {"HOST_GET_ACTIVE_OBJECTS_IF_LAIR()", {21}},
      {"HOST_GET_ACTIVE_OBJECTS_IF_VILLAGE()", {22, 23}},
      {"HOST_GET_ACTIVE_OBJECTS_IF_VILLAGE_NOT_CAMP()", {22}},
      {"HOST_GET_ACTIVE_OBJECTS_IF_CAMP()", {23}},
      {"HOST_GET_ACTIVE_OBJECTS_IF_DEMON_ATTACHMENT()", {26}},
      {"HOST_GET_ACTIVE_OBJECTS_IF_SITE()", {27}},
      {"HOST_GET_ACTIVE_OBJECTS_IF_DEMONSTONE()", {24}},
      // Only the class byte counts: 0x101 is a god.
      {"HOST_GET_ACTIVE_OBJECTS_IF_GOD()", {30}},
      {"HOST_GET_ACTIVE_OBJECTS_IF_LORD()", {31}},
      {"HOST_GET_ACTIVE_OBJECTS_IF_DEMON_HUNTER()", {32}},
      {"HOST_GET_ACTIVE_OBJECTS_IF_TANEBRAE()", {33}},
      {"HOST_GET_ACTIVE_OBJECTS_IF_HUMAN()", {31, 32, 34}},
      {"HOST_GET_ACTIVE_OBJECTS_IF_DEMON()", {33, 34}},
      // The drained stone is still found by place; the border is inside.
      {"HOST_GET_DEMONSTONE_WITHIN_RANGE(40, 40, 5)", {24, 25}},
      {"HOST_GET_DEMONSTONE_WITHIN_RANGE(40, 40, 4)", {24}},
      {"HOST_GET_DEMONSTONE_WITHIN_RANGE(40, 40, 1000000000)", {24, 25}},
      {"HOST_GET_DEMONSTONE_WITHIN_RANGE(40, 40, -1)", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Sorted(c.call), c.ids) << c.call;
  // A side that is not a number yields nil, unlike an unused side such as 9, which yields an empty
  // list.
  ASSERT_TRUE(Run("n = HOST_GET_MAX_PLAYABLE_SIDES() bad = HOST_GET_BUILDINGS_OF_SIDE('x')"));
  EXPECT_EQ(Number("n"), 8.0);
  EXPECT_EQ(Tag("bad"), LUA_TNIL);
}

TEST_F(HostBuildingListsTest, AMapWithoutTheKindGivesAnEmptyList) {
  // 26 is the only portal on the map.
  Table()->DeleteObject(26);
  ASSERT_TRUE(Run("l = HOST_GET_ACTIVE_OBJECTS_IF_DEMON_ATTACHMENT()"));
  EXPECT_EQ(Tag("l"), LUA_TPOINTER);
  EXPECT_TRUE(Ids("l").empty());
}

TEST_F(HostBuildingListsTest, AttachedBuildingsOfOneTypeInAttachmentOrder) {
  cBuildingInstance* city = static_cast<cBuildingInstance*>(Table()->GetObject(20));
  Table()->GetObject(21)->m_typeId = 7;
  Table()->GetObject(26)->m_typeId = 7;
  Table()->GetObject(27)->m_typeId = 9;
  // An id that names nothing is passed over.
  city->m_attached = {26, 999, 27, 21};
  // The count covers the unknown id 999 too, so 21 in the last slot is still reached.
  city->m_attachedCount = 4;
  ASSERT_TRUE(
      Run("l = HOST_GET_ATTACHED_BUILDING_OF_TYPE(20, 7)\n"
          "wide = HOST_GET_ATTACHED_BUILDING_OF_TYPE(20, 65543)\n"
          "army = HOST_GET_ATTACHED_BUILDING_OF_TYPE(30, 7)"));
  // Compared unsorted on purpose: 26 comes before 21 as attached, and 27 drops out because its
  // type is 9.
  EXPECT_EQ(Ids("l"), (std::vector<int32_t>{26, 21}));
  EXPECT_TRUE(Ids("wide").empty()) << "a type id outside 16 bits names no type";
  // 30 is an army, so the result is nil and not an empty list.
  EXPECT_EQ(Tag("army"), LUA_TNIL);
}

}  // namespace QM_FILE_LOCAL
