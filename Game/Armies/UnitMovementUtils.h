// The cells a group of armies ordered to one cell stand on: a block of rows facing the way the
// group travels, front row on the target, armies matched to slots by nearness so that few paths
// cross, and mixed groups ordered by role (close fighters in front). No state: the operations
// work on the arrays they are given, at most 128 armies (the selection's limit), and allocate
// nothing.
#pragma once

#include <cstdint>

class cArmyInstance;

class UnitMovementUtils {
public:
  enum { kMaxArmies = 128 };
  struct Cell {
    int16_t x;
    int16_t y;
  };
  // What the formation needs of one army. `size` is its body's radius in world units; `key`
  // the order of SortForFormation, largest first; `index` where the army came from.
  struct Member {
    int16_t cellX = 0;
    int16_t cellY = 0;
    int32_t type = 0;
    float size = 0.0f;
    int32_t key = 0;
    int32_t index = 0;
  };

  // The armies of the local side in the selection; or, with a building of the local side
  // selected, the armies inside it. The count written (at most 128).
  static int GetSelectedUnits(cArmyInstance** out);
  static bool AllSameType(int count, cArmyInstance* const* armies);
  // Shorter range first (armies that cannot fight between ranges 49 and 51), then faster, then
  // smaller, then lower type id.
  static void SortForFormation(int count, cArmyInstance** armies);
  static int32_t FormationKey(const cArmyInstance* army);
  // Permutes the armies; destination i belongs to army i. With `group`, each type takes rows of
  // its own, in the sorted order. Counts above 128 are cut to 128.
  static void ComputeFormation(int16_t tx, int16_t ty, int count, cArmyInstance** armies, Cell* out, bool group);
  // The same over plain members, for callers and tests that have no armies.
  static void ComputeFormation(int16_t tx, int16_t ty, int count, Member* members, Cell* out, bool group);
  // A grid search for the slots, plus staging cells turned aside when most of the group would
  // cross its own formation on the way.
  static void ComputeStagedFormation(int16_t tx, int16_t ty, int count, cArmyInstance** armies, Cell* final,
                                     Cell* staging);
  static void ComputeStagedFormation(int16_t tx, int16_t ty, int count, Member* members, Cell* final, Cell* staging);
  static int32_t StagedKey(const cArmyInstance* army);
  // (x, y) turned about (cx, cy) by the angle in radians.
  static void RotatePoint(float x, float y, float angle, float cx, float cy, float* outX, float* outY);

private:
  static Member MemberOf(const cArmyInstance* army, int index, int32_t key);
  static void Permute(int count, cArmyInstance** armies, const Member* members);
};
