// The statistics block of every army, building and chest: for each value the type's base, the
// value after the object's modifications and the final value after effects, with current life
// and power, the unit flags and, for class 6, a life pool and a notice time per attacking side.
#pragma once

#include <cstdint>

#include "Game/Scenario/StoredFields.h"

class cFile;

class cObjectStats {
public:
  enum { BASE = 0, MODIFIED = 1, FINAL = 2 };

  cObjectStats();

  // The block as the version stores it: older files kept regeneration, life and power as
  // whole numbers; fields a version lacks keep their values on reading. The range multiplier
  // and addition are not stored: modifications and effects rebuild them.
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    f("combat", m_combat);
    f("maxLife", m_maxLife);
    f("armor", m_armor);
    f("moveSpeed", m_moveSpeed);
    f("leadership", m_leadership);
    f("attackSpeed", m_attackSpeed);
    f("damage", m_damage);
    f("range", m_range);
    f("vision", m_vision);
    f("maxPower", m_maxPower);
    if (at.version >= 28) {
      f("powerRegen", m_powerRegen);
      f("healthRegen", m_healthRegen);
    } else {
      for (float& v : m_powerRegen) WholeNumber(f, "powerRegen", v);
      for (float& v : m_healthRegen) WholeNumber(f, "healthRegen", v);
    }
    f("conferredLeadership", m_conferredLeadership);
    if (at.version >= 17) f("flags", m_flags);
    f("level", m_level);
    if (at.version >= 28) {
      f("life", m_life);
      f("power", m_power);
    } else {
      WholeNumber(f, "life", m_life);
      WholeNumber(f, "power", m_power);
    }
    if (at.version >= 30) f("class", m_class);
    if (at.version >= 40) {
      f("sideLife", m_sideLife);
      f("sideNoticeTime", m_sideNoticeTime);
    }
  }
  int16_t Save(cFile& stream, const StoredContext& at) const;
  // A stream that ends inside the block, or a version newer than this program's, changes
  // nothing and gives its status.
  int16_t Load(cFile& stream, const StoredContext& at);

  int16_t m_combat[3];
  int16_t m_maxLife[3];
  int16_t m_armor[3];
  int16_t m_moveSpeed[3];
  int16_t m_leadership[3];
  int16_t m_attackSpeed[3];
  int16_t m_damage[3];
  int16_t m_range[3];
  int16_t m_vision[3];
  int16_t m_maxPower[3];
  float m_powerRegen[3];
  float m_healthRegen[3];
  float m_conferredLeadership[3];
  float m_rangeMultiplier[3];
  float m_rangeAddition[3];
  uint32_t m_flags;
  uint16_t m_class;
  int16_t m_level;
  float m_life;
  float m_power;
  float m_sideLife[8];
  int32_t m_sideNoticeTime[8];

private:
  // A value kept as a float, stored as a whole number held to 16 bits.
  template <class F>
  static void WholeNumber(F& f, const char* name, float& v) {
    int16_t whole = !(v > -32768.0f) ? int16_t(-32768) : v >= 32767.0f ? int16_t(32767) : static_cast<int16_t>(v);
    f(name, whole);
    if (F::kReading) v = whole;
  }
};
