/*
 * Checks how maps are put into size classes and how the map list is sorted, on entries made by
 * hand with no screen or scenario file. The names of a sorted list are joined into one string, so
 * a single comparison covers the whole order.
 */
#include "Game/FrontEnd/MapListEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

MapListEntry Entry(const char* name, int w, int h, int players) {
  MapListEntry e;
  e.name.Assign(name);
  e.width = w;
  e.height = h;
  e.players = players;
  return e;
}

std::string Names(const std::vector<MapListEntry>& list) {
  std::string out;
  for (const MapListEntry& e : list) out += std::string(e.name.GetText()) + ",";
  return out;
}

// Limits are tried from both sides: 150 x 150, an area of 22500, is still class 0, and 151 x 150,
// 22650, is class 1.
TEST(MapListEntryTest, SizeClassesFollowTheArea) {
  const struct {
    int w, h, size;
  } cases[] = {{0, 0, 0},     {150, 150, 0}, {151, 150, 1}, {250, 250, 1}, {251, 250, 2},
               {340, 340, 2}, {341, 340, 3}, {420, 420, 3}, {421, 420, 4}, {2000, 2000, 4}};
  for (const auto& c : cases) EXPECT_EQ(MapSizeClass(c.w, c.h), c.size) << c.w << " x " << c.h;
}

TEST(MapListEntryTest, EachKeyBreaksTiesWithTheOthersAndKeepsEqualEntriesInPlace) {
  const std::vector<MapListEntry> base = {Entry("delta", 200, 200, 4),   Entry("Alpha", 300, 300, 2),
                                          Entry("charlie", 200, 200, 2), Entry("bravo", 100, 100, 4),
                                          Entry("unread", 0, 0, 0),      Entry("alpha", 100, 100, 2)};
  const struct {
    int key;
    const char* order;
  } cases[] = {
      // Names ignore case: "Alpha" and "alpha" tie, and the smaller comes first.
      {kSortByName, "alpha,Alpha,bravo,charlie,delta,unread,"},
      {kSortBySize, "unread,alpha,bravo,charlie,delta,Alpha,"},
      // Entries not read yet (0 players) come first; equal players by name, then size.
      {kSortByPlayers, "unread,alpha,Alpha,charlie,bravo,delta,"},
  };
  for (const auto& c : cases) {
    // Every key sorts a fresh copy, so that no order left by the key before can settle a tie.
    std::vector<MapListEntry> list = base;
    SortMapList(&list, c.key);
    EXPECT_EQ(Names(list), c.order) << c.key;
  }
  // Entries equal on every comparison keep their order.
  std::vector<MapListEntry> twins = {Entry("same", 1, 1, 1), Entry("SAME", 1, 1, 1)};
  // The names differ only in case, so nothing but their first order can tell them apart.
  SortMapList(&twins, kSortByName);
  EXPECT_EQ(Names(twins), "same,SAME,");
}

}  // namespace QM_FILE_LOCAL
