/*
 * Classes maps by area and sorts the map list by name, size or player count. Each comparer returns
 * -1, 0 or 1, and SortMapList tries all three in an order chosen by the key, so a tie on one is
 * settled by the next.
 */
#include "Game/FrontEnd/MapListEntry.h"

#include <strings.h>

namespace {

int Sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int CompareName(const MapListEntry& a, const MapListEntry& b) {
  const char* x = a.name.GetText() ? a.name.GetText() : "";
  const char* y = b.name.GetText() ? b.name.GetText() : "";
  return Sign(strcasecmp(x, y));
}
int CompareSize(const MapListEntry& a, const MapListEntry& b) {
  // Widened to 64 bits before multiplying, so large sides cannot overflow the area.
  return Sign(int64_t(a.width) * a.height - int64_t(b.width) * b.height);
}
int ComparePlayers(const MapListEntry& a, const MapListEntry& b) { return Sign(int64_t(a.players) - b.players); }

typedef int (*Compare)(const MapListEntry&, const MapListEntry&);

}  // namespace

int32_t MapSizeClass(int32_t width, int32_t height) {
  // Limits are inclusive: 150 x 150 = 22500 is class 0, while 151 x 150 = 22650 is class 1.
  const int64_t area = int64_t(width) * height;
  if (area <= 22500) return 0;
  if (area <= 62500) return 1;
  if (area <= 115600) return 2;
  if (area <= 176400) return 3;
  return 4;
}

void SortMapList(std::vector<MapListEntry>* entries, int key) {
  const Compare orders[3][3] = {{CompareName, CompareSize, ComparePlayers},
                                {CompareSize, CompareName, ComparePlayers},
                                {ComparePlayers, CompareName, CompareSize}};
  // A key outside 0 to 2 sorts by name.
  const Compare* order = orders[key >= 0 && key <= 2 ? key : 0];
  auto lower = [order](const MapListEntry& a, const MapListEntry& b) {
    for (int i = 0; i < 3; ++i) {
      const int c = order[i](a, b);
      if (c != 0) return c < 0;
    }
    return false;
  };
  // Insertion sort: an entry moves forward only past entries it is strictly lower than.
  std::vector<MapListEntry>& list = *entries;
  // Entries equal in all three respects keep their order, since only a strictly lower one moves.
  for (size_t i = 1; i < list.size(); ++i)
    for (size_t j = i; j > 0 && lower(list[j], list[j - 1]); --j) std::swap(list[j], list[j - 1]);
}
