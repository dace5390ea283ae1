// One row of the map selection's list and the list's ordering.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Base/cString.h"

struct MapListEntry {
  enum { kNotRead = 0, kRead = 1, kUnreadable = -1 };
  cString folder;
  cString name;  // the display name, the list line's text
  int32_t info = kNotRead;
  int32_t width = 0;
  int32_t height = 0;
  int32_t sizeClass = 0;  // 0..4: the number of size icons less one
  int32_t players = 0;
  // A map saved before it had two sides with a start is listed, saying so, but cannot be chosen.
  bool playable = false;
};

// 0 up to 150 x 150 cells of area, 1 up to 250 x 250, 2 up to 340 x 340, 3 up to 420 x 420,
// else 4.
int32_t MapSizeClass(int32_t width, int32_t height);

// Sort keys of the list.
enum { kSortByName = 0, kSortBySize = 1, kSortByPlayers = 2 };
// A stable ascending order: by name, size, players (key 0); size, name, players (key 1);
// players, name, size (key 2). Names compare without regard to case.
void SortMapList(std::vector<MapListEntry>* entries, int key);
