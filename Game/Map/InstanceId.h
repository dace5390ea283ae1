// The id of a live object on the map. The scenario's records and the map's cells keep objects by
// it, so it belongs with the map rather than with the objects it names.
#pragma once

#include <cstdint>

// An InstanceId: 0..99999 names a slot of the instance table, -1 none.
using InstanceId = int32_t;
constexpr InstanceId kNoInstance = -1;
constexpr int32_t kMaxInstances = 100000;
inline bool IsValidInstanceId(int32_t id) { return id >= 0 && id < kMaxInstances; }
