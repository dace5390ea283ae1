// A fingerprint of the running game's state: every live object's saved record, in id order. Two
// machines of one network game, or two runs of a game from the same seed with the same inputs,
// hold the same state exactly when their fingerprints agree (up to a hash collision).
#pragma once

#include <cstdint>
#include <string>

#include "Game/Map/InstanceId.h"

uint32_t GameStateChecksum();

// The same over what every machine of a network game holds alike: what only the machine that
// controls an object keeps of it is left out.
uint32_t SharedStateChecksum();

// One object's part of the shared fingerprint (that of an empty record when the id holds no
// object): where two machines' fingerprints differ, the objects that differ.
uint32_t SharedObjectChecksum(InstanceId id);

// That part's fields as lines of "name = value" (nested records indented), for a test to name
// the fields in which two machines differ. A kind's fields beyond those of an army, a building
// or the common object are not printed.
std::string SharedObjectDump(InstanceId id);
