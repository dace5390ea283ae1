/*
 * Scrolls a texture stage's coordinates along time curves and keeps track of which stages the
 * device has animated. A request only fills a slot and marks the states dirty; apply_uv_animations
 * later writes it to the stage and records it as applied, and reset_uv_animations undoes what was
 * recorded.
 */
#include "Engine/ar3d/StageTexelAnimation.h"

#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Sysar.h"

namespace {

// The curve's time: looping wraps by the period, but exactly one period still reads the end.
float curve_at(const TexelTimeCurve* curve, bool loop, uint32_t elapsed) {
  uint32_t t = elapsed;
  // With a period of 1000, times 1000, 2000 and 2500 read the curve at 1000, 0 and 500. The zero
  // test avoids a division by zero.
  if (loop && curve->period != 0 && t > curve->period) t %= curve->period;
  return curve->value(t);
}

}  // namespace

void StageTexelAnimation::apply(int stage, uint32_t start) const {
  if (stage < 0 || stage > 7 || (!u_curve && !v_curve)) return;
  const uint32_t elapsed = sys.real_time - start;
  D3DMATRIX m = identity_matrix;
  // Direct3D extends a 2D coordinate to (u, v, 1), so the third row acts as an offset: 0.25 here
  // moves u = 0.3 to 0.55.
  if (u_curve) m._31 = curve_at(u_curve, u_loop != 0, elapsed);
  if (v_curve) m._32 = curve_at(v_curve, v_loop != 0, elapsed);
  write_stage_state(stage, STAGE_ADDRESS_U, static_cast<DWORD>(u_address));
  write_stage_state(stage, STAGE_ADDRESS_V, static_cast<DWORD>(v_address));
  write_texture_transform(stage, m);
  write_stage_state(stage, STAGE_TRANSFORM, D3DTTFF_COUNT2);
}

void StageTexelAnimation::reset(int stage) const {
  if (stage < 0 || stage > 7) return;
  if (u_curve) write_stage_state(stage, STAGE_ADDRESS_U, D3DTADDRESS_WRAP);
  if (v_curve) write_stage_state(stage, STAGE_ADDRESS_V, D3DTADDRESS_WRAP);
  write_stage_state(stage, STAGE_TRANSFORM, D3DTTFF_DISABLE);
  write_texture_transform(stage, identity_matrix);
}

// ---------------------------------------------------------------------------
// The device's per-stage slots

const StageTexelAnimation* RenderDevice::requested_uv_animations[8] = {};
const StageTexelAnimation* RenderDevice::applied_uv_animations[8] = {};
uint32_t RenderDevice::uv_animation_start = 0;

void RenderDevice::set_stage_uv_animation(int stage, const StageTexelAnimation* animation) {
  if (stage < 0 || stage > 7) return;
  requested_uv_animations[stage] = animation;
  // Clearing a slot matters only if an animation is still applied there and has to be undone.
  if (animation || applied_uv_animations[stage]) states_dirty = true;
}

const StageTexelAnimation* RenderDevice::get_stage_uv_animation(int stage) {
  return stage >= 0 && stage < 8 ? applied_uv_animations[stage] : nullptr;
}

void RenderDevice::reset_uv_animations() {
  for (int s = 0; s < 8; ++s) {
    if (!applied_uv_animations[s]) continue;
    // The applied record is read here, so it must outlive its replacement in the requested slot.
    applied_uv_animations[s]->reset(s);
    applied_uv_animations[s] = nullptr;
  }
}

void RenderDevice::apply_uv_animations() {
  for (int s = 0; s < 8; ++s) {
    if (!requested_uv_animations[s]) continue;
    requested_uv_animations[s]->apply(s, uv_animation_start);
    applied_uv_animations[s] = requested_uv_animations[s];
  }
  // The start holds for one pass only; without a new one, the next pass measures from clock zero.
  uv_animation_start = 0;
}
