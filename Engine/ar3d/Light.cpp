/*
 * Turns a light's engine parameters into a Direct3D light block and moves the light on and off the
 * device. Setters and frame callbacks only raise a dirty flag; enable runs update first, which
 * rebuilds the block if needed, and then takes a device slot or a place on the program-wide
 * ambient stack. Slots are shared through the render device's table, and a light counts as on only
 * while its own slot number and that table entry agree. The list helpers at the end own their
 * lights and switch the active ones in order.
 */
#include "Engine/ar3d/Light.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "Engine/ar3d/LightModifier.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VertexShaderSystem.h"
#include "Engine/ar3d/View.h"

namespace {

// The program-wide ambient stack, in order of enabling.
Light* g_ambient[LIGHT_AMBIENT_STACK];
// Both the entry count and the next free index; pointers left at or above it are stale and must
// not be read.
int g_ambient_top = 0;

// Light is standard-layout (offsetof is meaningful) and its parameter block is packed: a
// byte-wise copy and compare then see only the fields themselves, never stale padding.
constexpr size_t kBlockBegin = offsetof(Light, position);
constexpr size_t kBlockEnd = offsetof(Light, device_light) + sizeof(D3DLIGHT9);
// A field added to the block must have its size added to this sum, or the build stops here.
static_assert(kBlockEnd - kBlockBegin ==
                  3 * 4 + 3 * 4 + 2 * 4 + 4 + 4 + 4 + 3 * 4 + 4 + 3 * 4 + 4 + 4 + 4 + 2 * 64 + 4 + sizeof(D3DLIGHT9),
              "the light's parameter block has hidden padding");
static_assert(offsetof(Light, shadow_view) == kBlockEnd, "the parameter block ends with the device light block");

constexpr float kHalfPi = 1.5707964f;

// Brightness scales red, green and blue but not alpha, and nothing is clamped: a channel of 128 at
// brightness 2 gives 256 / 255, slightly above 1.
D3DCOLORVALUE scaled(const uint8_t* c, float brightness) {
  return D3DCOLORVALUE{c[0] * brightness / 255.0f, c[1] * brightness / 255.0f, c[2] * brightness / 255.0f,
                       c[3] / 255.0f};
}

void mark_record(uint32_t bits) {
  if (RenderDevice::queue_record_flags) *RenderDevice::queue_record_flags |= bits;
}

void mark_shaders(uint32_t bits) {
  if (VertexShaderSystem* vss = VertexShaderSystem::instance()) vss->dirty |= bits;
}

}  // namespace

// Zeroing the whole object is possible because it has no virtual functions or members with
// constructors. Slot needs its own value, since 0 is a valid device slot. Until init runs, enabled
// is 0 and the light is inactive.
Light::Light() {
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  slot = -1;
}

Light::~Light() {
  // A light destroyed while on the device would leave the slot table or the ambient stack
  // pointing at freed memory, whatever its type was changed to since it was enabled.
  release_slot();
  if (leave_ambient_stack()) set_ambient_state();
  delete frame;
  // The modifier is not owned, so it is told to remove this light instead of being deleted.
  if (modifier) modifier->remove_light(this);
  delete shadow_view;
}

int Light::on_frame_changed(void* light) {
  static_cast<Light*>(light)->set_dirty();
  return 0;
}

void Light::init(int32_t light_type) {
  type = light_type;
  if (type == LIGHT_SPOT || type == LIGHT_POINT) {
    if (!frame) {
      frame = new TransformFrame();
      frame->init(this, &Light::on_frame_changed);
    }
  } else {
    delete frame;
    frame = nullptr;
  }
  // Clears only the parameter block; slot, modifier, shadow view and queue id lie outside it and
  // survive a second init.
  std::memset(reinterpret_cast<char*>(this) + kBlockBegin, 0, kBlockEnd - kBlockBegin);
  position = D3DVECTOR{0, 0, 0};
  heading = 0.0f;
  pitch = kHalfPi;
  distance = 0.0f;
  theta = phi = kHalfPi;
  range = 10000.0f;
  brightness = 1.0f;
  // The default colour is packed with alpha in the top byte, then red, green and blue; the array
  // holds red first and alpha last.
  colour[0] = (PLANE_DEFAULT_COLOR >> 16) & 0xFF;
  colour[1] = (PLANE_DEFAULT_COLOR >> 8) & 0xFF;
  colour[2] = PLANE_DEFAULT_COLOR & 0xFF;
  colour[3] = PLANE_DEFAULT_COLOR >> 24;
  reference_position = position;
  reference_range = range;
  attenuation[0] = 1.0f;
  attenuation[1] = 1.0f;
  attenuation[2] = 0.0f;
  cast_shadow = 0;
  enabled = 1;
  suppressed = 0;
  shadow_level = type == LIGHT_DIRECTIONAL ? 1 : 0;
  shadow_valid = 0;
  dirty = 1;
}

bool Light::update() {
  // The frame is asked even when the light is already dirty, and its movement alone is enough to
  // force a rebuild.
  if (frame && frame->update()) dirty = 1;
  if (!dirty) return false;
  std::memset(&device_light, 0, sizeof device_light);
  D3DMATRIX m;
  matrix_from_camera_angles(m, heading, pitch, 0.0f, distance);
  matrix_multiply_translation(m, position);
  const D3DMATRIX* placed = &m;
  if (frame) {
    // The matrix built from the angles and position becomes the frame's local one, and the light
    // is placed by the frame's world matrix, so position and direction below are read from that
    // result.
    frame->local = m;
    frame->invalidate();
    placed = frame->get_world_matrix();
  }
  const D3DCOLORVALUE black{0.0f, 0.0f, 0.0f, 1.0f};
  const D3DCOLORVALUE lit = scaled(colour, brightness);
  switch (type) {
    case LIGHT_AMBIENT:
      // Direct3D has no ambient light type, so the block is a directional one whose colour sits in
      // the ambient term alone.
      device_light.Type = D3DLIGHT_DIRECTIONAL;
      device_light.Ambient = lit;
      device_light.Diffuse = device_light.Specular = black;
      break;
    case LIGHT_SPOT: device_light.Type = D3DLIGHT_SPOT; break;
    case LIGHT_POINT: device_light.Type = D3DLIGHT_POINT; break;
    default: device_light.Type = D3DLIGHT_DIRECTIONAL; break;
  }
  if (type != LIGHT_AMBIENT) {
    device_light.Ambient = black;
    device_light.Diffuse = device_light.Specular = lit;
  }
  matrix_get_translation(device_light.Position, *placed);
  matrix_get_axis_z(device_light.Direction, *placed);
  device_light.Range = range;
  device_light.Falloff = 1.0f;
  device_light.Attenuation0 = attenuation[0];
  device_light.Attenuation1 = attenuation[1];
  device_light.Attenuation2 = attenuation[2];
  device_light.Theta = theta;
  device_light.Phi = phi;
  // Cleared last, so that a frame callback raised during the rebuild cannot leave the light dirty.
  dirty = 0;
  return true;
}

bool Light::is_on_ambient_stack() const {
  for (int i = 0; i < g_ambient_top; ++i)
    if (g_ambient[i] == this) return true;
  return false;
}

bool Light::is_active() const {
  if (!enabled || suppressed || type < LIGHT_AMBIENT || type > LIGHT_POINT) return false;
  // A spot or point light without a frame, as when its type was changed without init, counts as
  // inactive.
  return (type != LIGHT_SPOT && type != LIGHT_POINT) || frame != nullptr;
}

void Light::set_ambient_state() {
  if (RenderDevice::device) RenderDevice::device->SetRenderState(D3DRS_AMBIENT, ambient_color());
  mark_record(LIGHT_RECORD_AMBIENT);
}

void Light::enable() {
  // Must come first, because SetLight below sends the block as it stands.
  update();
  if (type == LIGHT_AMBIENT) {
    // Enabling twice counts once, and a full stack refuses the light rather than overrun.
    if (!is_on_ambient_stack()) {
      if (g_ambient_top >= LIGHT_AMBIENT_STACK) return;
      g_ambient[g_ambient_top++] = this;
    }
    set_ambient_state();
    return;
  }
  IDirect3DDevice9* device = RenderDevice::device;
  if (slot >= 0 && slot_light(slot) == this) {
    // Already on: a second enable only brings the device block up to date, so the light never
    // holds two slots of which disable could give back only one.
    if (device) device->SetLight(static_cast<DWORD>(slot), &device_light);
    return;
  }
  // Any number still held here no longer matches the table, so it is dropped before a new slot is
  // requested.
  slot = -1;
  const int s = RenderDevice::alloc_light_slot();
  if (s < 0 || s >= LIGHT_DEVICE_SLOTS) return;
  // With no device, or when either call fails, the slot goes back and the light stays off with
  // slot -1.
  if (!device || FAILED(device->SetLight(static_cast<DWORD>(s), &device_light)) ||
      FAILED(device->LightEnable(static_cast<DWORD>(s), TRUE))) {
    RenderDevice::free_light_slot(s);
    return;
  }
  slot = s;
  RenderDevice::light_slots[s] = this;
  mark_shaders(0x2 | 0x4 | 0x8 | 0x10);
  mark_record(type == LIGHT_DIRECTIONAL ? LIGHT_RECORD_DIRECTIONAL
              : type == LIGHT_SPOT      ? LIGHT_RECORD_SPOT
                                        : LIGHT_RECORD_POINT);
}

// Goes by the current type, so the type must not change between enable and disable.
void Light::disable() {
  if (type != LIGHT_AMBIENT) {
    release_slot();
    return;
  }
  leave_ambient_stack();
  set_ambient_state();
}

void Light::release_slot() {
  if (slot < 0) return;
  if (slot_light(slot) != this) {
    // The table was emptied under us (a new device): the slot is someone else's now.
    slot = -1;
    return;
  }
  // The device light is switched off before its slot is freed for another light to take.
  if (RenderDevice::device) RenderDevice::device->LightEnable(static_cast<DWORD>(slot), FALSE);
  RenderDevice::free_light_slot(slot);
  slot = -1;
  mark_shaders(0x2);
}

bool Light::leave_ambient_stack() {
  // Searching from the top finds the latest light first, which suits disabling in reverse order.
  // Later entries move down to keep the order: removing B from A, B, C copies C to index 1 and
  // leaves a count of 2.
  for (int i = g_ambient_top - 1; i >= 0; --i) {
    if (g_ambient[i] != this) continue;
    for (int j = i; j + 1 < g_ambient_top; ++j) g_ambient[j] = g_ambient[j + 1];
    --g_ambient_top;
    return true;
  }
  return false;
}

void Light::copy_from(const Light& other) {
  if (&other == this) return;
  type = other.type;
  if (other.frame) {
    if (!frame) {
      frame = new TransformFrame();
      frame->init(this, &Light::on_frame_changed);
    } else {
      frame->detach();
    }
    frame->local = *other.frame->get_world_matrix();
    frame->invalidate();
  } else {
    delete frame;
    frame = nullptr;
  }
  std::memcpy(reinterpret_cast<char*>(this) + kBlockBegin, reinterpret_cast<const char*>(&other) + kBlockBegin,
              kBlockEnd - kBlockBegin);
  // The device block was copied too, but it is rebuilt at the next update for this light's own
  // frame.
  dirty = 1;
}

// Frames are not compared, but the device block is, so equal parameters still differ when only one
// light has been updated. Being bytewise, it also tells 0.0 from -0.0.
bool Light::equals(const Light& other) const {
  return type == other.type &&
         std::memcmp(reinterpret_cast<const char*>(this) + kBlockBegin,
                     reinterpret_cast<const char*>(&other) + kBlockBegin, kBlockEnd - kBlockBegin) == 0;
}

bool Light::check_shadow_level(const View* view) const {
  const int32_t shadows = game_shadow_quality();
  if (shadows == 0 || (view && view->suppress_shadow_maps) || shadow_level == 0) return true;
  const int32_t shadow_mode = 2;
  // Levels 1 and 2 give false, so the light gets a shadow map; level 3 and above give true.
  return shadow_level > shadow_mode;
}

// Sums the raw colours, without brightness. Sixteen lights reach at most 4080 per channel, so the
// sums cannot overflow: reds of 200 and 100 make 300, stored as 255. An empty stack gives opaque
// black.
D3DCOLOR Light::ambient_color() {
  if (g_ambient_top == 0) return 0xFF000000u;
  uint32_t r = 0, g = 0, b = 0;
  for (int i = 0; i < g_ambient_top; ++i) {
    r += g_ambient[i]->colour[0];
    g += g_ambient[i]->colour[1];
    b += g_ambient[i]->colour[2];
  }
  if (r > 254) r = 255;
  if (g > 254) g = 255;
  if (b > 254) b = 255;
  return 0xFF000000u | r << 16 | g << 8 | b;
}

int Light::ambient_count() { return g_ambient_top; }

const Light* Light::ambient_at(int i) { return i >= 0 && i < g_ambient_top ? g_ambient[i] : nullptr; }

Light* Light::slot_light(int s) {
  // The range test lets callers pass -1, the number of a light without a slot, and get null.
  return s >= 0 && s < LIGHT_DEVICE_SLOTS ? static_cast<Light*>(RenderDevice::light_slots[s]) : nullptr;
}

Light* add_owned_light(std::vector<Light*>& lights) {
  Light* l = new Light();
  lights.push_back(l);
  return l;
}

bool remove_owned_light(std::vector<Light*>& lights, Light* light) {
  auto it = std::find(lights.begin(), lights.end(), light);
  if (it == lights.end()) return false;
  // Only the first match is erased, so a light must be listed once; a second entry would dangle
  // after the delete.
  lights.erase(it);
  delete light;
  return true;
}

void remove_owned_lights(std::vector<Light*>& lights) {
  while (!lights.empty()) {
    Light* l = lights.back();
    // Each pointer leaves the list before its light is deleted, so the list never holds a freed
    // light.
    lights.pop_back();
    delete l;
  }
}

Light* owned_light_at(const std::vector<Light*>& lights, int32_t index) {
  // The negative test comes before the cast, which would turn -1 into a huge index.
  if (index < 0 || static_cast<size_t>(index) >= lights.size()) return nullptr;
  return lights[static_cast<size_t>(index)];
}

void enable_active_lights(const std::vector<Light*>& lights) {
  for (Light* l : lights)
    if (l->is_active()) l->enable();
}

void disable_active_lights(const std::vector<Light*>& lights) {
  // The index is tested before it is decremented, so three lights run 2, 1, 0 and an empty list
  // does not wrap round. Activity is checked again here, so it must not change between the two
  // calls.
  for (size_t i = lights.size(); i-- > 0;)
    if (lights[i]->is_active()) lights[i]->disable();
}
