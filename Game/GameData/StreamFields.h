// The game data records are stored through the shared field lists (Game/Scenario/StoredFields.h);
// this names the version they are written at now.
#pragma once

#include <cstdint>

#include "Game/Scenario/StoredFields.h"

// The version of scenarios and saved games written now; older ones stay readable.
const int32_t kGameDataSaveVersion = 91;
