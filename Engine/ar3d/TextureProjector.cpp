/*
 * Turns a projector's placement into the texture matrix for camera-space positions, and brackets
 * the pass that draws with it. The inverse view from begin_projector_pass feeds the matrix
 * methods, while a SavedMaterials must live as long as the plane wears the pass's materials. A
 * projector keeps its texture reference until the texture is replaced, released or the projector
 * destroyed.
 */
#include "Engine/ar3d/TextureProjector.h"

#include <algorithm>
#include <cmath>

#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ar3d/View.h"
#include "Platform/d3dx/D3DX9Math.h"

namespace {
// The projector stands this far back along its axis from its position.
constexpr float BACK_OFF = 200.0f;
constexpr float NEAR_PLANE = 50.0f;
// Measured from the backed-off point: depth 0 to 1 runs from 150 units before the position (50 -
// 200) to 3800 beyond it.
constexpr float FAR_PLANE = 4000.0f;
}  // namespace

TextureProjector::TextureProjector()
    : kind(0),
      position{0, 0, 0},
      heading(0),
      pitch(0),
      roll(0),
      width(0),
      height(0),
      texture(nullptr),
      spin(0),
      intensity(1.0f) {}

TextureProjector::~TextureProjector() { release_texture(); }

void TextureProjector::release_texture() {
  if (!texture) return;
  TextureBase* old = texture;
  texture = nullptr;
  TextureManager::release(old);
}

void TextureProjector::set_texture(TextureBase* t) {
  // The new reference first: setting the texture already held must not free it in between.
  if (t) TextureManager::add_ref(t);
  TextureBase* old = texture;
  texture = t;
  if (old) TextureManager::release(old);
}

float projector_spin_angle(float spin, uint32_t time) {
  if (spin == 0.0f || !std::isfinite(spin)) return 0.0f;
  // The period is positive for either direction; the sign of spin returns in the product. Spin
  // 0.001 has a period of about 6283.2, so time 10000 leaves 3716.8 and an angle near 3.717.
  const double period = 2.0 * M_PI / std::fabs(static_cast<double>(spin));
  const double t = std::fmod(static_cast<double>(time), period);
  return static_cast<float>(t * spin);
}

void TextureProjector::compute_matrix(D3DMATRIX inverse_view, D3DMATRIX* m) const {
  compute_matrix_at(inverse_view, sys.game_time, m);
}

void TextureProjector::compute_matrix_at(const D3DMATRIX& inverse_view, uint32_t time, D3DMATRIX* m) const {
  if (kind != 0) return;
  D3DMATRIX r = inverse_view;
  D3DMATRIX p;
  matrix_from_camera_angles(p, heading, pitch, roll, BACK_OFF);
  matrix_multiply_translation(p, position);
  matrix_inverse(p);
  matrix_multiply(r, p);

  D3DXMATRIX ortho;
  D3DXMatrixOrthoLH(&ortho, width, height, NEAR_PLANE, FAR_PLANE);
  matrix_multiply(r, ortho);

  D3DMATRIX half = identity_matrix;
  half._11 = 0.5f;
  half._22 = 0.5f;
  matrix_multiply(r, half);

  // The turn belongs between halving and shifting, while the texture's centre is still the origin.
  // Unspun at width 200, a point 50 units along the projector's x axis becomes 0.5, then 0.25,
  // then u = 0.75.
  if (spin != 0.0f) {
    D3DMATRIX turn;
    matrix_rotation_z(turn, projector_spin_angle(spin, time));
    matrix_multiply(r, turn);
  }
  matrix_multiply_translation(r, D3DVECTOR{0.5f, 0.5f, 0.0f});
  *m = r;
}

bool begin_projector_pass(View* view, int* stages, D3DXMATRIX* inverse_view) {
  const D3DCAPS9& caps = RenderDevice::caps;
  *stages = static_cast<int>(std::min<DWORD>(std::min<DWORD>(caps.MaxSimultaneousTextures, caps.FVFCaps & 0xFFFF), 4));
  if (*stages <= 0) return false;
  const D3DXMATRIX current_view(*view->get_view_matrix());
  return D3DXMatrixInverse(inverse_view, nullptr, &current_view) != nullptr;
}

void init_projector_material(PlaneMaterial* m, uint32_t raster_state) {
  m->init();
  m->render_mode = 24;
  m->raster_state = raster_state;
}

SavedMaterials::SavedMaterials(Plane* plane) : plane_(plane), saved_(static_cast<size_t>(plane->material_count)) {
  for (size_t i = 0; i < saved_.size(); ++i) {
    saved_[i].init();
    saved_[i].copy(plane->materials[i]);
  }
}

SavedMaterials::~SavedMaterials() {
  // The count dates from construction, so the plane must still hold at least that many materials.
  for (size_t i = 0; i < saved_.size(); ++i) {
    plane_->materials[i].copy(saved_[i]);
    saved_[i].release_textures();
  }
}
