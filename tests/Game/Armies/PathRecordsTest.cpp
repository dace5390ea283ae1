// Paths as the army walks them and as the path message carries them: taking waypoints, the
// recalc flags, copies, the runs of the compact form both ways, and compact paths that are
// refused whole; joining two paths.
#include <gtest/gtest.h>

#include <vector>

#include "Game/Armies/CompactPath.h"
#include "Game/Armies/GridPath.h"
#include "tests/Game/Armies/PathFixture.h"

namespace QM_FILE_LOCAL {

GridPath Walk(GridPos from, int dx, int dy, int steps) {
  GridPath path;
  path.request.src = from;
  std::vector<GridPos> cells;
  for (int i = 0; i < steps; ++i)
    cells.emplace_back(static_cast<int16_t>(from.x + dx * (i + 1)), static_cast<int16_t>(from.y + dy * (i + 1)));
  for (auto it = cells.rbegin(); it != cells.rend(); ++it) path.Append(*it, 0);
  path.request.dst = cells.empty() ? from : cells.back();
  return path;
}

TEST(GridPathTest, WaypointsAreTakenInWalkingOrderAndKeepTheirRecalcFlag) {
  GridPath path;
  EXPECT_FALSE(path.IsValid());
  EXPECT_EQ(path.PeekNext(), GridPos());
  path.request.src = GridPos(0, 0);
  path.request.dst = GridPos(3, 0);
  // Searches append from the goal back: the last appended is the next to step to.
  path.Append(GridPos(3, 0), 1);
  path.Append(GridPos(2, 0), 0);
  path.Append(GridPos(1, 0), 0);
  EXPECT_TRUE(path.IsValid());
  EXPECT_TRUE(path.EndsAtGoal());
  EXPECT_EQ(path.At(0).cell, GridPos(1, 0));
  EXPECT_EQ(path.PeekNext(), GridPos(1, 0));
  path.PopNext();
  path.PopNext();
  EXPECT_FALSE(path.NeedsRecalc());
  path.PopNext();
  EXPECT_TRUE(path.NeedsRecalc());
  // An empty path keeps the flag of its last waypoint; clearing drops it.
  path.PopNext();
  EXPECT_EQ(path.currentRecalc, 1);
  path.request.dst = GridPos();
  EXPECT_FALSE(path.NeedsRecalc()) << "no goal, nothing to ask for";
  path.Clear();
  EXPECT_EQ(path.currentRecalc, 0);

  // A copy carries the waypoints and the request, not the walker's flag.
  GridPath copy;
  copy.currentRecalc = 1;
  copy = Walk(GridPos(0, 0), 1, 0, 4);
  EXPECT_EQ(copy.currentRecalc, 1);
  EXPECT_EQ(copy.GetCount(), 4);
  EXPECT_EQ(copy.At(3).cell, GridPos(4, 0));
  // A width of 0 says no path, whatever the waypoints.
  copy.request.width = 0;
  EXPECT_FALSE(copy.IsValid());

  // The store holds 500 and refuses more.
  GridPath full;
  for (int i = 0; i < GridPath::kMaxWaypoints; ++i) ASSERT_TRUE(full.Append(GridPos(static_cast<int16_t>(i), 0), 0));
  EXPECT_FALSE(full.Append(GridPos(1, 1), 0));
  EXPECT_EQ(full.GetCount(), GridPath::kMaxWaypoints);
}

TEST(GridPathTest, TextFormListsTheRequestAndEveryWaypoint) {
  GridPath path = Walk(GridPos(1, 2), 1, 0, 2);
  path.At(1).recalc = 1;
  EXPECT_EQ(path.ToText(),
            "src:\t(1,2)\tdst:\t(3,2)\twidth:\t1\nx:\t2\ty:\t2\trecalc:\t0\nx:\t3\ty:\t2\trecalc:\t1\n\n");
}

TEST(CompactPathTest, RunsEncodeAndDecodeTheSameCells) {
  const struct {
    const char* what;
    GridPath path;
    std::vector<uint16_t> entries;
  } cases[] = {
      // 300 waypoints, 299 steps east: runs stop at 126.
      {"straight", Walk(GridPos(10, 5), 1, 0, 300), {0 | 126 << 8, 0 | 126 << 8, 0 | 47 << 8}},
      {"one waypoint", Walk(GridPos(4, 4), 1, 1, 1), {}},
      {"three steps south of (10, 10)", Walk(GridPos(10, 9), 0, 1, 4), {0x0302}},
      {"turns",
       [] {
         GridPath p;
         for (GridPos c : {GridPos(3, 3), GridPos(2, 2), GridPos(1, 1), GridPos(1, 0), GridPos(0, 0)}) p.Append(c, 0);
         return p;
       }(),
       {0 | 1 << 8, 2 | 1 << 8, 1 | 2 << 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CompactPath message;
    c.path.Encode(message);
    EXPECT_EQ(GridPos(message.first.x, message.first.y), c.path.At(0).cell);
    ASSERT_EQ(message.count, static_cast<int16_t>(c.entries.size()));
    for (size_t i = 0; i < c.entries.size(); ++i) EXPECT_EQ(message.entries[i], c.entries[i]) << i;

    GridPath back;
    ASSERT_TRUE(message.Decode(back, 500, 500));
    EXPECT_EQ(PathCells(back), PathCells(c.path));
    EXPECT_EQ(back.request.src, c.path.At(0).cell);
    EXPECT_EQ(back.request.dst, c.path.At(c.path.GetCount() - 1).cell);
  }

  // A repeated cell is a step of direction 6; an empty path leaves the message as it was.
  GridPath still;
  still.Append(GridPos(2, 2), 0);
  still.Append(GridPos(2, 2), 0);
  CompactPath message;
  still.Encode(message);
  ASSERT_EQ(message.count, 1);
  EXPECT_EQ(message.entries[0], 6 | 1 << 8);
  message.army = 7;
  GridPath().Encode(message);
  EXPECT_EQ(message.count, 1);
  EXPECT_EQ(message.first.x, 2);
}

TEST(CompactPathTest, DamagedMessagesAreRefusedAndChangeNothing) {
  auto make = [](std::vector<uint16_t> entries, NetCell first = {10, 10}) {
    CompactPath m;
    m.army = 3;
    m.first = first;
    m.count = static_cast<int16_t>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) m.entries[i] = entries[i];
    return m;
  };
  std::vector<uint16_t> tooLong(4, 0 | 125 << 8);  // 500 steps after the first cell
  const struct {
    const char* what;
    CompactPath message;
  } cases[] = {
      {"direction above 7", make({8 | 1 << 8})},
      {"run of 0", make({0 | 0 << 8})},
      {"run above 126", make({0 | 127 << 8})},
      {"off the map to the west", make({4 | 11 << 8})},
      {"off the map past the last row", make({2 | 126 << 8, 2 | 126 << 8})},
      {"first cell off the map", make({}, {200, 0})},
      {"no first cell", make({}, {-1, -1})},
      {"more steps than a path holds",
       [&] {
         CompactPath m = make(tooLong, {0, 0});
         for (auto& e : m.entries) e = (e & 0xFF00) | ((&e - m.entries) % 2 ? 4 : 0);
         return m;
       }()},
      {"negative count",
       [&] {
         CompactPath m = make({});
         m.count = -1;
         return m;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GridPath out = Walk(GridPos(1, 1), 1, 0, 3);
    out.request.width = 2;
    EXPECT_FALSE(c.message.Decode(out, 200, 200));
    EXPECT_EQ(out.GetCount(), 3);
    EXPECT_EQ(out.request.src, GridPos(1, 1));
    EXPECT_EQ(out.request.width, 2);
  }

  // As received: the size must be the count's.
  CompactPath good = make({0 | 3 << 8});
  uint8_t bytes[cPathMessage::MAX_SIZE];
  const uint16_t size = EncodeNet(static_cast<const cPathMessage&>(good), bytes);
  ASSERT_EQ(size, cPathMessage::MIN_SIZE + 2);  // one entry
  GridPath out;
  EXPECT_FALSE(CompactPath::Decode(bytes, static_cast<uint16_t>(size - 1), out, 50, 50));
  EXPECT_FALSE(CompactPath::Decode(bytes, static_cast<uint16_t>(size + 2), out, 50, 50));
  EXPECT_EQ(out.GetCount(), 0);
  ASSERT_TRUE(CompactPath::Decode(bytes, size, out, 50, 50));
  EXPECT_EQ(out.GetCount(), 4);
  // 499 steps is the most that fits.
  CompactPath longest = make(std::vector<uint16_t>{0 | 125 << 8, 4 | 125 << 8, 0 | 125 << 8, 4 | 124 << 8}, {0, 0});
  ASSERT_TRUE(longest.Decode(out, 200, 200));
  EXPECT_EQ(out.GetCount(), GridPath::kMaxWaypoints);
}

TEST(GridPathTest, SpliceJoinsAPrefixThisPathAndTheRest) {
  GridPath other = Walk(GridPos(0, 0), 1, 0, 6);  // (1,0) .. (6,0)
  other.request.width = 3;
  GridPath detour;
  detour.request.width = 2;
  detour.Append(GridPos(3, 1), 0);
  detour.Append(GridPos(2, 1), 0);
  GridPath out;
  detour.Splice(out, other, 2, 3);
  EXPECT_EQ(PathCells(out), (std::vector<GridPos>{GridPos(1, 0), GridPos(2, 0), GridPos(2, 1), GridPos(3, 1),
                                                  GridPos(5, 0), GridPos(6, 0)}));
  EXPECT_EQ(out.At(3).recalc, 1) << "the end of the detour asks again";
  EXPECT_EQ(out.request.src, other.request.src);
  EXPECT_EQ(out.request.width, 2);
}

}  // namespace QM_FILE_LOCAL
