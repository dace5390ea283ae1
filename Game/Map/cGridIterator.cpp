/*
 * Produces map cells one at a time for a rectangle, a circle or a line. The constructors store
 * corners and flags; SetUp then fits them to the map and picks the starting cell, or ends the walk
 * when there is nothing to visit. Next hands out the current cell or steps on with Advance,
 * passing over cells that PassesCircle refuses. The map size is read once in SetUp, so a walk
 * under way does not notice a resized map.
 */
#include "Game/Map/cGridIterator.h"

#include <cstdlib>

#include "Game/Map/cMapSystem.h"
#include "Game/Map/cUtility.h"

namespace {
int16_t Clamp16(int v, int low, int high) { return static_cast<int16_t>(v < low ? low : (v > high ? high : v)); }
int16_t Saturate16(int v) { return Clamp16(v, -32768, 32767); }
}  // namespace

cGridIterator::cGridIterator(GridPos from, GridPos to, uint16_t flags) : m_low(from), m_high(to), m_flags(flags) {
  SetUp();
}

// The corner sums are made in int and saturated, so x = 32000 with radius 1000 gives 32767 instead
// of wrapping to a negative corner.
cGridIterator::cGridIterator(int16_t x, int16_t y, int16_t radius, uint16_t flags)
    : m_low(Saturate16(x - radius), Saturate16(y - radius)),
      m_high(Saturate16(x + radius), Saturate16(y + radius)),
      m_flags(flags) {
  if (flags & kCircle) {
    m_centre = GridPos(x, y);
    m_maxDistance = radius;
  }
  SetUp();
}

void cGridIterator::SetUp() {
  const cMapSystem* map = cMapSystem::GetInstance();
  m_width = map ? map->m_width : -1;
  m_height = map ? map->m_height : -1;
  // No map cell has these coordinates, so the first cell is not mistaken for one already returned.
  m_lastReturned = GridPos(-1, -1);
  // A map not set up has no cells to visit.
  if (!map || !map->m_initialised || m_width < 1 || m_height < 1) {
    m_done = true;
    return;
  }
  if (m_flags & kLine) {
    m_low = GridPos(Clamp16(m_low.x, 0, m_width - 1), Clamp16(m_low.y, 0, m_height - 1));
    m_high = GridPos(Clamp16(m_high.x, 0, m_width - 1), Clamp16(m_high.y, 0, m_height - 1));
    m_current = m_low;
    // A line's direction comes from its ends alone, so direction flags passed by the caller are
    // dropped.
    m_flags &= static_cast<uint16_t>(~(kXFirst | kXDown | kYDown));
    m_dx = static_cast<int16_t>(std::abs(m_high.x - m_low.x));
    m_dy = static_cast<int16_t>(std::abs(m_high.y - m_low.y));
    // The error term decides when the slower axis steps too. From (0, 0) to (5, 2) it starts at 4
    // - 5 = -1, and the walk goes on through (1, 0), (2, 1), (3, 1), (4, 2), (5, 2).
    if (m_dx < m_dy) {
      m_error = 2 * m_dx - m_dy;
    } else {
      m_flags |= kXFirst;
      m_error = 2 * m_dy - m_dx;
    }
    if (m_high.x < m_low.x) m_flags |= kXDown;
    if (m_high.y < m_low.y) m_flags |= kYDown;
    return;
  }
  m_low = GridPos(m_low.x > 0 ? m_low.x : 0, m_low.y > 0 ? m_low.y : 0);
  m_high = GridPos(m_high.x < m_width - 1 ? m_high.x : static_cast<int16_t>(m_width - 1),
                   m_high.y < m_height - 1 ? m_high.y : static_cast<int16_t>(m_height - 1));
  // A rectangle wholly off the map, or given backwards, holds no cell.
  if (m_low.x > m_high.x || m_low.y > m_high.y) {
    m_done = true;
    return;
  }
  m_current = GridPos((m_flags & kXDown) ? m_high.x : m_low.x, (m_flags & kYDown) ? m_high.y : m_low.y);
}

bool cGridIterator::PassesCircle() const {
  if (m_maxDistance < 0) return true;
  const int16_t d = cUtility::GetInstance()->GetGridDistance(m_centre, m_current);
  return d >= 0 && d <= m_maxDistance;
}

const GridPos* cGridIterator::Next() {
  while (!m_done) {
    // Stepping waits until the call after a cell was returned, so the start cell is not skipped.
    // The returned pointer refers to the iterator's own position, which later calls change.
    if (m_current != m_lastReturned && PassesCircle()) {
      m_lastReturned = m_current;
      return &m_current;
    }
    if (!Advance()) m_done = true;
  }
  return nullptr;
}

bool cGridIterator::Advance() {
  if (m_flags & kLine) {
    if (m_flags & kXFirst) {
      m_current.x = static_cast<int16_t>(m_current.x + ((m_flags & kXDown) ? -1 : 1));
      if ((m_flags & kXDown) ? m_current.x < m_high.x : m_current.x > m_high.x) return false;
      if (m_error < 0) {
        m_error += 2 * m_dy;
      } else {
        m_current.y = static_cast<int16_t>(m_current.y + ((m_flags & kYDown) ? -1 : 1));
        m_error += 2 * m_dy - 2 * m_dx;
      }
    } else {
      m_current.y = static_cast<int16_t>(m_current.y + ((m_flags & kYDown) ? -1 : 1));
      if ((m_flags & kYDown) ? m_current.y < m_high.y : m_current.y > m_high.y) return false;
      if (m_error < 0) {
        m_error += 2 * m_dx;
      } else {
        m_current.x = static_cast<int16_t>(m_current.x + ((m_flags & kXDown) ? -1 : 1));
        m_error += 2 * m_dx - 2 * m_dy;
      }
    }
    return true;
  }
  const int stepX = (m_flags & kXDown) ? -1 : 1;
  const int stepY = (m_flags & kYDown) ? -1 : 1;
  // The fast axis wraps to its starting side before the slow one steps: with kXFirst and x from 2
  // to 4, (4, 1) is followed by (2, 2).
  if (m_flags & kXFirst) {
    int x = m_current.x + stepX;
    if (x < m_low.x || x > m_high.x) {
      x = (m_flags & kXDown) ? m_high.x : m_low.x;
      const int y = m_current.y + stepY;
      if (y < m_low.y || y > m_high.y) return false;
      m_current.y = static_cast<int16_t>(y);
    }
    m_current.x = static_cast<int16_t>(x);
  } else {
    int y = m_current.y + stepY;
    if (y < m_low.y || y > m_high.y) {
      y = (m_flags & kYDown) ? m_high.y : m_low.y;
      const int x = m_current.x + stepX;
      if (x < m_low.x || x > m_high.x) return false;
      m_current.x = static_cast<int16_t>(x);
    }
    m_current.y = static_cast<int16_t>(y);
  }
  return true;
}
