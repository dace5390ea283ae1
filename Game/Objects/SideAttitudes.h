// The attitudes a neutral building starts with toward each side: sides of one race roll a
// standing with a bonus for a matching civilisation, sides of the other race are enemies, and
// missing sides stay indifferent. The lair and the city roll the same way with their own figures.
#pragma once

#include <cstdint>

struct AttitudeRoll {
  int32_t rollingRace;    // the race whose sides roll a standing
  int32_t hostileRace;    // the race whose sides get kHostile
  int32_t low, high;      // the uniform roll's bounds, both included
  bool haveCivilisation;  // false: no side matches (the building has no type)
  int32_t civilisation;   // the side's civilisation-or-realm value that earns matchBonus
  int32_t matchBonus;
  int32_t otherBonus;  // for a rolling side whose civilisation differs
};

enum { kHostileAttitude = -20 };

// Fills disposition[0..7] from the scenario's side records and the game's dice.
void RollSideAttitudes(int32_t (&disposition)[8], const AttitudeRoll& roll);
