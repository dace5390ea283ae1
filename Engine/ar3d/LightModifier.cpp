/*
 * Computes a new attenuation[1] from the engine clock or frame time and writes it to each attached
 * light, marking the light dirty. ModifyLightArray::update steps the modifiers and then frees
 * those with no lights, so a new modifier needs a light before the next update. Lights are
 * borrowed, not owned: they must outlive their place in the list, because detaching one reads its
 * modifier pointer.
 */
#include "Engine/ar3d/LightModifier.h"

#include "Engine/ar3d/SlotList.h"

#include <algorithm>
#include <new>

#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ilib/Util.h"
#include "Platform/win32/CRuntime.h"

ModifyLightArray modify_lights;

// Going from the last slot down keeps the remaining indices valid, since each erase takes the
// final element.
LightModifier::~LightModifier() {
  for (int32_t i = light_count(); i >= 1; --i) remove_light_at(i);
  lights.reset();
}

int32_t LightModifier::add_light(Light* light) {
  if (!lights) lights.reset(new std::vector<Light*>());
  lights->push_back(light);
  return light_count();
}

Light* LightModifier::get_light(int32_t i) const {
  return i >= 1 && i <= light_count() ? (*lights)[static_cast<size_t>(i - 1)] : nullptr;
}

// Later lights move down one slot. The back pointer is cleared only if it still names this
// modifier, so a light since handed to another one keeps its new driver.
void LightModifier::remove_light_at(int32_t i) {
  Light* light = get_light(i);
  if (i < 1 || i > light_count()) return;
  if (light && light->modifier == this) light->modifier = nullptr;
  lights->erase(lights->begin() + (i - 1));
}

void LightModifier::remove_light(Light* light) {
  for (int32_t i = light_count(); i >= 1; --i)
    if (get_light(i) == light) {
      remove_light_at(i);
      return;
    }
}

int32_t LightModifier::type_from_name(const char* name) {
  if (name && _stricmp(name, "RANDOM_ATTENUATION") == 0) return LIGHT_MODIFIER_RANDOM_ATTENUATION;
  return LIGHT_MODIFIER_NONE;
}

void LightModifier::start_phase(uint32_t clock) {
  phase_start = clock;
  // A rate of 0 would make the phase endless; such a flicker takes a one-second phase instead.
  const float per_second = rate != 0.0f ? rate : 1.0f;
  // The base length is the time needed to cross the range at the given rate: a range of 0.2 at 0.1
  // per second is 2000 ms. The random term below then gives 1750 ms for r = 0 and 2750 ms for r =
  // 1. The clamp at 1e9 leaves room for that growth within int32_t, and a reversed range gives 0.
  const double base_f = static_cast<double>(maximum - minimum) * 1000.0 / per_second;
  const int32_t base = static_cast<int32_t>(std::clamp(base_f, 0.0, 1e9));
  const float r = util.random_unit();
  const int32_t length = base + static_cast<int32_t>((r - 0.25f) * 0.5f * static_cast<float>(base));
  // A phase of 0 ms would divide by zero in the next step.
  phase_length = length > 0 ? static_cast<uint32_t>(length) : 1u;
}

void LightModifier::update() {
  if (light_count() == 0) return;
  const uint32_t clock = sys.game_time;
  if (type == LIGHT_MODIFIER_RANDOM_ATTENUATION) {
    float f = 0.0f;
    if (phase_start != 0) {
      // Counts up in a rising phase and down in a falling one. The 64-bit type lets a falling
      // phase that has overrun go negative, which ends it, where unsigned arithmetic would wrap to
      // a huge value.
      const int64_t elapsed = direction == 1 ? static_cast<int64_t>(clock) - phase_start
                                             : static_cast<int64_t>(phase_start) + phase_length - clock;
      f = phase_length ? static_cast<float>(elapsed) / static_cast<float>(phase_length) : 1.0f;
    }
    float amplitude;
    if (phase_start == 0 || f <= 0.0f) {
      amplitude = 0.0f;
      direction = 1;
      start_phase(clock);
    } else if (f < 1.0f) {
      // The fourth power keeps the flicker weak until late in the phase: f = 0.5 gives only 0.0625
      // of the range.
      amplitude = (maximum - minimum) * f * f * f * f;
    } else {
      amplitude = maximum - minimum;
      direction = -1;
      start_phase(clock);
    }
    const float r = util.random_unit();
    const float value = static_cast<float>(Util::clamp_float(minimum + (r - 0.5f) * amplitude, minimum, maximum));
    for (Light* light : *lights) {
      light->attenuation[1] = value;
      light->set_dirty();
    }
  } else if (type == LIGHT_MODIFIER_RAMP) {
    // The first light steers the whole group. Comparing for equality relies on the clamp below
    // ending exactly on a bound.
    const float first = (*lights)[0]->attenuation[1];
    if (first == minimum) direction = 1;
    if (first == maximum) direction = -1;
    const float step = static_cast<float>(sys.game_frame_time) * rate / 1000.0f * static_cast<float>(direction);
    for (Light* light : *lights) {
      light->attenuation[1] = static_cast<float>(Util::clamp_float(light->attenuation[1] + step, minimum, maximum));
      light->set_dirty();
    }
  }
}

ModifyLightArray::~ModifyLightArray() { clear(); }

int32_t ModifyLightArray::add_modifier() {
  std::unique_ptr<LightModifier> m(new (std::nothrow) LightModifier());
  if (!m) return 0;
  // Sets direction to 1. With 0, a ramp starting between its bounds would have a step of 0 and
  // never move.
  m->reset();
  return place_in_slot(slots, free_slots, std::move(m));
}

LightModifier* ModifyLightArray::get(int32_t slot) const {
  return slot >= 1 && slot <= slot_count() ? slots[static_cast<size_t>(slot - 1)].get() : nullptr;
}

void ModifyLightArray::update() {
  for (int32_t i = slot_count(); i >= 1; --i) {
    LightModifier* m = get(i);
    if (!m) continue;
    m->update();
    if (m->light_count() == 0) remove(i);
  }
}

void ModifyLightArray::remove(int32_t slot) {
  if (!get(slot)) return;
  slots[static_cast<size_t>(slot - 1)].reset();
  free_slots.push_back(slot);
}

// If several modifiers share a key, the one in the highest slot is returned. A key that was not
// set is 0.
LightModifier* ModifyLightArray::find(int32_t key) const {
  for (int32_t i = slot_count(); i >= 1; --i)
    if (LightModifier* m = get(i); m && m->key == key) return m;
  return nullptr;
}

void ModifyLightArray::clear() {
  for (size_t i = slots.size(); i > 0; --i) slots[i - 1].reset();
  slots.clear();
  free_slots.clear();
}
