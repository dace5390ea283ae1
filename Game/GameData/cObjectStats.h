// The statistics block of every army, building and chest: for each value the type's base, the
// value after the object's modifications and the final value after effects, with current life
// and power, the unit flags and, for class 6, a life pool and a notice time per attacking side.
#pragma once

#include <cstdint>

class cFile;

class cObjectStats {
public:
  enum { BASE = 0, MODIFIED = 1, FINAL = 2 };

  cObjectStats();

  // Always in the form of the current version.
  bool Save(cFile& stream, int32_t version) const;
  // Reads the block as the version stored it; fields the version lacks keep their values. A
  // stream that ends inside the block, or a version newer than this program's, changes nothing
  // and gives false.
  bool Load(cFile& stream, int32_t version);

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
};
