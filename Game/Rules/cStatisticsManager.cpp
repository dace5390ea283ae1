/*
 * Keeps per-side counters in one shared instance, which AddStat writes and GetStat reads. Plain
 * counts go straight into the side's record, while mouse travel and resources gather in a running
 * sum first, so that small amounts are not rounded away one by one. FlushTravel moves the travel
 * into the record when another side moves the mouse, when the sum grows large or when the figure
 * is asked for. Clear wipes the demon flags along with the counters, so RefreshRaceFlags or a load
 * has to follow it.
 */
#include "Game/Rules/cStatisticsManager.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "Game/Scenario/StoredFields.h"
#include "Game/Scenario/cGameScenarioData.h"

namespace {

// The limit for either axis of the pending travel. It keeps the sums far below the int32_t
// maximum, and their squares, about 10^16, within the int64_t that FlushTravel uses.
constexpr int32_t kTravelFlush = 100000000;

bool ValidStatisticsSide(int side) { return side >= 0 && side < SideStatistics::kSides; }

}  // namespace

void cStatisticsManager::Clear() {
  for (SideStatistics& s : m_sides) s = SideStatistics();
  m_lastMouseX = m_lastMouseY = 0;
  m_travelX = m_travelY = 0;
  m_travelSide = -1;
  for (int s = 0; s < SideStatistics::kSides; ++s)
    for (int r = 0; r < SideStatistics::kResources; ++r) m_gainedFractions[s][r] = m_spentFractions[s][r] = 0.0f;
}

void cStatisticsManager::Reset() { GetInstance()->Clear(); }

// The play time is booked frame by frame from the game clock, which the load resynchronises;
// the statistics hold no clock of their own to restart.
void cStatisticsManager::RestartClocks() {}

void cStatisticsManager::RefreshRaceFlags() {
  cStatisticsManager* stats = GetInstance();
  // The sides' races are a game's; the editor and the front end keep none.
  const cGameScenarioData* scenario = cGameScenarioData::InGame();
  // Without a scenario the flags stay as they were, and so does the flag of a side the scenario
  // does not have.
  if (!scenario) return;
  for (int16_t side = 0; side < SideStatistics::kSides; ++side)
    if (const cGameSide* s = scenario->GetGameSide(side))
      stats->m_sides[side].m_isDemon = s->m_race == cSide::kDemon ? 1 : 0;
}

bool cStatisticsManager::IsDemonSide(int side) { return GetInstance()->PaysAsDemon(side); }

bool cStatisticsManager::PaysAsDemon(int side) const {
  return ValidStatisticsSide(side) && m_sides[side].m_isDemon != 0;
}

void cStatisticsManager::FlushTravel() {
  const int side = m_travelSide;
  // Widened before squaring: 100000 squared is already 10000000000, too much for 32 bits.
  const int64_t x = m_travelX;
  const int64_t y = m_travelY;
  // Emptied before the side is checked, so travel without a valid side is dropped and cannot reach
  // a later one.
  m_travelX = m_travelY = 0;
  m_travelSide = -1;
  if (!ValidStatisticsSide(side)) return;
  // The record counts thousands of the pending unit: sums of 3000 across and 4000 down give a
  // length of 5000 and add 5. The remainder below 1000 is lost at each flush, so frequent flushes
  // lower the total.
  m_sides[side].m_mouseTravel +=
      static_cast<int32_t>(static_cast<int64_t>(std::sqrt(static_cast<double>(x * x + y * y))) / 1000);
}

void cStatisticsManager::BookResource(int side, int resource, int16_t whole, int16_t fraction, bool gained) {
  // Only the resource is checked here; AddStat has already checked the side.
  if (resource < 0 || resource >= SideStatistics::kResources) return;
  float& carry = gained ? m_gainedFractions[side][resource] : m_spentFractions[side][resource];
  carry += static_cast<float>(whole) + static_cast<float>(fraction) / 8192.0f;
  // The fraction is in 8192nds and the part below one waits in the carry. Booking 2 and 4096 makes
  // 2.5, which counts 2 and keeps 0.5; the same again makes 3.0, which counts 3 and keeps nothing.
  const int32_t n = static_cast<int32_t>(carry);
  if (n == 0) return;
  carry -= static_cast<float>(n);
  int32_t* counts = gained ? m_sides[side].m_resourcesGained : m_sides[side].m_resourcesSpent;
  counts[resource] += n;
}

void cStatisticsManager::AddStat(int kind, int side, int other, int32_t value, int extra, int count) {
  if (!ValidStatisticsSide(side) || kind < 0 || kind > STAT_REAL_TIME) return;
  cStatisticsManager* stats = GetInstance();
  SideStatistics& s = stats->m_sides[side];
  switch (kind) {
    case STAT_ARMIES_KILLED:
      ++s.m_armiesKilled;
      // An invalid other side still raises the total above, but no per-side count.
      if (ValidStatisticsSide(other)) ++s.m_killsBySide[other];
      break;
    case STAT_ARMIES_LOST: ++s.m_armiesLost; break;
    case STAT_ARMIES_GAINED: ++s.m_armiesGained; break;
    case STAT_BUILDINGS_RAZED:
      ++s.m_buildingsRazed;
      if (ValidStatisticsSide(other)) ++s.m_razedBySide[other];
      break;
    // Buildings built and lost go up by the given count, whereas captures and razings go up by one
    // a call.
    case STAT_BUILDINGS_BUILT: s.m_buildingsBuilt += count; break;
    case STAT_BUILDINGS_CAPTURED: ++s.m_buildingsCaptured; break;
    case STAT_BUILDINGS_LOST: s.m_buildingsLost += count; break;
    case STAT_SPELLS_CAST: ++s.m_spellsCast; break;
    case STAT_MOUSE_CLICKS: ++s.m_mouseClicks; break;
    case STAT_KILLS_BY_SIDE:
    case STAT_RAZED_BY_SIDE: break;  // read only: kinds 0 and 3 fill them
    case STAT_MOUSE_TRAVEL: {
      const int16_t x = static_cast<int16_t>(value);
      const int16_t y = static_cast<int16_t>(extra);
      // Travel pending for another side is that side's.
      if (stats->m_travelSide != side) stats->FlushTravel();
      // Set after the flush, which reads the old side and leaves -1 here.
      stats->m_travelSide = side;
      // Movement adds up per axis without its sign, so 3 right and 3 back left count as 6. The
      // last position is shared by the sides and is zero after Clear, so the first move is
      // measured from there.
      stats->m_travelX += std::abs(static_cast<int16_t>(stats->m_lastMouseX - x));
      stats->m_travelY += std::abs(static_cast<int16_t>(stats->m_lastMouseY - y));
      stats->m_lastMouseX = x;
      stats->m_lastMouseY = y;
      if (stats->m_travelX > kTravelFlush || stats->m_travelY > kTravelFlush) stats->FlushTravel();
      break;
    }
    case STAT_RESOURCES_GAINED:
    case STAT_RESOURCES_SPENT:
      stats->BookResource(side, other, static_cast<int16_t>(value), static_cast<int16_t>(extra),
                          kind == STAT_RESOURCES_GAINED);
      break;
    case STAT_GAME_TIME: s.m_gameTime += value; break;
    case STAT_DEMONSTONES_TAKEN: ++s.m_demonstonesTaken; break;
    case STAT_ESSENCE_GAINED: s.m_essenceGained += value; break;
    case STAT_SECONDARY_OBJECTIVES: ++s.m_secondaryObjectivesMet; break;
    case STAT_REAL_TIME: s.m_realTime += value; break;
    default: break;
  }
}

int32_t cStatisticsManager::GetStat(int kind, int side, int other) {
  if (!ValidStatisticsSide(side) || kind < 0 || kind > STAT_REAL_TIME) return 0;
  cStatisticsManager* stats = GetInstance();
  SideStatistics& s = stats->m_sides[side];
  switch (kind) {
    case STAT_ARMIES_KILLED: return s.m_armiesKilled;
    case STAT_ARMIES_LOST: return s.m_armiesLost;
    case STAT_ARMIES_GAINED: return s.m_armiesGained;
    case STAT_BUILDINGS_RAZED: return s.m_buildingsRazed;
    case STAT_BUILDINGS_BUILT: return s.m_buildingsBuilt;
    case STAT_BUILDINGS_CAPTURED: return s.m_buildingsCaptured;
    case STAT_BUILDINGS_LOST: return s.m_buildingsLost;
    case STAT_SPELLS_CAST: return s.m_spellsCast;
    case STAT_MOUSE_CLICKS: return s.m_mouseClicks;
    case STAT_KILLS_BY_SIDE: return ValidStatisticsSide(other) ? s.m_killsBySide[other] : 0;
    case STAT_RAZED_BY_SIDE: return ValidStatisticsSide(other) ? s.m_razedBySide[other] : 0;
    // The pending travel goes to the side whose moves it is, whichever side is asked about.
    case STAT_MOUSE_TRAVEL: stats->FlushTravel(); return s.m_mouseTravel;
    case STAT_RESOURCES_GAINED:
      return other >= 0 && other < SideStatistics::kResources ? s.m_resourcesGained[other] : 0;
    case STAT_RESOURCES_SPENT: return other >= 0 && other < SideStatistics::kResources ? s.m_resourcesSpent[other] : 0;
    case STAT_GAME_TIME: return s.m_gameTime;
    case STAT_DEMONSTONES_TAKEN: return s.m_demonstonesTaken;
    case STAT_ESSENCE_GAINED: return s.m_essenceGained;
    case STAT_SECONDARY_OBJECTIVES: return s.m_secondaryObjectivesMet;
    case STAT_REAL_TIME: return s.m_realTime;
    default: return 0;
  }
}

int16_t cStatisticsManager::Save(cFile& stream, const StoredContext& at) {
  // Only the side records are written; the resource carries and the pending travel are not part of
  // the block.
  return WriteRecord(stream, *GetInstance(), at);
}

// The records are read into a copy and taken only whole.
int16_t cStatisticsManager::Load(cFile& stream, const StoredContext& at) {
  return ReadRecord(stream, *GetInstance(), at);
}
