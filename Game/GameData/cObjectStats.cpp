/*
 * Builds, saves and loads the statistics block of one object. Save and Load both hand the object
 * to the record helpers with the stored version, which selects the fields, and Load then sets the
 * range values that a file does not hold.
 */
#include "Game/GameData/cObjectStats.h"

#include "Game/GameData/StreamFields.h"

cObjectStats::cObjectStats()
    : m_combat{},
      m_maxLife{},
      m_armor{},
      m_moveSpeed{},
      m_leadership{},
      m_attackSpeed{},
      m_damage{},
      m_range{},
      m_vision{},
      m_maxPower{},
      m_powerRegen{1.0f, 1.0f, 1.0f},
      m_healthRegen{},
      m_conferredLeadership{1.0f, 1.0f, 1.0f},
      m_rangeMultiplier{1.0f, 1.0f, 1.0f},
      m_rangeAddition{},
      m_flags(0),
      m_class(0),
      m_level(0),
      m_life(0),
      m_power(0),
      m_sideLife{},
      m_sideNoticeTime{} {}

int16_t cObjectStats::Save(cFile& stream, const StoredContext& at) const { return WriteRecord(stream, *this, at); }

int16_t cObjectStats::Load(cFile& stream, const StoredContext& at) {
  // Checked before the first read, so the object and the stream position stay as they were.
  if (at.version > kGameDataSaveVersion) return kStoredBadValue;
  const int16_t status = ReadRecord(stream, *this, at);
  if (status != kStoredOk) return status;
  // Neither is stored: modifications and effects rebuild them.
  for (int i = 0; i < 3; ++i) {
    m_rangeMultiplier[i] = 1.0f;
    m_rangeAddition[i] = 0.0f;
  }
  return kStoredOk;
}
