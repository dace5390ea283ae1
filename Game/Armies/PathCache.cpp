/*
 * Keeps paths in one map by start and goal, and a second map from use stamp to key that gives the
 * eviction order. Find and Store change both together: a used entry gets a fresh, higher stamp, so
 * the lowest stamp marks the entry to evict.
 */
#include "Game/Armies/PathCache.h"

#include "Framework/Core/ProfileSystem.h"

namespace {

enum { kProfileFind = 18, kProfileInsert = 19 };

}  // namespace

GridPath PathCache::Find(const PathRequest& key) {
  g_ProfileSystem.Begin(kProfileFind);
  GridPath found;
  auto it = m_entries.find(Key(key));
  if (it != m_entries.end()) {
    m_byStamp.erase(it->second.stamp);
    it->second.stamp = ++m_stamp;
    m_byStamp[it->second.stamp] = it->first;
    found = *it->second.path;
  }
  g_ProfileSystem.End(kProfileFind);
  return found;
}

void PathCache::Store(const GridPath& path) {
  g_ProfileSystem.Begin(kProfileInsert);
  const uint64_t key = Key(path.request);
  auto it = m_entries.find(key);
  // A kept valid path of width 2 stays when one of width 1 or 2 arrives, and its stamp is not
  // renewed.
  if (it == m_entries.end() || !it->second.path->IsValid() || it->second.path->request.width < path.request.width) {
    if (it != m_entries.end()) {
      m_byStamp.erase(it->second.stamp);
      m_entries.erase(it);
    } else if (m_entries.size() >= kMaxEntries && !m_byStamp.empty()) {
      m_entries.erase(m_byStamp.begin()->second);
      m_byStamp.erase(m_byStamp.begin());
    }
    Entry& entry = m_entries[key];
    entry.path.reset(new GridPath(path));
    entry.stamp = ++m_stamp;
    m_byStamp[entry.stamp] = key;
  }
  g_ProfileSystem.End(kProfileInsert);
}

void PathCache::Reset() {
  m_entries.clear();
  m_byStamp.clear();
  m_stamp = 0;
}
