#include "Engine/ar3d/PlaneNeeds.h"

// The device layer fills the world record; the game fills the setting hook at start-up.

int32_t DeviceWorldRecord::world_state = DEVICE_WORLD_IDENTITY;
D3DMATRIX DeviceWorldRecord::object_matrix = {};
uint8_t DeviceWorldRecord::transforms_stale = 1;
float DeviceWorldRecord::distance_scale = 1.0f;
float DeviceWorldRecord::bump_light[3] = {};

int32_t (*reflection_setting_hook)() = nullptr;
int32_t game_reflection_setting() { return reflection_setting_hook ? reflection_setting_hook() : 0; }
