// A textured quad in the world that turns toward the camera: sun and moon discs, light glows,
// thunder flashes. The quad is a four-vertex plane whose frame 0 is rewritten for each view from
// the billboard's position, size and orientation mode. Its plane can instead be filled with
// rectangles cut from textures (sprite rectangles), normalised afterwards to the unit quad.
#pragma once

#include <cstdint>

#include "Engine/ar3d/BillboardNeeds.h"
#include "Engine/ar3d/ColorRGBA.h"
#include "Platform/d3d9/D3D9Types.h"

struct Plane;
class View;
class TextureBase;

class Billboard {
public:
  uint8_t built;
  Plane* plane;  // owned unless released with keep_plane
  D3DVECTOR position;
  float width, height;
  // 0 faces the camera; 1 flat, turned with the camera's heading and roll; 2 upright, heading
  // and roll only; 3 upright, turned about z toward the camera's position.
  int16_t orientation_mode;
  float pull;          // distance moved toward the camera
  D3DVECTOR parallax;  // per-axis factors of the camera position added to the position
  float natural_width, natural_height;

  Billboard();
  virtual ~Billboard();
  Billboard(const Billboard&) = delete;
  Billboard& operator=(const Billboard&) = delete;

  // Builds the quad once; later calls on a built billboard do nothing. texture_name may be null.
  void build(D3DVECTOR at, float w, float h, const char* texture_name, int16_t mode, ColorRGBA colour, float pull_by,
             float parallax_x, float parallax_y, float parallax_z, int32_t render_mode, int32_t texture_mode,
             int32_t render_layer);
  void release(int keep_plane);
  void orient(View* view);

  void set_position(float x, float y, float z) { position = D3DVECTOR{x, y, z}; }
  void set_width(float w) { width = w; }
  void set_height(float h) { height = h; }
  float get_width() const { return width; }
  float get_height() const { return height; }
  void set_color(ColorRGBA colour);
  void get_color(ColorRGBA* out) const;
  Plane* get_plane() const { return plane; }
  // The position with pull and parallax applied, as the scene places and sorts billboards.
  void get_draw_position(D3DVECTOR* out, View* view);

  void fit_to_vertices();
  // Coordinates in texture pixels; the source rectangle's -1 means the texture's edge.
  void add_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColorRGBA colour, TextureBase* texture,
                int16_t src_left, int16_t src_top, int16_t src_right, int16_t src_bottom, int16_t rotation,
                int32_t blend);
  // target is only checked for null. False without target or sprite, or when the sprite's
  // texture is missing or not ready.
  bool add_sprite(int16_t x, int16_t y, const void* target, const SpriteRegion* sprite, int32_t blend, int16_t sub_left,
                  int16_t sub_top, int16_t sub_right, int16_t sub_bottom, int16_t extra_rotation);

private:
  // The last turn of mode 3: with the camera straight above or below there is no horizontal
  // direction to face, so the quad keeps the one it had.
  float last_yaw = 0.0f;
  // The last draw position: a camera standing on the billboard gives no direction to pull in.
  D3DVECTOR last_draw = {0.0f, 0.0f, 0.0f};
  D3DVECTOR draw_position(const D3DVECTOR& camera, bool always_parallax);
};

// The id of a named bone of the table every game starts with (case-insensitive); 0 for a name
// the table lacks.
uint32_t bone_id_by_name(const char* name);
