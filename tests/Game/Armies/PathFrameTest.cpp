// Around the searches: the per-frame counters and their history, the request queue that the
// frame empties, and the cache of finished paths with its least recently used eviction.
#include <gtest/gtest.h>

#include "Game/Armies/PathCache.h"
#include "tests/Game/Armies/PathFixture.h"

namespace QM_FILE_LOCAL {

class PathFrameTest : public PathFixture {
protected:
  void TearDown() override {
    PathFinder::s_showPaths = PathFinder::s_showBeacons = false;
    PathFinder::s_history = PathFinder::History();
    PathFinder::DestroyInstance();
    PathCache::DestroyInstance();
    PathFixture::TearDown();
  }
  static int32_t Largest(const int32_t (&values)[PathFinder::kHistoryFrames]) {
    int32_t most = 0;
    for (int32_t v : values) most = std::max(most, v);
    return most;
  }
};

TEST_F(PathFrameTest, TheHistoryKeepsTwentyFramesOnlyWhileADisplayIsOn) {
  Land(30, 30);
  PathFinder& finder = Build();
  GridPath out;
  // Display off: every frame writes the same slot.
  for (int i = 0; i < 3; ++i) finder.SearchGrid(Request(1, 1, 20, 20), out);
  finder.EndFrame();
  EXPECT_EQ(PathFinder::s_history.slot, 0);
  EXPECT_EQ(PathFinder::s_history.searches[0], 3);
  EXPECT_EQ(finder.m_searchesThisFrame, 0);
  EXPECT_EQ(finder.m_iterationsThisFrame, 0);

  // Display on: a burst of searches is the largest value for 20 frames, then forgotten.
  PathFinder::s_showPaths = true;
  for (int i = 0; i < 5; ++i) finder.SearchGrid(Request(1, 1, 20, 20), out);
  finder.EndFrame();
  EXPECT_EQ(Largest(PathFinder::s_history.searches), 5);
  EXPECT_GT(Largest(PathFinder::s_history.iterations), 0);
  for (int frame = 0; frame < PathFinder::kHistoryFrames - 1; ++frame) {
    finder.SearchGrid(Request(1, 1, 20, 20), out);
    finder.EndFrame();
    EXPECT_EQ(Largest(PathFinder::s_history.searches), 5) << frame;
  }
  finder.EndFrame();
  EXPECT_EQ(Largest(PathFinder::s_history.searches), 1);

  // The level's end forgets its history: the next level's display starts from none.
  PathFinder::DestroyInstance();
  EXPECT_EQ(Largest(PathFinder::s_history.searches), 0);
  EXPECT_EQ(PathFinder::s_history.slot, 0);
}

TEST_F(PathFrameTest, ProcessingEmptiesTheQueueWithoutSearching) {
  Land(30, 30);
  PathFinder* finder = PathFinder::GetInstance();
  finder->InitPathfinder(*map_);
  finder->m_requestsThisFrame = 4;
  PathFinder::ProcessRequests(static_cast<uint32_t>(-1));
  EXPECT_EQ(finder->m_requestsThisFrame, 0);

  GridPath target;
  target.Append(GridPos(3, 3), 1);
  finder->QueueRequest(Request(9, 9, 1, 1), &target);
  finder->QueueRequest(Request(1, 1, 9, 9), &target);
  PathFinder::ProcessRequests(1);
  EXPECT_EQ(finder->QueuedRequests(), 0);
  EXPECT_EQ(finder->m_searchesThisFrame, 0);
  EXPECT_EQ(target.GetCount(), 1) << "the target is left as it was";
}

TEST_F(PathFrameTest, TheResultCacheKeepsTheWidestPathAndLetsTheOldestGo) {
  PathCache* cache = PathCache::GetInstance();
  auto path = [](int sx, int dx, int width, int cells) {
    GridPath p;
    p.request = Request(sx, 0, dx, 0);
    p.request.width = width;
    for (int i = 0; i < cells; ++i) p.Append(GridPos(static_cast<int16_t>(dx - i), 0), 0);
    return p;
  };
  EXPECT_EQ(cache->Find(Request(1, 0, 5, 0)).GetCount(), 0);
  cache->Store(path(1, 5, 2, 4));
  EXPECT_EQ(cache->Find(Request(1, 0, 5, 0)).GetCount(), 4);
  EXPECT_EQ(cache->Find(Request(1, 0, 6, 0)).GetCount(), 0) << "both cells make the key";
  // A narrower path does not replace a valid wider one; a wider one does.
  cache->Store(path(1, 5, 1, 2));
  EXPECT_EQ(cache->Find(Request(1, 0, 5, 0)).GetCount(), 4);
  cache->Store(path(1, 5, 3, 3));
  EXPECT_EQ(cache->Find(Request(1, 0, 5, 0)).GetCount(), 3);
  EXPECT_EQ(cache->Size(), 1);

  // Full: the entry used longest ago goes first.
  for (int i = 0; i < PathCache::kMaxEntries - 1; ++i) cache->Store(path(100 + i, 5, 1, 1));
  EXPECT_EQ(cache->Size(), PathCache::kMaxEntries);
  EXPECT_EQ(cache->Find(Request(1, 0, 5, 0)).GetCount(), 3);  // used again: now the newest
  cache->Store(path(7, 5, 1, 1));
  EXPECT_EQ(cache->Size(), PathCache::kMaxEntries);
  EXPECT_EQ(cache->Find(Request(100, 0, 5, 0)).GetCount(), 0) << "the oldest went";
  EXPECT_EQ(cache->Find(Request(1, 0, 5, 0)).GetCount(), 3);
  cache->Reset();
  EXPECT_EQ(cache->Size(), 0);
}

}  // namespace QM_FILE_LOCAL
