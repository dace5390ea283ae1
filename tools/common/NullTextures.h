// Textures loaded as the game loads them, into a null device that keeps them in memory, for the
// tools that run the game's own readers over the game folder: a model's materials then hold
// their textures, so that what the game finds in them (a side-colour set) is found here too.
#pragma once

#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/TextureDirectory.h"
#include "Engine/ar3d/TextureManager.h"
#include "Platform/d3d9/NullD3D9.h"

namespace demo_tools {

class NullTextures {
public:
  // `log` takes the texture manager's refusals; null leaves them to its default.
  explicit NullTextures(void (*log)(const char*) = nullptr) {
    d3d_ = d3d9null::create_direct3d();
    D3DPRESENT_PARAMETERS pp = {};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    if (d3d_) d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_);
    if (d3d9null::NullDevice* null = device_ ? d3d9null::device_of(device_) : nullptr) null->set_log_limit(0);
    RenderDevice::device = device_;
    if (log) TextureManager::log_output = log;
    TextureDirectory::init();
    TextureManager::init();
  }
  ~NullTextures() {
    TextureManager::free();
    TextureDirectory::clear();
    TextureManager::log_output = nullptr;
    RenderDevice::device = nullptr;
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
  }
  NullTextures(const NullTextures&) = delete;
  NullTextures& operator=(const NullTextures&) = delete;

private:
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
};

}  // namespace demo_tools
