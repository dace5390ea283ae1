/*
 * Runs precipitation on emitters made from library scripts, and lightning as a list of timed
 * bolts. start() creates the emitters and release() deletes them; stop() only empties them.
 * strike() adds a bolt, draw_bolts() shows it and begins its flash, and update_bolts() ends the
 * flash and drops the bolt, both by the game time. A flash changes the display settings for the
 * whole screen, so each flashing bolt carries the earlier values and must put them back before it
 * goes.
 */
#include "Engine/ar3d/Weather.h"

#include <cstdio>
#include <memory>
#include <new>

#include "Engine/ParticleEmitter.h"
#include "Engine/ParticleScriptLibrary.h"

#include "Engine/ar3d/Billboard.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/View.h"
#include "Engine/ilib/Util.h"

Weather weather;

namespace {

void restore_display(const ThunderBolt& b) {
  RenderDevice::set_brightness(b.saved_brightness);
  RenderDevice::set_contrast(b.saved_contrast);
  RenderDevice::set_gamma(b.saved_gamma);
  RenderDevice::apply_gamma_ramp();
}

// A script the library lacks leaves its emitter unset: that kind of weather does not show.
// The emitter plays the library's template through a proxy in no scene object; the weather
// places and draws it itself.
ParticleEmitter* set_up(const char* script, int32_t attach_mode) {
  ParticleEmitter* source = ParticleScriptLibrary::emitter(ParticleScriptLibrary::find(script));
  if (!source) return nullptr;
  std::unique_ptr<ParticleEmitter> made(new (std::nothrow) ParticleEmitter());
  if (!made) return nullptr;
  made->instance_of(source, nullptr);
  // Without a proxy there is nothing to play, and the unique_ptr deletes the new emitter on this
  // return. On success the caller owns the raw pointer, which Weather::release deletes.
  if (!made->proxy) return nullptr;
  made->started = 1;
  made->attach_mode = static_cast<uint8_t>(attach_mode);
  return made.release();
}

}  // namespace

ThunderBolt::ThunderBolt() = default;

ThunderBolt::~ThunderBolt() { release(); }

void ThunderBolt::release() {
  if (billboard) {
    billboard->release(0);
    billboard.reset();
  }
  // Only a bolt that flashed has saved settings; restoring from any other would set brightness,
  // contrast and gamma to their initial zeros.
  if (flashing) restore_display(*this);
  linked = 0;
  start_time = end_time = 0;
  flashing = 0;
}

Weather::~Weather() { release(0); }

void Weather::start() {
  // A second call while active would overwrite the three pointers and leak the emitters.
  if (active) return;
  rain = set_up("rain.txt", 0);
  snow = set_up("snow.txt", 1);
  ripple = set_up("ripple.txt", 0);
  active = 1;
}

void Weather::stop(int kind) {
  if (kind == 0 || kind == 1) {
    if (rain) rain->reset_particles();
    if (ripple) ripple->reset_particles();
  }
  if ((kind == 0 || kind == 2) && snow) snow->reset_particles();
}

int32_t Weather::live_particles(int kind) const {
  if (kind == 1) {
    // Ripples are counted only when rain has no emitter; the two counts are not added.
    if (rain) return rain->live_particle_count();
    if (ripple) return ripple->live_particle_count();
    return 0;
  }
  if (kind == 2 && snow) return snow->live_particle_count();
  return 0;
}

void Weather::release(int keep_plane) {
  while (!bolts.empty()) bolts.pop_back();  // last first; each puts the display back
  bolts.shrink_to_fit();
  // Bolts are dropped above even when the weather was not started, since strike() does not need
  // the emitters. The raining flag is cleared here along with them.
  if (active) {
    stop(0);
    for (ParticleEmitter** e : {&rain, &snow, &ripple}) {
      if (*e) (*e)->deinit(keep_plane != 0);
      delete *e;
      *e = nullptr;
    }
    state[0] = state[1] = state[2] = 0;
    active = 0;
  }
}

ThunderBolt* Weather::strike(uint32_t time) {
  int n;
  // Drawn again until it differs from the last one, so no picture comes twice running. A result of
  // 3 names "thunder03".
  do {
    n = util.random_range(1, 4);
  } while (n == last_thunder);
  last_thunder = n;
  char name[16];
  std::snprintf(name, sizeof name, "thunder%s%d", n < 10 ? "0" : "", n);

  float tw = 0.0f, th = 0.0f;
  // Loaded only to learn its size, then released; the billboard is given the name. If loading
  // fails the size stays zero.
  if (TextureBase* t = TextureManager::load(name, TEXTURE_LOAD_2D, 0)) {
    tw = static_cast<float>(t->width);
    th = static_cast<float>(t->height);
    TextureManager::release(t);
  }
  const float s = util.random_float(-99.0f, 101.0f);

  // From the camera: T is its target point, F its forward and R its right axis.
  CameraParams camera;
  main_view.get_camera(&camera);
  // These axes are used as they stand when the main view has no camera frame.
  D3DVECTOR f{0, 0, 1}, r{1, 0, 0};
  if (main_view.camera_frame) {
    const D3DMATRIX& m = *main_view.get_camera_matrix();
    matrix_get_axis_z(f, m);
    matrix_get_axis_x(r, m);
  }
  const D3DVECTOR& t = camera.target;
  const float d = camera.distance;
  // Going back from the target along the forward axis by the camera distance gives the eye point,
  // from which the bolt is placed.
  D3DVECTOR p{t.x - f.x * d, t.y - f.y * d, t.z - f.z * d};
  const float ahead = 200.0f + 200.0f * s;
  p = D3DVECTOR{p.x + f.x * ahead, p.y + f.y * ahead, p.z + f.z * ahead};
  const float side = static_cast<float>(util.random_range(1, 200));
  const float sign = util.random_range(0, 1) ? 1.0f : -1.0f;
  p = D3DVECTOR{p.x + sign * r.x * side, p.y + sign * r.y * side, p.z + sign * r.z * side};
  // The height worked out so far is replaced by one measured from the camera's target, so looking
  // up or down does not move the bolt vertically.
  p.z = t.z + 200.0f + 200.0f * s;

  std::unique_ptr<ThunderBolt> bolt(new (std::nothrow) ThunderBolt());
  if (!bolt) return nullptr;
  bolt->billboard.reset(new (std::nothrow) Billboard());
  // A bolt without a billboard is still listed: it shows no picture but can flash the screen.
  if (bolt->billboard) {
    bolt->billboard->build(p, tw * s * 0.5f, th * s * 0.5f, name, 2, ColorRGBA{0xFF, 0xFF, 0xFF, 0xFF}, 0.0f, 0.0f,
                           0.0f, 0.0f, 23, 1, 2);
    if (Plane* plane = bolt->billboard->get_plane()) {
      if (plane->materials) plane->materials[0].raster_state = 0x100;
      plane->convert_vertex_type(4, nullptr);
      plane->mark_dirty(0xFFFFFFFFu);
    }
  }
  bolt->start_time = time;
  // Flash and bolt share one end time, so update_bolts restores the display and removes the bolt
  // in the same call.
  bolt->end_time = bolt->flash_end = time + static_cast<uint32_t>(static_cast<int32_t>(200.0f * s));
  bolts.push_back(std::move(bolt));
  return bolts.back().get();
}

void Weather::storm(int n) {
  uint32_t t = sys.game_time;
  for (int i = 0; i < n; ++i) {
    ThunderBolt* bolt = strike(t);
    if (!bolt) break;
    // The next strike is timed from the end of this one, so the bolts of a storm form a chain.
    t = bolt->end_time + static_cast<uint32_t>(200 * util.random_range(-99, 101));
  }
}

ThunderBolt* Weather::find_flashing() const {
  // none
  for (size_t i = bolts.size(); i > 0; --i)
    if (bolts[i - 1]->flashing || bolts[i - 1]->linked) return bolts[i - 1].get();
  return nullptr;
}

void Weather::draw_bolts(View* view) {
  const uint32_t now = sys.game_time;
  for (size_t i = bolts.size(); i > 0; --i) {
    ThunderBolt& b = *bolts[i - 1];
    if (b.billboard && b.start_time <= now && view) {
      b.billboard->orient(view);
      if (Plane* p = b.billboard->get_plane()) p->draw(view, 2);
    }
    // One flash at a time: a second bolt starting now would save the flash's own settings and
    // later put those back as if they were the normal ones.
    if (!find_flashing() && !b.flashing && now <= b.flash_end) {
      b.saved_brightness = RenderDevice::brightness;
      b.saved_contrast = RenderDevice::contrast;
      b.saved_gamma = RenderDevice::gamma;
      RenderDevice::set_brightness(200.0f);
      RenderDevice::set_contrast(1.0f);
      RenderDevice::set_gamma(0.0f);
      RenderDevice::apply_gamma_ramp();
      b.flashing = 1;
    }
  }
}

void Weather::update_bolts() {
  const uint32_t now = sys.game_time;
  // Counting down lets a bolt be erased without skipping the one that moves into its place.
  for (size_t i = bolts.size(); i > 0; --i) {
    ThunderBolt& b = *bolts[i - 1];
    if (b.flashing && b.flash_end < now) {
      restore_display(b);
      // Cleared before the erase below, whose destructor would otherwise restore the display a
      // second time.
      b.flashing = 0;
    }
    if (b.end_time < now) bolts.erase(bolts.begin() + static_cast<long>(i - 1));
  }
}

void Weather::stop_flashes() {
  // Each round removes one bolt, so the loop ends. Linked bolts go too, while bolts that have not
  // flashed stay and may still do so.
  while (ThunderBolt* b = find_flashing()) {
    for (size_t i = bolts.size(); i > 0; --i)
      if (bolts[i - 1].get() == b) {
        bolts.erase(bolts.begin() + static_cast<long>(i - 1));  // its release puts the display back
        break;
      }
  }
}
