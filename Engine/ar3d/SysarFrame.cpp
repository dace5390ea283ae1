// The engine frame: the tick that turns the game clock into the engine's clocks, renders the
// main view through the render driver, and runs the environment's per-frame update.
#include "Engine/ar3d/Sysar.h"

#include "Engine/ParticleEffect.h"

#include "Engine/ar3d/LightGlow.h"
#include "Engine/ar3d/LightModifier.h"
#include "Engine/ar3d/HdrBloom.h"
#include "Engine/ar3d/FrameTimer.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/RenderDeviceNeeds.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/View.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/cpuUsage.h"

#include <cstdint>

namespace {

// The longest tick the frame factor counts, in thirtieths of a second.
constexpr float FRAME_FACTOR_MAX = 5.0f;

// A scaled tick length as a millisecond count: truncated, and held to what the clock can
// count (a negative or excessive time scale would otherwise convert out of range).
uint32_t scaled_ms(uint32_t ms, float scale) {
  const float value = static_cast<float>(ms) * scale;
  if (!(value > 0.0f)) return 0;
  if (value >= 4294967296.0f) return UINT32_MAX;
  return static_cast<uint32_t>(value);
}

}  // namespace

void Sys::engine_tick() {
  const uint32_t now = static_cast<uint32_t>(game_clock_total());

  uint64_t cycles;
  CpuUsage::read_cycles(&cycles);
  cpu_usage.end_frame(cycles - tick_previous_cycles);
  CpuUsage::read_cycles(&tick_previous_cycles);

  frame_timer.update(now);

  // The game's clock starts again from nought with each level and on the way back to the front
  // end. A clock that went back is a tick of no length: counted as a step back, the engine's
  // clocks would run backwards, and effects started before it (the front end's campfire, lit
  // as a game ends) would wait as long as the game lasted for their start to come round again.
  frame_time = now >= tick_previous_time ? now - tick_previous_time : 0;
  if (frame_time != 0) {
    frame_factor = static_cast<float>(frame_time) / 1000.0f * 30.0f;
    if (frame_factor > FRAME_FACTOR_MAX) frame_factor = FRAME_FACTOR_MAX;
  } else {
    frame_factor = 1.0f;
  }
  game_frame_time = scaled_ms(frame_time, time_scale);
  real_time += frame_time;
  game_time += game_frame_time;

  const bool running = is_active && !suspended;
  bool rendered = false;
  if (running && !unseen && (frame_timer.render_due() || redraw_pending)) {
    render_frame();
    ++frame_count;
    redraw_pending = 0;
    rendered = true;
  }
  if (frame_timer.tick_due() && running) {
    effect_tick();
    ++tick_count;
  }
  if (running && rendered) after_frame();

  frame_timer.end_frame();
  tick_previous_time = now;
}

void Sys::effect_tick() {
  if (time_scale == 0.0f) return;
  ParticleEffectList::update(&main_view);
  light_glows.update(&main_view);
  modify_lights.update();
}

void Sys::render_frame() {
  RenderDevice::begin_stats_frame();
  TextureManager::purge_cache(2);
  TextureManager::complete_loads(0);
  if (main_view.can_render()) {
    RenderDevice::hdr_allowed[0] = 1;
    RenderDevice::hdr_allowed[1] = 1;
    HDRSettings hdr_settings;
    game_hdr_settings(&hdr_settings);
    const int32_t shadows = game_shadow_quality();
    const bool shadow_maps = shadows >= 1 && shadows <= 3;
    HdrBloom* hdr = RenderDevice::hdr_bloom;
    if (hdr_settings.enable && hdr && RenderDevice::hdr_supported && RenderDevice::hdr_allowed[0] &&
        RenderDevice::hdr_allowed[1] && !hdr->busy()) {
      hdr->create();  // once, by the first frame through the effect
      if (shadows == 0 || shadow_maps) main_scene.set_shadow_volumes(0);
      if (RenderDevice::device) RenderDevice::device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, FALSE);
      if (hdr->bloom_marker) {
        hdr->set_bloom(hdr_settings.bloom != 0);
        if (hdr_settings.bloom) {
          hdr->threshold = hdr_settings.threshold;
          if (hdr_settings.gaussian_multiplier != hdr->gaussian_multiplier) {
            hdr->gaussian_multiplier = hdr_settings.gaussian_multiplier;
            hdr->compute_bloom_weights();
          }
        }
      } else {
        hdr->set_bloom(false);
      }
      hdr->exposure = hdr_settings.exposure;
      hdr->render(&main_view);
    } else {
      if (RenderDevice::device) RenderDevice::device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
      const bool glow = main_view.is_glow_enabled();
      main_scene.set_shadow_volumes(0);
      if (shadow_maps) {
        if (glow)
          main_view.render_with_glow(1);
        else
          main_view.render_with_shadow_maps();
      } else {
        if (glow)
          main_view.render_with_glow(0);
        else
          main_view.render();
      }
    }
  }
  RenderDevice::end_stats_frame();
}

void Sys::render_queue_only() {
  if (main_view.can_render()) main_view.render_to_queue();
}
