// Animated drivers of the linear attenuation of groups of lights: a random flicker or a steady
// ramp between two values. The engine keeps every modifier in one global array whose update
// runs once per engine tick.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class Light;

enum LightModifierType : int32_t {
  LIGHT_MODIFIER_NONE = 0,
  LIGHT_MODIFIER_RANDOM_ATTENUATION = 1,
  LIGHT_MODIFIER_RAMP = 2,
};

class LightModifier {
public:
  int32_t type = 0;
  int32_t key = 0;
  int32_t direction = 0;  // 1 rising, -1 falling
  float minimum = 0.0f, maximum = 0.0f;
  float rate = 0.0f;  // attenuation units per second; also sets the flicker's phase length
  uint32_t phase_start = 0;
  uint32_t phase_length = 0;
  std::unique_ptr<std::vector<Light*>> lights;  // made on the first add

  LightModifier() = default;
  ~LightModifier();
  LightModifier(const LightModifier&) = delete;
  LightModifier& operator=(const LightModifier&) = delete;

  void reset() { direction = 1; }
  void set_type(int32_t t) { type = t; }
  void set_range(float lo, float hi, float r) {
    minimum = lo;
    maximum = hi;
    rate = r;
  }
  // The light's 1-based slot.
  int32_t add_light(Light* light);
  int32_t light_count() const { return lights ? static_cast<int32_t>(lights->size()) : 0; }
  Light* get_light(int32_t i) const;
  void remove_light_at(int32_t i);
  void remove_light(Light* light);
  static int32_t type_from_name(const char* name);
  void update();

private:
  void start_phase(uint32_t clock);
};

class ModifyLightArray {
public:
  ModifyLightArray() = default;
  virtual ~ModifyLightArray();
  ModifyLightArray(const ModifyLightArray&) = delete;
  ModifyLightArray& operator=(const ModifyLightArray&) = delete;

  virtual void idle() {}
  // The new modifier's 1-based slot.
  virtual int32_t add_modifier();
  virtual void update();
  void remove(int32_t slot);
  LightModifier* find(int32_t key) const;
  LightModifier* get(int32_t slot) const;
  int32_t slot_count() const { return static_cast<int32_t>(slots.size()); }
  void clear();

private:
  std::vector<std::unique_ptr<LightModifier>> slots;
  std::vector<int32_t> free_slots;  // the most recently freed is reused first
};

extern ModifyLightArray modify_lights;
