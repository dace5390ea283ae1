// Lists of active objects and their script-ordered sort, on a flat map.
#include <algorithm>
#include <string>
#include <vector>

#include "HostAPIFixture.h"

namespace QM_FILE_LOCAL {

using HostListsTest = HostAPIFixture;

TEST_F(HostListsTest, PositionsAreCheckedWithTheirWarnings) {
  Army(5, 0, 10, 10);
  Army(6, 0, 11, 10);
  // The list holds two armies, so positions 0 and 1 can be read or removed. Inserting also allows
  // position 2, the size itself, which is why 3 is used to go out of range.
  ASSERT_TRUE(
      Run("l = HOST_GET_ACTIVE_ARMY_FOR_SIDE(0)\n"
          "a = HOST_GET_ACTIVE_OBJECT_FROM_LIST(l, -1)\n"
          "b = HOST_GET_ACTIVE_OBJECT_FROM_LIST(l, 2)\n"
          "c = HOST_GET_ACTIVE_OBJECT_FROM_LIST(l, '1')\n"
          "d = HOST_GET_ACTIVE_OBJECT_FROM_LIST(l)\n"
          "HOST_INSERT_ACTIVE_OBJECT_INTO_LIST(l, 3, 7)\n"
          "HOST_REMOVE_ACTIVE_OBJECT_FROM_LIST(l, 2)\n"
          "HOST_REMOVE_ACTIVE_OBJECT_FROM_LIST(l, -1)\n"));
  EXPECT_EQ(Tag("a"), LUA_TNIL);
  EXPECT_EQ(Tag("b"), LUA_TNIL);
  EXPECT_EQ(Tag("c"), LUA_TNUMBER) << "a numeric string reads as a number in a position";
  EXPECT_EQ(Tag("d"), LUA_TNIL);
  EXPECT_EQ(Ids("l").size(), 2u) << "nothing inserted or removed out of range";
  const std::string log = LogText();
  // A number out of range, -1 or 2, is logged as an index error, while a missing position is
  // logged as invalid parameters. Each warning names the function that was called.
  EXPECT_EQ(Count(log, "WARNING: index to big in ScriptingEngine::HostAPI::HOST_GET_ACTIVE_OBJECT_FROM_LIST\n"), 2u);
  EXPECT_EQ(Count(log, "WARNING: invalid parameters to ScriptingEngine::HostAPI::HOST_GET_ACTIVE_OBJECT_FROM_LIST\n"),
            1u);
  EXPECT_EQ(Count(log, "WARNING: index to big in ScriptingEngine::HostAPI::HOST_INSERT_ACTIVE_OBJECT_INTO_LIST\n"), 1u);
  EXPECT_EQ(Count(log, "WARNING: index to big in ScriptingEngine::HostAPI::HOST_REMOVE_ACTIVE_OBJECT_FROM_LIST\n"), 2u);
}

TEST_F(HostListsTest, InsertRemoveAndFiltersEditInPlace) {
  // No army exists, so the call for side 0 is just a way to get an empty list. The ids inserted
  // need not belong to any object. The list grows as 2, then 1 2, then 1 2 3, then 1 2 3 4.
  ASSERT_TRUE(
      Run("l = HOST_GET_ACTIVE_ARMY_FOR_SIDE(0)\n"
          "HOST_INSERT_ACTIVE_OBJECT_INTO_LIST(l, 0, 2)\n"
          "HOST_INSERT_ACTIVE_OBJECT_INTO_LIST(l, 0, 1)\n"
          "HOST_INSERT_ACTIVE_OBJECT_INTO_LIST(l, 2, 3)\n"
          "HOST_INSERT_ACTIVE_OBJECT_INTO_LIST(l, 3, 4)\n"));
  EXPECT_EQ(Ids("l"), (std::vector<int32_t>{1, 2, 3, 4})) << "at 0 first, at the size last";
  // Two neighbours selected: both go.
  ASSERT_TRUE(
      Run("HOST_REMOVE_ACTIVE_OBJECTS_FROM_LIST_IF(l, function(id) if id == 2 or id == 3 then return 1 end end)"));
  EXPECT_EQ(Ids("l"), (std::vector<int32_t>{1, 4}));
  ASSERT_TRUE(Run("HOST_REMOVE_ACTIVE_OBJECT_FROM_LIST(l, 0)"));
  EXPECT_EQ(Ids("l"), (std::vector<int32_t>{4}));
}

TEST_F(HostListsTest, AFilterSelectsAboveTheThreshold) {
  Army(5, 0, 10, 10);
  Army(6, 1, 11, 10);
  Building(Table()->CreateBlankLair(7), 2, 14, 10);
  cChestInstance* chest = Table()->CreateBlankChest(8);
  chest->AttachActors();
  // An answer has to exceed a small threshold to select: 0.00001 is too little and 0.0001 is
  // enough. The last function fails on army 6, so only 5 and 7 are selected. A number in place of
  // the function gives nil, not an empty list.
  ASSERT_TRUE(
      Run("low = HOST_GET_ACTIVE_OBJECTS_IF(function(id) return 0.00001 end)\n"
          "high = HOST_GET_ACTIVE_OBJECTS_IF(function(id) return 0.0001 end)\n"
          "none = HOST_GET_ACTIVE_OBJECTS_IF(5)\n"
          "odd = HOST_GET_ACTIVE_OBJECTS_IF(function(id) if id == 6 then error('no') end return 1 end)"));
  EXPECT_TRUE(Ids("low").empty());
  std::vector<int32_t> high = Ids("high");
  std::sort(high.begin(), high.end());
  EXPECT_EQ(high, (std::vector<int32_t>{5, 6, 7})) << "armies and buildings, never chests";
  EXPECT_EQ(Tag("none"), LUA_TNIL);
  EXPECT_EQ(Ids("odd").size(), 2u) << "a failing call selects nothing and the walk goes on";
}

TEST_F(HostListsTest, CallbacksThatDeleteOrGrowTheirListEndCleanly) {
  // Each callback changes the very list being walked: one deletes it midway, one removes the front
  // entry while also asking for the current one to go, and one deletes a list at its only entry.
  // The walks must notice this and not go on with old positions or a deleted list.
  ASSERT_TRUE(
      Run("l = HOST_GET_ACTIVE_ARMY_FOR_SIDE(0)\n"
          "for i = 0, 9 do HOST_INSERT_ACTIVE_OBJECT_INTO_LIST(l, i, i) end\n"
          "seen = 0\n"
          "HOST_FOR_EACH_ACTIVE_OBJECT(l, function(id) seen = seen + 1 if id == 3 then "
          "HOST_DELETE_ACTIVE_OBJECT_LIST(l) end end)\n"
          "m = HOST_GET_ACTIVE_ARMY_FOR_SIDE(0)\n"
          "for i = 0, 9 do HOST_INSERT_ACTIVE_OBJECT_INTO_LIST(m, i, i) end\n"
          "HOST_REMOVE_ACTIVE_OBJECTS_FROM_LIST_IF(m, function(id) HOST_REMOVE_ACTIVE_OBJECT_FROM_LIST(m, 0) return 1 "
          "end)\n"
          "n = HOST_GET_ACTIVE_ARMY_FOR_SIDE(0)\n"
          "HOST_INSERT_ACTIVE_OBJECT_INTO_LIST(n, 0, 1)\n"
          "HOST_FOR_EACH_ACTIVE_OBJECT(n, function(id) HOST_DELETE_ACTIVE_OBJECT_LIST(n) end)\n"
          "HOST_SORT_ACTIVE_OBJECT_LIST(m, function(a, b) return a - b end)\n"
          "after = HOST_GET_ACTIVE_OBJECT_LIST_SIZE(l)"));
  // The ids 0, 1, 2 and 3 are visited. The fourth call deletes the list, so the remaining six are
  // not.
  EXPECT_EQ(Number("seen"), 4.0);
  EXPECT_EQ(Tag("after"), LUA_TNIL) << "a deleted list designates nothing";
  EXPECT_TRUE(Ids("m").empty());
  EXPECT_NE(LogText().find("WARNING: invalid parameters to ScriptingEngine::HostAPI::HOST_GET_ACTIVE_OBJECT_LIST_SIZE"),
            std::string::npos);
}

TEST_F(HostListsTest, AVisitorThatNeverEndsIsStoppedByTheBudget) {
  ASSERT_TRUE(
      Run("l = HOST_GET_ACTIVE_ARMY_FOR_SIDE(0)\n"
          "for i = 0, 999 do HOST_INSERT_ACTIVE_OBJECT_INTO_LIST(l, i, i) end\n"
          "calls = 0"));
  // The callback never returns by itself. Running out of budget fails the whole chunk and is not
  // treated like a failing filter call, after which the walk would go on to the other 999 entries.
  EXPECT_FALSE(Run("HOST_FOR_EACH_ACTIVE_OBJECT(l, function(id) calls = calls + 1 while true do end end)"));
  EXPECT_EQ(Number("calls"), 1.0) << "the loop stopped once the budget was spent";
  EXPECT_EQ(Ids("l").size(), 1000u);
}

TEST_F(HostListsTest, ClosestKeepsTheEarlierOfEqualDistances) {
  // From (12, 10) armies 5 and 6 are both 2 cells away and army 7 is 3 away. From (12, 12) army 7
  // is nearest, at 1.
  Army(5, 0, 10, 10);
  Army(6, 0, 14, 10);
  Army(7, 0, 12, 13);
  // Sorting by b - a puts lower ids first, so 5 comes before 6 and wins the tie. The area around
  // (50, 50) holds nothing, and an empty list has no closest object, hence nil.
  ASSERT_TRUE(
      Run("l = HOST_GET_ACTIVE_ARMY_FOR_SIDE(0)\n"
          "HOST_SORT_ACTIVE_OBJECT_LIST(l, function(a, b) return b - a end)\n"
          "HOST_INSERT_ACTIVE_OBJECT_INTO_LIST(l, 0, 99)\n"  // no object: passed over
          "tie = HOST_GET_ACTIVE_OBJECT_ID_FROM_LIST_CLOSEST_TO_POINT(l, 12, 10)\n"
          "near = HOST_GET_ACTIVE_OBJECT_ID_FROM_LIST_CLOSEST_TO_POINT(l, 12, 12)\n"
          "e = HOST_GET_ACTIVE_OBJECTS_WITHIN_RANGE(50, 50, 1)\n"
          "empty = HOST_GET_ACTIVE_OBJECT_ID_FROM_LIST_CLOSEST_TO_POINT(e, 1, 1)"));
  EXPECT_EQ(Number("tie"), 5.0);
  EXPECT_EQ(Number("near"), 7.0);
  EXPECT_EQ(Tag("empty"), LUA_TNIL);
}

TEST_F(HostListsTest, AreaListsAndArmyCounts) {
  Army(5, 0, 10, 10);
  ASSERT_TRUE(
      Run("enemies = HOST_COUNT_ENEMY_ARMIES_WITHIN_RANGE(5, 10)\n"
          "allies = HOST_COUNT_ALLY_ARMIES_WITHIN_RANGE(5, 10)"));
  EXPECT_EQ(Number("enemies"), 0.0);
  EXPECT_EQ(Number("allies"), 1.0) << "a lone army counts itself";
  Army(6, 1, 12, 10);
  Army(7, 0, 30, 30);
  // Army 8 is dead but close. It is left out of the enemy count, yet the area list still includes
  // it, so a script using that list has to check for the living itself.
  cMapObjectActiveInstance* dead = Army(8, 2, 11, 11);
  dead->m_alive = 0;
  // Around army 5, within 3 cells, army 6 is the one living enemy. Army 7 is an ally but too far
  // off, so army 5 counts only itself. A centre off the map gives an empty list even with a radius
  // of 100 that reaches onto it.
  ASSERT_TRUE(
      Run("enemies = HOST_COUNT_ENEMY_ARMIES_WITHIN_RANGE(5, 3)\n"
          "allies = HOST_COUNT_ALLY_ARMIES_WITHIN_RANGE(5, 3)\n"
          "around = HOST_GET_ACTIVE_OBJECTS_WITHIN_RANGE(10, 10, 2)\n"
          "off = HOST_GET_ACTIVE_OBJECTS_WITHIN_RANGE(-5, 10, 100)\n"
          "negative = HOST_GET_ACTIVE_OBJECTS_WITHIN_RANGE(10, 10, -1)\n"
          "bad = HOST_COUNT_ENEMY_ARMIES_WITHIN_RANGE(5, 'x')"));
  EXPECT_EQ(Number("enemies"), 1.0);
  EXPECT_EQ(Number("allies"), 1.0);
  std::vector<int32_t> around = Ids("around");
  std::sort(around.begin(), around.end());
  // Army 6 is exactly 2 cells from (10, 10), so the edge of the radius is included.
  EXPECT_EQ(around, (std::vector<int32_t>{5, 6, 8}));
  EXPECT_TRUE(Ids("off").empty());
  EXPECT_TRUE(Ids("negative").empty());
  EXPECT_EQ(Tag("bad"), LUA_TNIL);
}

// --- The script-ordered sort -------------------------------------------------------------------

class HostSortTest : public HostAPIFixture {
protected:
  // A list of the ids, built through the host functions.
  void Make(const std::vector<int32_t>& ids) {
    // Side 7 has no armies in these tests, so the list starts empty. Every call puts a new list in
    // s, so no case sees the order left by the one before.
    ASSERT_TRUE(Run("s = HOST_GET_ACTIVE_ARMY_FOR_SIDE(7)"));
    std::string chunk;
    // Each id goes in at the current size, that is at the end, so the list has the same order as
    // the vector.
    for (size_t i = 0; i < ids.size(); ++i)
      chunk += "HOST_INSERT_ACTIVE_OBJECT_INTO_LIST(s, " + std::to_string(i) + ", " + std::to_string(ids[i]) + ")\n";
    ASSERT_TRUE(Run(chunk));
  }
};

TEST_F(HostSortTest, TheOrderFunctionDecides) {
  // A positive answer puts a before b: with a - b, 9 comes before 7, and the result runs
  // downwards. Zero, a tiny number, a string and a failing call all count as equal, and equal ids
  // keep their order, so the list stays 5 1 9 3 7.
  struct Case {
    const char* order;
    std::vector<int32_t> expected;
  } cases[] = {
      {"return a - b", {9, 7, 5, 3, 1}},    {"return b - a", {1, 3, 5, 7, 9}}, {"return 0", {5, 1, 9, 3, 7}},
      {"return 0.000001", {5, 1, 9, 3, 7}}, {"return 'x'", {5, 1, 9, 3, 7}},   {"error('no')", {5, 1, 9, 3, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    Make({5, 1, 9, 3, 7});
    ASSERT_TRUE(Run(std::string("HOST_SORT_ACTIVE_OBJECT_LIST(s, function(a, b) ") + c.order + " end)"));
    EXPECT_EQ(Ids("s"), c.expected);
  }
}

TEST_F(HostSortTest, NoCallForFewerThanTwo) {
  // The sizes tried are 0 and 1, where there is nothing to compare. The order function answers 1
  // and counts its calls, so even one needless call would show.
  for (int n = 0; n < 2; ++n) {
    Make(std::vector<int32_t>(n, 4));
    ASSERT_TRUE(Run("calls = 0 HOST_SORT_ACTIVE_OBJECT_LIST(s, function(a, b) calls = calls + 1 return 1 end)"));
    EXPECT_EQ(Number("calls"), 0.0) << n;
  }
}

TEST_F(HostSortTest, AnyAnswerKeepsTheSetAndTheBounds) {
  std::vector<int32_t> ids(10000);
  // The ids are all different, because 10007 is prime and larger than the number of ids. A lost or
  // doubled id would therefore show when the sorted sets are compared.
  for (int i = 0; i < 10000; ++i) ids[i] = (i * 7919) % 10007;
  std::vector<int32_t> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  ASSERT_TRUE(Run("s = HOST_GET_ACTIVE_ARMY_FOR_SIDE(7)"));
  ActiveObjectList* list = nullptr;
  lua_getglobal(L(), "s");
  // The list is looked up once through its handle and then filled directly, which avoids 10000
  // insertions by script for every order function.
  list = Engine()->GetHostObjects()->FindList(lua_getpointer(L(), -1));
  lua_settop(L(), -2);
  ASSERT_NE(list, nullptr);
  // The first two functions contradict themselves from call to call, and the second also fails at
  // times, so no consistent order exists. The third inserts an id into the list during its first
  // comparison, while the sort is running.
  for (const char* order :
       {"return random(-1, 1)", "if random(3) == 1 then error('x') end return random(2) - 1",
        "if not grown then grown = 1 HOST_INSERT_ACTIVE_OBJECT_INTO_LIST(s, 0, 1) end return a - b"}) {
    SCOPED_TRACE(order);
    // The same list is emptied and refilled, so the pointer and the script's s go on naming one
    // list.
    list->resize(0);
    for (int32_t id : ids) list->push_back(id);
    ASSERT_TRUE(Run(std::string("HOST_SORT_ACTIVE_OBJECT_LIST(s, function(a, b) ") + order + " end)"));
    std::vector<int32_t> after(list->size());
    for (int i = 0; i < list->size(); ++i) after[i] = (*list)[i];
    // With the size unchanged, only the set of ids is checked, since random answers promise no
    // order.
    if (after.size() == ids.size()) {
      std::sort(after.begin(), after.end());
      EXPECT_EQ(after, sorted);
    } else {
      // The order function grew the list: the sort's answer is not written over it.
      EXPECT_EQ(std::vector<int32_t>(after.begin() + static_cast<long>(after.size() - ids.size()), after.end()), ids);
    }
  }
}

}  // namespace QM_FILE_LOCAL
