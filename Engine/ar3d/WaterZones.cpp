/*
 * Keeps two independent tables for water: zones looked up by id or by map position, and reflection
 * textures shared between surfaces of nearly equal height. Zone ids are slot numbers starting at
 * 1, and a removed zone leaves an empty slot, so other ids stay valid until clear(). Reflections
 * are counted: each successful acquire_reflection needs a release_reflection, and the last one
 * frees the texture. Both clear() and reset_reflections() drop textures whatever their count.
 */
#include "Engine/ar3d/WaterZones.h"

#include "Engine/ar3d/SlotList.h"

#include <cstdio>
#include <new>

#include "Engine/ParticleScriptLibrary.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/TextureRenderTarget.h"

WaterZones water_zones;

bool WaterZone::add_script(const char* name) {
  if (script_count >= WATER_ZONE_SCRIPTS) return false;
  char file[80];
  // A null name becomes just ".TXT", and a name too long for the buffer is cut off, still
  // terminated.
  std::snprintf(file, sizeof file, "%s.TXT", name ? name : "");
  scripts[script_count++] = ParticleScriptLibrary::find(file);
  return true;
}

void WaterZone::clear() {
  script_count = 0;
  value_c = value_d = 0;
  reserved = 0;
}

void ReflectionTarget::release() {
  if (texture) TextureManager::release(texture);
  texture = nullptr;
}

int32_t WaterZones::add_zone(uint8_t kind, int32_t, const float area[9], int32_t value_a, int32_t value_b,
                             int32_t value_c, int32_t value_d) {
  std::unique_ptr<WaterZone> z(new (std::nothrow) WaterZone());
  // An id must fit the zone's int16_t, so the list stops growing at 32767 entries; a freed slot
  // can still be reused then. 0 means failure, as ids start at 1.
  if (!z || (free_slots.empty() && zones.size() >= INT16_MAX)) return 0;
  z->kind = kind;
  z->active = 1;
  for (int i = 0; i < 9; ++i) z->area[i] = area ? area[i] : 0.0f;
  z->value_a = value_a;
  z->value_b = value_b;
  z->value_c = value_c;
  z->value_d = value_d;
  // The raw pointer is taken first because z is empty after the move, and the id is known only
  // once the zone is placed.
  WaterZone* placed = z.get();
  const int32_t slot = place_in_slot(zones, free_slots, std::move(z));
  placed->id = static_cast<int16_t>(slot);
  return slot;
}

WaterZone* WaterZones::get_zone(int32_t id) const {
  return id >= 1 && id <= static_cast<int32_t>(zones.size()) ? zones[static_cast<size_t>(id - 1)].get() : nullptr;
}

void WaterZones::remove_zone(int32_t id) {
  WaterZone* z = get_zone(id);
  if (!z) return;
  z->clear();
  zones[static_cast<size_t>(id - 1)].reset();
  free_slots.push_back(id);
}

WaterZone* WaterZones::find_zone(float x, float y, int32_t margin) const {
  const float m = static_cast<float>(margin);
  // Searched from the end, so where zones overlap the highest id wins. The margin widens all
  // sides: x from 100 to 200 with margin 10 accepts 90 to 210.
  for (size_t i = zones.size(); i > 0; --i) {
    WaterZone* z = zones[i - 1].get();
    if (z && z->area[0] - m <= x && x <= z->area[3] + m && z->area[1] - m <= y && y <= z->area[4] + m) return z;
  }
  return nullptr;
}

int WaterZones::find_reflection(float h) const {
  for (int i = 0; i < WATER_REFLECTION_SLOTS; ++i) {
    const ReflectionTarget* r = reflections[i].get();
    if (r && h - r->height >= -WATER_REFLECTION_TOLERANCE && h - r->height <= WATER_REFLECTION_TOLERANCE) return i;
  }
  return -1;
}

TextureRenderTarget* WaterZones::acquire_reflection(float h) {
  const int found = find_reflection(h);
  if (found >= 0) {
    ++reflections[found]->users;
    return reflections[found]->texture;
  }
  for (auto& slot : reflections) {
    if (slot) continue;
    std::unique_ptr<ReflectionTarget> r(new (std::nothrow) ReflectionTarget());
    if (!r) return nullptr;
    r->texture = TextureManager::create_render_target();
    if (!r->texture) return nullptr;
    r->texture->create(WATER_REFLECTION_SIZE, WATER_REFLECTION_SIZE, 1, D3DFMT_UNKNOWN);
    r->height = h;
    r->users = 1;
    // The slot is filled only once the texture exists, so an earlier failure leaves the table
    // unchanged.
    slot = std::move(r);
    return slot->texture;
  }
  // Every slot holds another height: this water goes without a reflection.
  return nullptr;
}

void WaterZones::release_reflection(float h) {
  const int found = find_reflection(h);
  if (found < 0) return;
  // Resetting the slot runs the destructor, which gives the texture back to the manager and leaves
  // the slot open for another height.
  if (--reflections[found]->users <= 0) reflections[found].reset();
}

void WaterZones::reset_reflections() {
  for (auto& slot : reflections) slot.reset();
}

void WaterZones::clear() {
  for (size_t i = zones.size(); i > 0; --i)
    if (zones[i - 1]) zones[i - 1]->clear();
  zones.clear();
  free_slots.clear();
  for (int i = WATER_REFLECTION_SLOTS; i >= 1; --i) reflections[i - 1].reset();
}
