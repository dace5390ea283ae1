// One engine light: an ambient term, a directional, a spot or a point light. It keeps its
// parameters in engine terms, rebuilds the Direct3D light block from them only when they (or
// its frame) change, and puts itself on the device: ambient lights on a stack whose summed
// colour is the device's ambient render state, the others into one of the 8 device light slots.
// Lights are enabled and disabled in pairs around each drawing, every frame.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/d3d9/D3D9Types.h"

class TransformFrame;
class View;
class LightModifier;

enum LightType : int32_t {
  LIGHT_AMBIENT = 0,
  LIGHT_DIRECTIONAL = 1,
  LIGHT_SPOT = 2,
  LIGHT_POINT = 3,
};

constexpr int LIGHT_DEVICE_SLOTS = 8;
constexpr int LIGHT_AMBIENT_STACK = 16;
// Bits that an enabled light ORs into the open render-queue record's state flags.
constexpr uint32_t LIGHT_RECORD_AMBIENT = 2;
constexpr uint32_t LIGHT_RECORD_DIRECTIONAL = 4;
constexpr uint32_t LIGHT_RECORD_POINT = 8;
constexpr uint32_t LIGHT_RECORD_SPOT = 16;

class Light {
public:
  Light();
  ~Light();
  Light(const Light&) = delete;
  Light& operator=(const Light&) = delete;

  int32_t type;
  TransformFrame* frame;    // owned; spot and point lights only
  LightModifier* modifier;  // the animated modifier driving this light, or null

  // From here through `device_light` is the light's parameter block: copy_from copies it and
  // equals compares it byte for byte, so it holds no hidden padding (checked in Light.cpp).
  D3DVECTOR position;
  float heading, pitch, distance;  // radians; the orientation matrix's inputs
  float theta, phi;                // inner and outer cone of a spot light
  float range;
  float brightness;   // scales the colour in the device light block
  uint8_t colour[4];  // red, green, blue, alpha
  D3DVECTOR reference_position;
  float reference_range;
  float attenuation[3];
  int32_t cast_shadow;  // makes stencil shadow volumes
  uint8_t enabled;
  uint8_t suppressed;
  uint8_t bake;  // its light is baked into vertex colours
  uint8_t pad0;
  int32_t shadow_level;  // 0 no shadow map; compared with the shadow mode
  D3DMATRIX shadow_view_matrix;
  D3DMATRIX shadow_projection_matrix;
  uint8_t shadow_pass;   // 1 while this light's shadow map renders
  uint8_t shadow_valid;  // the shadow-map matrices are filled
  uint8_t pad1[2];
  D3DLIGHT9 device_light;
  // End of the parameter block.

  View* shadow_view;  // owned; made by the view's shadow pass on first use
  int32_t dirty;
  int32_t slot;      // device light slot while enabled, -1 when none
  int32_t queue_id;  // the render queue's pool id of this light's copy, 0 when none

  // Sets the type and every default; spot and point lights get a frame node (a second init
  // keeps the one they have, other types lose theirs).
  void init(int32_t light_type);
  TransformFrame* get_frame() const { return frame; }
  void set_dirty() { dirty = 1; }
  // Rebuilds the device light block when dirty or when the frame moved; true when it did.
  bool update();
  bool is_active() const;
  void enable();
  void disable();
  // Takes the other light's type, placement and parameters; never its slot or frame links.
  void copy_from(const Light& other);
  bool equals(const Light& other) const;
  int32_t get_slot() const { return slot; }
  // The scene and vertex-shader code ask for the slot under this name.
  int32_t get_device_slot() const { return slot; }
  void set_cast_shadow(int32_t on) { cast_shadow = on; }
  int32_t get_cast_shadow() const { return cast_shadow; }
  // True when the light gets no shadow map in that view.
  bool check_shadow_level(const View* view) const;

  // The summed colour of the ambient stack, each channel clamped to 255, alpha 255.
  static D3DCOLOR ambient_color();
  static int ambient_count();
  static const Light* ambient_at(int i);
  // The light enabled in a device slot, or null.
  static Light* slot_light(int slot);

private:
  static int on_frame_changed(void* light);
  void set_ambient_state();
  bool is_on_ambient_stack() const;
  void release_slot();
  bool leave_ambient_stack();
};

// A list of lights that its holder (a scene, or one scene object for its own lights) owns:
// each is made by add and deleted when it leaves the list.
Light* add_owned_light(std::vector<Light*>& lights);
// False when the light is not in the list; it is then left alone.
bool remove_owned_light(std::vector<Light*>& lights, Light* light);
void remove_owned_lights(std::vector<Light*>& lights);
// Null outside the list.
Light* owned_light_at(const std::vector<Light*>& lights, int32_t index);
// The active lights of the list go on for a drawing, and off again in the reverse order.
void enable_active_lights(const std::vector<Light*>& lights);
void disable_active_lights(const std::vector<Light*>& lights);
