/*
 * Ranks candidates by packing each into a tuple that compares member by member. Sort first drops
 * the ids without an object and then passes this struct to std::sort, whose calls resolve ids
 * through the table and compare the two keys.
 */
#include "Game/AI/cUnitTargetOrder.h"

#include <algorithm>
#include <tuple>

#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"

namespace {

// (harmless, beyond the radius, distance or life + distance, life): smaller comes first. Within
// the radius equal distances compare by life alone, which the sum already does.
std::tuple<bool, bool, int64_t, int64_t> Key(const cMapObjectActiveInstance& object, GridPos cell, int64_t reach) {
  const int64_t d = GetGridDistanceSquared(&object.m_gridPos, &cell);
  const int64_t life = static_cast<int32_t>(object.m_stats.m_life);
  const bool beyond = d > reach;
  // With radius 5, squared distance 9 and life 20 give 29, so an object at squared distance 16
  // with life 10 comes first at 26.
  return {!object.CanAttack(), beyond, beyond ? d : life + d, beyond ? life : 0};
}

}  // namespace

bool CompareTargetPreference(const cMapObjectActiveInstance& a, const cMapObjectActiveInstance& b, GridPos cell,
                             int32_t radius) {
  // Widened before multiplying, since a large radius squared would overflow 32 bits.
  const int64_t reach = static_cast<int64_t>(radius) * radius;
  return Key(a, cell, reach) < Key(b, cell, reach);
}

bool cUnitTargetOrder::operator()(InstanceId a, InstanceId b) const {
  const cMapObjectActiveInstance* x = m_table ? m_table->GetObject(a) : nullptr;
  const cMapObjectActiveInstance* y = m_table ? m_table->GetObject(b) : nullptr;
  if (!x || !y) return x && !y;
  return CompareTargetPreference(*x, *y, m_cell, m_radius);
}

void cUnitTargetOrder::Sort(VectorDynArray<int32_t>& ids) const {
  // Walks backwards so that an erase moves only entries already checked.
  for (int32_t i = ids.size() - 1; i >= 0; --i)
    if (!m_table || !m_table->GetObject(ids[i])) ids.erase(i);
  if (ids.size() > 1) std::sort(&ids[0], &ids[0] + ids.size(), *this);
}
