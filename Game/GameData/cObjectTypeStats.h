// The statistics of an army, building or chest type as the game data gives them: build time,
// cost, race, unit flags, class, blood effect and the base values that every object of the
// type starts from.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"
#include "Game/GameData/cResourceAmounts.h"

class cXMLFile;
struct XmlElement;

// Unit flag bits; Lua scripts see them as globals of the same names.
enum : uint32_t {
  UF_ARMY = 0x1,
  UF_BUILDING = 0x2,
  UF_EARLYBRONZE = 0x4,
  UF_LATEBRONZE = 0x8,
  UF_IRON = 0x10,
  UF_ROMAN = 0x20,
  UF_MIDDLE = 0x40,
  UF_MODERN = 0x80,
  UF_FUTURE = 0x100,
  UF_BEASTS = 0x200,
  UF_NIGHTMARE = 0x400,
  UF_SHADOW = 0x800,
  UF_ICE = 0x1000,
  UF_PLAGUE = 0x2000,
  UF_SERPENTS = 0x4000,
  UF_FIRE = 0x8000,
  UF_DEMON = 0x10000,
  UF_MORTAL = 0x20000,
  UF_LIVING = 0x40000,
  UF_MACHINE = 0x80000,
  UF_FLYER = 0x100000,
  UF_RANGED = 0x200000,
  UF_ARCHER = 0x200000,
  UF_MELEE = 0x400000,
  UF_SPECIAL = 0x800000,
  UF_MAGIC = 0x1000000,
  UF_HERO = 0x2000000,
  UF_GREATER = 0x4000000,
  UF_MOUNTED = 0x8000000,
  UF_ATTACK_LAND = 0x10000000,
  UF_ATTACK_AIR = 0x20000000,
  UF_NO_THREAT_ASSESS = 0x40000000,
  UF_CANT_GARRISON = 0x80000000,
};

// The special word: the unit class in bits 0 to 7, the stone bits, and a 4-bit kind above.
enum : uint16_t {
  CLASS_NONE = 0,
  CLASS_GOD = 1,
  CLASS_LORD = 2,
  CLASS_DIPLOMATIC_UNIT = 3,
  CLASS_TENEBRAE = 4,
  CLASS_DEMONHUNTER = 5,
  CLASS_DIABLO = 6,
  CLASS_SIEGE = 7,
  SPECIAL_STONE_CASTER = 0x200,
  SPECIAL_STONE_DRAINER = 0x400,
  SPECIAL_KIND_HEALER = 1,  // in bits 12 to 15
};

class cObjectTypeStats {
public:
  cObjectTypeStats();

  // The class word: the class byte in bits 0 to 7 and further class bits above it.
  void SetClassLow(uint16_t value) { m_class = static_cast<uint16_t>((m_class & 0xFF00) | (value & 0x00FF)); }
  void SetClassHigh(uint16_t value) { m_class = static_cast<uint16_t>((m_class & 0x0FFF) | ((value & 0xF) << 12)); }
  void SetClassBit9(bool on) { m_class = static_cast<uint16_t>((m_class & ~0x200) | (on ? 0x200 : 0)); }
  void SetClassBit10(bool on) { m_class = static_cast<uint16_t>((m_class & ~0x400) | (on ? 0x400 : 0)); }

  int16_t m_time;
  cResourceAmounts m_cost;
  int32_t m_race;  // 0 mortal, 1 demon
  uint32_t m_flags;
  uint16_t m_class;
  cString m_bloodType;
  int32_t m_bloodParticle;  // -1 none
  float m_bloodOffset[3];
  float m_bloodProbability;
  int16_t m_combat;
  int16_t m_life;
  int16_t m_armor;
  int16_t m_walkspeed;
  int16_t m_leadership;
  int16_t m_attackspeed;
  int16_t m_damage;
  int16_t m_range;
  int16_t m_vision;
  int16_t m_power;
  int16_t m_allowAttackDelay;
  int16_t m_knockdownLevel;
  float m_heightOffset;
};

// The file that lists the types read without a "flags" child, in the working folder.
extern const char* const kMissingFlagsFile;

// Reads a type element's statistics and flags into out (race is the kind reader's). The name
// goes into the missing-flags line only.
void ReadStats(cXMLFile& xml, XmlElement* element, cObjectTypeStats& out, const char* typeName);
