// A display of the framework over the null device, with its sprite batch, as the screens and
// the cinematics draw into it; what was there before comes back at the end.
#pragma once

#include <memory>

#include "Framework/Core/cVorl.h"
#include "Framework/Core/cVorlDisplay.h"
#include "Platform/d3dx/D3DX9Sprite.h"

#include "bench/NullDeviceBench.h"
#include "bench/ScreenTargetsBench.h"

namespace bench {

class SpriteDisplayScope : public NullDeviceScope {
public:
  SpriteDisplayScope()
      : NullDeviceScope(NullDeviceOptions().back_buffer(1024, 768).depth_stencil().render_requests()),
        targets_(device(), 1024, 768) {
    if (g_Vorl == nullptr) own_vorl_ = std::make_unique<cVorl>();
    vorl_ = g_Vorl;
    saved_display_ = vorl_->m_Display;
    saved_sprite_ = g_VorlSprite;
    display_ = std::make_unique<cVorlDisplay>(vorl_);
    display_->m_Device = device();
    display_->SetTextureBudget(64 * 1024);
    vorl_->m_Display = display_.get();
    D3DXCreateSprite(device(), &sprite_);
    g_VorlSprite = sprite_;
    begin_scene();
  }
  ~SpriteDisplayScope() {
    end_scene();
    g_VorlSprite = saved_sprite_;
    if (sprite_) sprite_->Release();
    vorl_->m_Display = saved_display_;
    vorl_->m_InSprites = false;
  }
  SpriteDisplayScope(const SpriteDisplayScope&) = delete;
  SpriteDisplayScope& operator=(const SpriteDisplayScope&) = delete;

private:
  ScreenTargets targets_;
  std::unique_ptr<cVorl> own_vorl_;
  cVorl* vorl_ = nullptr;
  std::unique_ptr<cVorlDisplay> display_;
  cVorlDisplay* saved_display_ = nullptr;
  ID3DXSprite* saved_sprite_ = nullptr;
  ID3DXSprite* sprite_ = nullptr;
};

}  // namespace bench
