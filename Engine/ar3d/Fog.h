// A view's fog. The view keeps the settings and forwards them here; before each draw that
// wants fog the view asks for it, and the fog turns that into device fog (mode 2: linear
// vertex or table fog) or into a lookup texture on a texture stage with the vertex-shader
// constant "fog_constant" (mode 4: a distance ramp; mode 8: a height-band table that depends
// on the viewer's height). The lookup textures come from a creation hook that makes none, so
// modes 4 and 8 stay without effect; their fill rules are kept for the texel layout.
#pragma once

#include <cstdint>

#include "Platform/d3d9/D3D9.h"

enum FogMode : int32_t {
  FOG_DEVICE = 2,
  FOG_RAMP = 4,
  FOG_HEIGHT_BAND = 8,
};

class Fog {
public:
  Fog() { construct(); }
  ~Fog() { release(); }
  Fog(const Fog&) = delete;
  Fog& operator=(const Fog&) = delete;

  IDirect3DTexture9* table;
  int32_t table_height, table_width;
  int32_t table_valid;
  D3DCOLOR band_color;
  float band_bottom, band_density, band_top;
  float box_low, box_high;  // heights (z) of the scene box the table was built for
  float box_extent;         // length of that box's diagonal
  float last_viewer_z;
  IDirect3DTexture9* ramp;
  int32_t ramp_height, ramp_width;
  int32_t ramp_valid;
  D3DCOLOR fog_color;
  uint8_t device_fog_on;  // what D3DRS_FOGENABLE was last set to
  float fog_start, fog_end;

  void construct();
  void init();
  void release();
  void set_params(D3DCOLOR colour, float start, float end);
  void set_band(D3DCOLOR colour, float density, float bottom, float top, const D3DVECTOR& box_min,
                const D3DVECTOR& box_max);
  // Sets the device up for the next draws in that mode; stage -1 means the draw has no free
  // texture stage.
  void apply(int32_t mode, int32_t stage, float viewer_x, float viewer_y, float viewer_z);
  void disable();
  void begin_frame();
  // The views name the same operations so.
  void set_range(D3DCOLOR colour, float start, float end) { set_params(colour, start, end); }
  void set_height_band(D3DCOLOR colour, float density, float bottom, float top, const D3DVECTOR& box_min,
                       const D3DVECTOR& box_max) {
    set_band(colour, density, bottom, top, box_min, box_max);
  }
  void enable(int32_t mode, int32_t stage, const D3DVECTOR& viewer) {
    apply(mode, stage, viewer.x, viewer.y, viewer.z);
  }

  // The fog modes this device can show.
  static int32_t supported_modes();
  int ensure_ramp(int32_t width, int32_t height);
  int ensure_table(int32_t width, int32_t height);
  // The creation hook of the lookup textures: it makes none.
  static int make_lookup_texture(IDirect3DTexture9** out, int32_t width, int32_t height);
  int fill_ramp();
  int fill_table(float viewer_z);

private:
  // A lookup texture of the size in `texture` (made anew, and marked unfilled, when the size
  // changed). 0 when none could be made; the old one then stays.
  static int ensure_lookup(IDirect3DTexture9*& texture, int32_t& valid, int32_t& texture_width, int32_t& texture_height,
                           int32_t width, int32_t height);
  static void bind(int32_t stage, IDirect3DTexture9* texture);
  static void set_fog_constant(const float (&value)[4]);
};
