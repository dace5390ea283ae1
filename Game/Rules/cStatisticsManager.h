// What happened in a game, per side: armies killed, lost and gained, buildings razed, built,
// captured and lost, spells cast, the player's clicks and mouse travel, resources gained and
// spent, demonstones, essence, objectives and play time. Each side's record also keeps whether
// the side plays the demon race, which the strategic map, the key bindings, the population
// count and the resource kinds read.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Game/GameData/cResourceBook.h"
#include "Game/Scenario/StoredFields.h"

class cFile;

// The kinds booked through AddStat.
enum StatKind : int32_t {
  STAT_ARMIES_KILLED = 0,
  STAT_ARMIES_LOST = 1,
  STAT_ARMIES_GAINED = 2,
  STAT_BUILDINGS_RAZED = 3,
  STAT_BUILDINGS_BUILT = 4,
  STAT_BUILDINGS_CAPTURED = 5,
  STAT_BUILDINGS_LOST = 6,
  STAT_SPELLS_CAST = 7,
  STAT_MOUSE_CLICKS = 8,
  STAT_KILLS_BY_SIDE = 9,
  STAT_RAZED_BY_SIDE = 10,
  STAT_MOUSE_TRAVEL = 11,
  STAT_RESOURCES_GAINED = 12,
  STAT_RESOURCES_SPENT = 13,
  STAT_GAME_TIME = 14,
  STAT_DEMONSTONES_TAKEN = 15,
  STAT_ESSENCE_GAINED = 16,
  STAT_SECONDARY_OBJECTIVES = 17,
  STAT_REAL_TIME = 18,
};

struct SideStatistics {
  enum { kResources = 6, kSides = 8, kSavedSize = 223 };
  int32_t m_armiesKilled = 0;
  int32_t m_armiesLost = 0;
  int32_t m_killsBySide[kSides] = {};
  int32_t m_armiesGained = 0;
  int32_t m_buildingsRazed = 0;
  int32_t m_razedBySide[kSides] = {};
  int32_t m_buildingsCaptured = 0;
  int32_t m_buildingsBuilt = 0;
  int32_t m_buildingsLost = 0;
  int32_t m_spellsCast = 0;
  int32_t m_mouseClicks = 0;
  int32_t m_mouseTravel = 0;
  int32_t m_resourcesGained[kResources] = {};
  int32_t m_resourcesSpent[kResources] = {};
  int32_t m_gameTime = 0;
  uint8_t m_isDemon = 0;
  uint8_t m_reserved = 0;
  int32_t m_demonstonesTaken = 0;
  int32_t m_essenceGained = 0;
  int32_t m_secondaryObjectivesMet = 0;
  int32_t m_realTime = 0;

  // The record's saved form: 223 bytes, the 49 reserved bytes written as zero and dropped on
  // reading.
  template <class F>
  void Fields(F& f, const StoredContext&) {
    f("armiesKilled", m_armiesKilled);
    f("armiesLost", m_armiesLost);
    f("killsBySide", m_killsBySide);
    f("armiesGained", m_armiesGained);
    f("buildingsRazed", m_buildingsRazed);
    f("razedBySide", m_razedBySide);
    f("buildingsCaptured", m_buildingsCaptured);
    f("buildingsBuilt", m_buildingsBuilt);
    f("buildingsLost", m_buildingsLost);
    f("spellsCast", m_spellsCast);
    f("mouseClicks", m_mouseClicks);
    f("mouseTravel", m_mouseTravel);
    f("resourcesGained", m_resourcesGained);
    f("resourcesSpent", m_resourcesSpent);
    f("gameTime", m_gameTime);
    f("isDemon", m_isDemon);
    f("reserved", m_reserved);
    uint8_t padding[49] = {};
    f("padding", padding);
    f("demonstonesTaken", m_demonstonesTaken);
    f("essenceGained", m_essenceGained);
    f("secondaryObjectivesMet", m_secondaryObjectivesMet);
    f("realTime", m_realTime);
  }
};

class cStatisticsManager final : public cResourceBook, public SingletonBase<cStatisticsManager> {
public:
  // The statistics are the resources' book while they exist.
  cStatisticsManager() { cResourceBook::Register(this); }
  ~cStatisticsManager() {
    if (cResourceBook::Get() == this) cResourceBook::Register(nullptr);
  }
  // A copy (the scratch record a load reads into) is no book.
  cStatisticsManager(const cStatisticsManager&) = default;
  cStatisticsManager& operator=(const cStatisticsManager&) = default;
  void BookResource(int side, int resource, bool gained, int32_t whole, int32_t fraction) override {
    AddStat(gained ? STAT_RESOURCES_GAINED : STAT_RESOURCES_SPENT, side, resource, whole, static_cast<int>(fraction),
            1);
  }

  // Books a statistic: kind 0..18, side 0..7, the sub-index (the other side or the resource),
  // two values and an amount, as the kind reads them; anything else is ignored.
  static void AddStat(int kind, int side, int other, int32_t value, int extra, int count);
  // The counter of a kind for a side; 0 for a side, kind or sub-index out of range.
  static int32_t GetStat(int kind, int side, int other);
  // Whether the side's record marks it as playing the demon race.
  static bool IsDemonSide(int side);
  bool PaysAsDemon(int side) const override;
  // Every counter, flag, fraction and the mouse's last position back to zero; before a
  // scenario or a saved game is loaded.
  static void Reset();
  // After a saved game was read: the play-time counters go on from what was saved.
  static void RestartClocks();
  // Each present side's demon flag from its race in the game scenario (SetDemonFlags).
  static void RefreshRaceFlags();
  // The saved-game block: the eight records, side 0 first. Older files hold shorter records
  // that this program no longer keeps: they are passed over and the statistics stay as the
  // reset left them.
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    const int32_t skipped = SkippedRecordSize(at.version);
    if (skipped == 0) return;
    if (skipped > 0) {
      for (int32_t i = 0; i < SideStatistics::kSides * skipped; ++i) f.template Unused<uint8_t>("oldRecordByte");
      return;
    }
    for (SideStatistics& side : m_sides) f.Record("side", side, at);
  }
  static int16_t Save(cFile& stream, const StoredContext& at);
  static int16_t Load(cFile& stream, const StoredContext& at);

  SideStatistics m_sides[SideStatistics::kSides];
  int16_t m_lastMouseX = 0;
  int16_t m_lastMouseY = 0;
  int32_t m_travelX = 0;
  int32_t m_travelY = 0;
  // The side whose moves the pending travel is; -1 while none is pending. Not saved.
  int32_t m_travelSide = -1;
  float m_gainedFractions[SideStatistics::kSides][SideStatistics::kResources] = {};
  float m_spentFractions[SideStatistics::kSides][SideStatistics::kResources] = {};

private:
  // The bytes of one side's record in a file of that version that this program passes over:
  // 0 when the file holds none, -1 when it holds today's record.
  static int32_t SkippedRecordSize(int32_t version) {
    if (version < 14) return 0;
    if (version <= 55) return 207;
    if (version <= 80) return 219;
    return -1;
  }
  void Clear();
  // Moves the pending travel into the record of the side that booked it.
  void FlushTravel();
  void BookResource(int side, int resource, int16_t whole, int16_t fraction, bool gained);
};
