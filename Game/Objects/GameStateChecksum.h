// A fingerprint of the running game's state: every live object's saved record, in id order, less
// what the records' field lists mark as each machine's own (its drawing, its numbering, its
// selection). Two runs of a game from the same seed with the same inputs hold the same state
// exactly when their fingerprints agree (up to a hash collision); two machines of one network
// game, when their shared fingerprints do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Game/Map/InstanceId.h"

uint32_t GameStateChecksum();

// The same over what every machine of a network game holds alike: the fields that the stored
// records' field lists mark as the controlling machine's (StoredHolder) are left out.
uint32_t SharedStateChecksum();

// One object's part of the shared fingerprint (that of an empty record when the id holds no
// object): where two machines' fingerprints differ, the objects that differ.
uint32_t SharedObjectChecksum(InstanceId id);

// That part's fields as lines of "path = value", the path naming the field in the object's
// record (nested records joined by '.', a path met again numbered "#2", "#3"...): what a machine
// gives another to find where they part. An empty slot is the one line "none = none".
std::string SharedObjectDump(InstanceId id);

// Where the machines named part over an object, from each one's SharedObjectDump: a line per
// field that differs, naming the object, the field and every machine's value ("(absent)" where
// a machine's record has no such field). Empty when they agree.
std::string DesyncReport(InstanceId id, const std::vector<std::string>& machines,
                         const std::vector<std::string>& dumps);
