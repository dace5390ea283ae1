// Switches that scenario scripts set on what a side may produce: every kind, one kind, or one
// named type, and types as the upgrade rules see them. Scripts append entries (one with the key of
// an earlier one replaces it at the end), and the last one that matches decides; a saved game's block replaces them
// all.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"

// Production kinds; -1 in an entry covers every kind.
enum {
  PRODUCTION_KIND_ALL = -1,
  PRODUCTION_KIND_ARMY = 0,
  PRODUCTION_KIND_BUILDING = 1,
  PRODUCTION_KIND_TECH = 2,
  PRODUCTION_KIND_SPELL = 3
};

struct cProductionAvailability {
  int16_t side = 0;
  int32_t kind = PRODUCTION_KIND_ALL;
  uint8_t allOfKind = 1;
  cString name;  // a named entry's type
  uint8_t allowed = 1;
};

struct cUpgradeRuleAvailability {
  int16_t side = -1;  // -1 every side
  int16_t typeId = 0;
  uint8_t allowed = 1;
};

// The saved-game block's first versions: the production part from 54, the upgrade rule part
// from 86.
enum { AVAILABILITY_PRODUCTION_VERSION = 54, AVAILABILITY_UPGRADE_RULE_VERSION = 86 };
