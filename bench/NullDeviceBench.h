// The render device over a null D3D9 device, as the rendering benchmarks set it up: the device
// logs nothing, so a benchmark measures our work and not the recorder's. Options switch on the
// parts only some benchmarks need; a benchmark with more to build derives from the scope.
#pragma once

#include "Engine/ar3d/RenderDevice.h"
#include "Platform/d3d9/NullD3D9.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <climits>
#include <cstring>

namespace bench {

constexpr DWORD kDynamicUsage = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;

struct NullDeviceOptions {
  DWORD dynamic_usage_ = 0;
  bool dynamic_buffers_ = false;
  bool render_requests_ = false;
  bool begin_scene_ = false;
  bool no_light_slots_ = false;
  bool publish_d3d_ = false;
  UINT width_ = 0, height_ = 0;
  D3DFORMAT back_buffer_format_ = D3DFMT_UNKNOWN;
  bool depth_stencil_ = false;
  bool pixel_work_ = true;

  // Every switch sets one flag and hands the options on, so that a benchmark names its switches
  // in one chain.
  NullDeviceOptions& with(bool NullDeviceOptions::*flag, bool value) {
    this->*flag = value;
    return *this;
  }

  // The usage the shared dynamic vertex and index buffers are made with.
  NullDeviceOptions& dynamic_usage(DWORD usage) {
    dynamic_usage_ = usage;
    return *this;
  }
  // Write-only dynamic usage and the shared dynamic buffers made.
  NullDeviceOptions& dynamic_buffers() { return dynamic_usage(kDynamicUsage).buffers_only(); }
  // The shared dynamic buffers made with whatever usage is set.
  NullDeviceOptions& buffers_only() { return with(&NullDeviceOptions::dynamic_buffers_, true); }
  // The initial render requests set and applied, as a frame starts from.
  NullDeviceOptions& render_requests() { return with(&NullDeviceOptions::render_requests_, true); }
  NullDeviceOptions& begin_scene() { return with(&NullDeviceOptions::begin_scene_, true); }
  NullDeviceOptions& no_light_slots() { return with(&NullDeviceOptions::no_light_slots_, true); }
  // RenderDevice::d3d set too, for code that asks the adapter.
  NullDeviceOptions& publish_d3d() { return with(&NullDeviceOptions::publish_d3d_, true); }
  NullDeviceOptions& back_buffer(UINT width, UINT height, D3DFORMAT format = D3DFMT_UNKNOWN) {
    width_ = width;
    height_ = height;
    back_buffer_format_ = format;
    return *this;
  }
  NullDeviceOptions& depth_stencil() { return with(&NullDeviceOptions::depth_stencil_, true); }
  // Clears, fills and copies of whole targets checked and counted but not carried out, for
  // benchmarks of the passes that issue them: filling memory at every pixel is work a graphics
  // card does, and it would be most of what they time.
  NullDeviceOptions& no_pixel_work() { return with(&NullDeviceOptions::pixel_work_, false); }
};

class NullDeviceScope {
public:
  explicit NullDeviceScope(const NullDeviceOptions& options = NullDeviceOptions()) : options_(options) {
    d3d9null::reset_adapter_profile();
    d3d_ = d3d9null::create_direct3d();
    std::memset(&pp_, 0, sizeof pp_);
    pp_.Windowed = TRUE;
    pp_.SwapEffect = D3DSWAPEFFECT_COPY;
    pp_.BackBufferWidth = options.width_;
    pp_.BackBufferHeight = options.height_;
    pp_.BackBufferFormat = options.back_buffer_format_;
    if (options.depth_stencil_) {
      pp_.EnableAutoDepthStencil = TRUE;
      pp_.AutoDepthStencilFormat = D3DFMT_D24S8;
    }
    d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp_, &device_);
    null()->set_log_limit(0);
    null()->set_pixel_work(options.pixel_work_);
    d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &RenderDevice::caps);
    if (options.publish_d3d_) RenderDevice::d3d = d3d_;
    RenderDevice::device = device_;
    if (options.no_light_slots_) RenderDevice::light_slot_count = 0;
    if (options.dynamic_usage_)
      RenderDevice::dynamic_vb_usage = RenderDevice::dynamic_ib_usage = options.dynamic_usage_;
    if (options.dynamic_buffers_) RenderDevice::create_dynamic_buffers();
    if (options.render_requests_) start_render_requests();
    if (options.begin_scene_) begin_scene();
  }
  ~NullDeviceScope() {
    end_scene();
    for (IDirect3DBaseTexture9*& t : RenderDevice::bound_textures) t = nullptr;
    if (options_.dynamic_buffers_) RenderDevice::release_dynamic_buffers();
    RenderDevice::last_material_set = false;
    RenderDevice::dynamic_vb_usage = RenderDevice::dynamic_ib_usage = 0;
    RenderDevice::device = nullptr;
    if (options_.publish_d3d_) RenderDevice::d3d = nullptr;
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
  }
  NullDeviceScope(const NullDeviceScope&) = delete;
  NullDeviceScope& operator=(const NullDeviceScope&) = delete;

  // For a scope that must build more before the requests or the scene start.
  void start_render_requests() {
    RenderDevice::set_initial_render_requests();
    RenderDevice::apply_render_modes(0);
  }
  void begin_scene() {
    if (device_ && !scene_begun_) scene_begun_ = SUCCEEDED(device_->BeginScene());
  }
  void end_scene() {
    if (device_ && scene_begun_) device_->EndScene();
    scene_begun_ = false;
  }

  IDirect3D9* d3d() const { return d3d_; }
  IDirect3DDevice9* device() const { return device_; }
  d3d9null::NullDevice* null() const { return d3d9null::device_of(device_); }
  const D3DPRESENT_PARAMETERS& presentation() const { return pp_; }

  // The device's work per iteration since the last call, as counters: a pass that drew nothing
  // is not mistaken for a fast one.
  void report_device_work(benchmark::State& state) {
    const d3d9null::Counters& c = null()->counters();
    const auto per_frame = [](uint64_t n) {
      return benchmark::Counter(static_cast<double>(n), benchmark::Counter::kAvgIterations);
    };
    state.counters["draws"] = per_frame(c.draw_calls);
    state.counters["clears"] = per_frame(c.clears);
    state.counters["triangles"] = per_frame(c.triangles);
    state.counters["state changes"] = per_frame(c.state_changes);
    null()->reset_counters();
  }
  void reset_device_work() { null()->reset_counters(); }

private:
  NullDeviceOptions options_;
  D3DPRESENT_PARAMETERS pp_;
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  bool scene_begun_ = false;
};

// Runs a benchmark inside the demo game folder, for code that reads the game's files by
// relative path; the previous folder comes back at the end.
class GameFolderScope {
public:
  GameFolderScope() {
    if (!getcwd(previous_, sizeof(previous_)) || chdir(QM_GAME_DIR) != 0) previous_[0] = 0;
  }
  ~GameFolderScope() {
    if (previous_[0] && chdir(previous_) != 0) previous_[0] = 0;
  }
  GameFolderScope(const GameFolderScope&) = delete;
  GameFolderScope& operator=(const GameFolderScope&) = delete;

private:
  char previous_[PATH_MAX] = {};
};

}  // namespace bench
