// Stored fields of the game data records: they are read and written as the scenario records'
// are, one by one, little-endian, at their stated widths, and a reader remembers the first
// short read, so a loader reads its whole record into a copy and takes it only when every
// field was there.
#pragma once

#include <cstdint>

#include "Game/Session/StoredFields.h"

// The version of scenarios and saved games written now; older ones stay readable.
const int32_t kGameDataSaveVersion = 91;

using cFieldReader = FieldReader;
using cFieldWriter = FieldWriter;
