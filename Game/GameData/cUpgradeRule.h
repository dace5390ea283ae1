// What a building of a type can turn into or do to itself, for which sides, at which price.
#pragma once

#include <cstdint>

#include "Game/GameData/cResourceAmounts.h"

class cXMLFile;
struct XmlElement;

enum {
  UPGRADE_NONE = 0,
  UPGRADE_FORTIFY = 1,
  UPGRADE_INFEST = 2,
  UPGRADE_RAZE = 3,
  UPGRADE_POPULATE = 4,
  UPGRADE_CONVERT = 5,
  UPGRADE_UPGRADE = 6,
  UPGRADE_LEVELUP_PORTAL = 7,
};

struct cUpgradeRule {
  enum { MAX_TARGETS = 3 };
  int32_t race;        // 0 mortal sides, 1 demon sides
  int32_t civOrRealm;  // -1: every civilisation or realm of the race
  int32_t targets[MAX_TARGETS];
  int32_t targetCount;
  int32_t action;
  int32_t time;
  cResourceAmounts cost;
  int32_t index;  // position in the type's rule list
  uint8_t campaignOnly;
  uint8_t skirmishOnly;
  int16_t chapter;
  int16_t episode;
};
