// What a building of a type can turn into or do to itself, for which sides, at which price.
#pragma once

#include <cstdint>
#include <vector>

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

class cBuilding;

// What a side brings to the choice of its rules: its race, its civilisation-or-realm index and
// the lair upgrades its research unlocked.
struct UpgradeRuleSide {
  int32_t race = 0;
  int16_t civOrRealm = 0;
  const std::vector<int32_t>* unlocked = nullptr;
  // For a portal type: whether the registry lets the side have that type.
  bool portalAvailable = true;
};

// The rules of the type the side may use, in list order: its civilisation's or realm's own
// rules when any pass, else the generic ones; a rule repeating the single target of the rule
// kept just before it is dropped.
std::vector<const cUpgradeRule*> SelectUpgradeRules(const cBuilding& type, const UpgradeRuleSide& side);
// The rule at that index when the side may use it; null otherwise.
const cUpgradeRule* SelectUpgradeRule(const cBuilding& type, const UpgradeRuleSide& side, int16_t index);
