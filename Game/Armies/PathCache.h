// Finished paths kept by their start and goal, the least recently used let go first, so that a
// path asked for again is copied rather than searched. Dropped at every level load.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "Framework/Base/Singleton.h"
#include "Game/Armies/GridPath.h"

class PathCache : public SingletonBase<PathCache> {
public:
  enum { kMaxEntries = 500 };

  // A copy of the path kept for the request's start and goal; an empty path when none is.
  GridPath Find(const PathRequest& key);
  // Keeps the path unless a valid one of at least its width is kept for its start and goal.
  void Store(const GridPath& path);
  void Reset();
  int32_t Size() const { return static_cast<int32_t>(m_entries.size()); }

private:
  struct Entry {
    std::unique_ptr<GridPath> path;
    uint32_t stamp = 0;
  };
  static uint64_t Key(const PathRequest& r) { return (static_cast<uint64_t>(r.src.Packed()) << 32) | r.dst.Packed(); }

  std::map<uint64_t, Entry> m_entries;
  std::map<uint32_t, uint64_t> m_byStamp;
  uint32_t m_stamp = 0;
};
