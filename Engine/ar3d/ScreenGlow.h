// A full-screen glow: each frame the finished back buffer is copied, reduced, into a small
// target, blurred back and forth between two small targets with a textured screen quad, and
// drawn stretched over the whole screen; then the sky places the moon and the sun's flare.
#pragma once

#include <cstdint>
#include <memory>

class ModelHolder;
class ScreenView;
class TextureRenderTarget;

// The game's modes in which the pass runs.
constexpr int32_t SCREEN_GLOW_MODE_EDITOR = 1;
constexpr int32_t SCREEN_GLOW_MODE_GAME = 2;

class ScreenGlow {
public:
  int32_t created = 0;
  std::unique_ptr<ScreenView> view;  // draws into the top-left 256 x 192 pixels
  std::unique_ptr<ModelHolder> quad;
  TextureRenderTarget* target_a = nullptr;  // 256 x 256
  TextureRenderTarget* target_b = nullptr;  // 256 x 256
  TextureRenderTarget* target_c = nullptr;  // 512 x 512, cleared and kept

  ScreenGlow();
  ~ScreenGlow();
  ScreenGlow(const ScreenGlow&) = delete;
  ScreenGlow& operator=(const ScreenGlow&) = delete;

  void create();
  void release();
  // One frame of the pass in the game's mode (0 the front end, where it does nothing).
  void run(int32_t game_mode);
};

extern ScreenGlow screen_glow;
