// The engine side of water: a list of water zones (map areas with a few values and up to two
// particle scripts each) and 64 shared reflection render targets keyed by water height. Water
// surfaces within 10 units of one height share one reflection texture, counted by reference.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class TextureRenderTarget;

constexpr int WATER_REFLECTION_SLOTS = 64;
constexpr float WATER_REFLECTION_TOLERANCE = 10.0f;
constexpr int32_t WATER_REFLECTION_SIZE = 1024;
constexpr int WATER_ZONE_SCRIPTS = 2;

struct WaterZone {
  int16_t id = 0;
  uint8_t kind = 0;
  uint8_t active = 0;
  float area[9] = {};  // [0], [1] minimum x, y; [3], [4] maximum x, y
  int32_t value_a = 0, value_b = 0;
  int32_t scripts[WATER_ZONE_SCRIPTS] = {};
  int32_t script_count = 0;
  int32_t value_c = 0, value_d = 0;
  int32_t reserved = 0;

  // Looks up name + ".TXT" in the particle script library (0 when it is not there). False,
  // storing nothing, when the zone holds its two scripts already.
  bool add_script(const char* name);
  void clear();
};

struct ReflectionTarget {
  TextureRenderTarget* texture = nullptr;  // one reference held
  uint8_t flag = 0;
  float height = 0.0f;
  int32_t users = 0;

  ~ReflectionTarget() { release(); }
  void release();
};

class WaterZones {
public:
  WaterZones() = default;
  ~WaterZones() { clear(); }
  WaterZones(const WaterZones&) = delete;
  WaterZones& operator=(const WaterZones&) = delete;

  int32_t add_zone(uint8_t kind, int32_t flag, const float area[9], int32_t value_a, int32_t value_b, int32_t value_c,
                   int32_t value_d);
  void remove_zone(int32_t id);
  WaterZone* find_zone(float x, float y, int32_t margin) const;
  WaterZone* get_zone(int32_t id) const;

  // Null when all 64 slots hold other heights or the target could not be made.
  TextureRenderTarget* acquire_reflection(float height);
  void release_reflection(float height);
  // Empties the table at the start of the 3D application, releasing what it still held.
  void reset_reflections();
  void clear();
  const ReflectionTarget* reflection(int slot) const {
    return slot >= 1 && slot <= WATER_REFLECTION_SLOTS ? reflections[slot - 1].get() : nullptr;
  }

private:
  int find_reflection(float height) const;  // 0-based, -1 none
  std::vector<std::unique_ptr<WaterZone>> zones;
  std::vector<int32_t> free_slots;
  std::unique_ptr<ReflectionTarget> reflections[WATER_REFLECTION_SLOTS];
};

extern WaterZones water_zones;
