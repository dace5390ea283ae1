// A texture cast onto the surfaces of an actor or a scene object's plane from above, like a
// slide projector: an orthographic projection from a point with its own orientation, size,
// optional spin and intensity. Its owner binds the texture to a stage and gives that stage the
// projector's texture matrix, which maps camera-space positions to texture coordinates.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/d3d9/D3D9Types.h"

struct Plane;
struct PlaneMaterial;
class TextureBase;
class View;
struct D3DXMATRIX;

class TextureProjector {
public:
  int32_t kind;  // 0 orthographic; other kinds make no matrix
  D3DVECTOR position;
  float heading, pitch, roll;  // radians, as a camera's
  float width, height;         // the projected area in world units
  TextureBase* texture;        // one reference held
  float spin;                  // radians per engine millisecond about the projection axis
  float intensity;             // handed to the pixel shader with the texture

  TextureProjector();
  ~TextureProjector();
  TextureProjector(const TextureProjector&) = delete;
  TextureProjector& operator=(const TextureProjector&) = delete;

  void release_texture();
  void set_texture(TextureBase* t);
  // The texture matrix for camera-space positions; inverse_view maps camera to world. Other
  // kinds than 0 leave m as it was.
  void compute_matrix(D3DMATRIX inverse_view, D3DMATRIX* m) const;
  // The same at a given engine time in milliseconds.
  void compute_matrix_at(const D3DMATRIX& inverse_view, uint32_t time, D3DMATRIX* m) const;
  // The visibility sphere's radius about the position.
  float visibility_radius() const { return 1.5f * (width > height ? width : height); }
};

// The spin's angle at an engine time: the time is reduced modulo one turn's period first, so
// that the angle stays exact however long the engine has run.
float projector_spin_angle(float spin, uint32_t time);

// The start of a pass that casts projectors onto a plane: the texture stages it may use (at most
// four) and the inverse of the view's matrix, from which each projector's texture matrix is
// made. False when the device has no stage or the view no inverse: there is nothing to draw.
bool begin_projector_pass(View* view, int* stages, D3DXMATRIX* inverse_view);

// The material a projector pass draws a plane with, its textures and their stages still to come.
void init_projector_material(PlaneMaterial* m, uint32_t raster_state);

// A plane's own materials, kept aside while a projector pass draws it with its own, and put
// back when the pass ends.
class SavedMaterials {
public:
  explicit SavedMaterials(Plane* plane);
  ~SavedMaterials();
  SavedMaterials(const SavedMaterials&) = delete;
  SavedMaterials& operator=(const SavedMaterials&) = delete;

private:
  Plane* plane_;
  std::vector<PlaneMaterial> saved_;
};
