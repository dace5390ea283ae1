#include "Game/GameData/cProductionEntry.h"

#include <cstring>

int32_t ParseProductionAge(const char* word) {
  // The age bits of the unit flag word.
  static const struct {
    const char* word;
    int32_t bit;
  } kAges[] = {{"earlybronze", 4}, {"latebronze", 8}, {"iron", 16}, {"roman", 32}, {"middle", 64}};
  if (!word) return 0;
  for (const auto& age : kAges)
    if (std::strcmp(word, age.word) == 0) return age.bit;
  return 0;
}
