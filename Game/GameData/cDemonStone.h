// Demon stones: their cooldowns, the statistics they lend, the Lua functions and spells of each race ("hu" for mortal
// sides, "de" for demon sides) and their costs.
#pragma once

#include <cstdint>

#include "Game/GameData/cBuilding.h"

struct cDemonStoneValues {
  enum { CALLBACK_SIZE = 35, SPELL_NAME_SIZE = 20 };
  // Texts are cut to their fields.
  void SetHuCallback(const char* text);
  void SetDeCallback(const char* text);
  void SetHuCanCast(const char* text);
  void SetDeCanCast(const char* text);
  void SetHuSpellName(const char* text);
  void SetDeSpellName(const char* text);

  int16_t huCooldown = 0;
  int16_t deCooldown = 0;
  int16_t damage = 0;
  int16_t leadership = 0;
  int16_t moveSpeed = 0;
  int16_t armor = 0;
  int16_t life = 0;
  int16_t attackSpeed = 0;
  int16_t combat = 0;
  char huCallback[CALLBACK_SIZE] = {};
  char deCallback[CALLBACK_SIZE] = {};
  char huCanCast[CALLBACK_SIZE] = {};
  char deCanCast[CALLBACK_SIZE] = {};
  int16_t stoneEssence = 0;
  int16_t drainTime = 0;
  int16_t huCost = 0;
  int16_t deCost = 0;
  char huSpellName[SPELL_NAME_SIZE] = {};
  char deSpellName[SPELL_NAME_SIZE] = {};
  uint8_t huCastType = 0;
  uint8_t deCastType = 0;
};

class cDemonStone : public cBuilding {
public:
  cDemonStone(int16_t id, const cBuildingValues& values, const cDemonStoneValues& own, const cObjectTypeStats& stats,
              const cMapObjectBase& base, const cPortraitRecord& portrait, const cTypeRequirements& requirements);

  cDemonStoneValues m_own;
};
