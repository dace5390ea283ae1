// Small questions the computer player's managers and taskforces ask of an army, a side or the
// map: an army's strength, its health, a side's army count and points standing, and two list
// filters. The computer player's own queries (population limit, threat near a base) are its
// members.
#pragma once

#include <cstdint>

#include "Engine/ilib/VectorDynArray.h"

class cArmyInstance;
class cMapObjectActiveInstance;

// How dangerous an army is: gods and lords by level and spells, siege engines a flat 20, the
// rest by their kind (greater, hero, mounted, foot), spells and half their level.
int32_t GetArmyThreat(const cArmyInstance* army);
// Current life over base life; 0.1 for an object whose base life is below 10.
float GetLifeRatio(const cMapObjectActiveInstance* object);
int32_t GetLiveArmyCountOfSide(int32_t side);

struct PointsStanding {
  int32_t points = 0;
  int32_t place = 1;
  int32_t best = 0;
  int32_t toWin = 0;
  int32_t sides = 1;
};
// The side's domination points against the other sides'; points and toWin stay as given when
// the scenario has no such side. Outside a domination game the points to win are 98765.
void GetPointsStanding(int32_t side, PointsStanding* out);
// Keeps the strategic points that exist and belong to another side, neutral ones included.
void KeepEnemyStrategicPoints(VectorDynArray<int32_t>& ids, int32_t side);
// Drops the army types the side may not make more of.
void RemoveCappedTypes(int32_t side, VectorDynArray<int32_t>& typeIds);
// In a campaign game, a random live lair, city or village of the local side; else -1. The
// caller passes whether the running game is a campaign's and which side is the local player's.
int32_t PickRandomPlayerSettlement(bool campaignGame, int16_t localSide);

// The "points to win" outside a domination game.
constexpr int32_t kNoDominationTarget = 98765;
