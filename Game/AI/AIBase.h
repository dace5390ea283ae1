// A computer player's base: one of its lairs, cities or villages, with a money pool for the
// research it chooses and four taskforce slots (0 attack, 1 defence, 2 demonstone, 3 diplomatic),
// each with its taskforce, a money pool filling with time and a think step that orders the
// taskforce's next unit through the AI queue.
#pragma once

#include <cstdint>
#include <string>

#include "Engine/ilib/VectorDynArray.h"
#include "Game/AI/UnitRanking.h"
#include "Game/AI/cResourcePool.h"

class cAIPlayer;
class cAITaskforce;
struct AITaskforceSlot;

using AISlotThink = void (*)(cAIPlayer& player, int32_t baseId, AITaskforceSlot& slot);

enum AISlotIndex : int32_t { AI_SLOT_ATTACK = 0, AI_SLOT_DEFENCE = 1, AI_SLOT_DEMONSTONE = 2, AI_SLOT_DIPLOMATIC = 3 };

struct AITaskforceSlot {
  int32_t index = AI_SLOT_ATTACK;
  int32_t taskforceId = -1;
  // The unit type ordered and not come yet: while set, the slot orders nothing else.
  int32_t orderedType = -1;
  // The attack slot's last choice it could not pay for, tried again before a fresh draw.
  int32_t rememberedType = -1;
  // Used in place of a fresh draw while above 0.
  float storedDraw = 0.0f;
  cResourcePool pool;
  AISlotThink think = nullptr;
  int32_t lastDispatch = 0;

  void ClearOrderedType(int32_t typeId) {
    if (orderedType == typeId) orderedType = -1;
  }
  // The taskforce kind the slot makes.
  int32_t Kind() const;
};

struct AIBase {
  int32_t baseId = -1;
  uint32_t nextStep = 0;
  VectorDynArray<AITaskforceSlot> slots{30};
  cResourcePool pool;
};

// The base record of a building of the player's side; its rates follow the side's level and
// the player's attack and defence biases as they are now.
AIBase CreateAIBase(const cAIPlayer& player, int32_t baseId);

// The slot's taskforce, made (and based at the base) when the slot has none or its taskforce has
// gone; null when none could be made.
cAITaskforce* EnsureSlotTaskforce(cAIPlayer& player, int32_t baseId, AITaskforceSlot& slot);

// Orders the slot's next unit: a type drawn from the slot's ranking by its shares, paid from the
// slot's pool (attack) or checked against the side's uncommitted stock (the others), and put on
// the AI queue for the base.
void RunSlotBuildingStep(cAIPlayer& player, int32_t baseId, AITaskforceSlot& slot);

// The index of the ranking entry a draw picks: the walk passes an entry while the draw is above
// its share (at least it, with `atLeast`), taking the share off each time.
int32_t PickRankingEntry(const UnitRanking& ranking, float draw, bool atLeast);

// The four slots' think steps.
void ThinkAttackTaskforce(cAIPlayer& player, int32_t baseId, AITaskforceSlot& slot);
void ThinkDefenceTaskforce(cAIPlayer& player, int32_t baseId, AITaskforceSlot& slot);
void ThinkDemonstoneTaskforce(cAIPlayer& player, int32_t baseId, AITaskforceSlot& slot);
void ThinkDiplomaticTaskforce(cAIPlayer& player, int32_t baseId, AITaskforceSlot& slot);

// The debug lines of a slot's building step: the unit ordered, and the unit it could not pay for.
std::string SlotBuildingLine(int32_t index, int32_t baseId, int32_t typeId, float share, int32_t units);
std::string SlotWantedLine(int32_t index, int32_t baseId, int32_t typeId, float share, int32_t units,
                           const cResourceAmounts& pool);
