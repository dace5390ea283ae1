// A FLIC animation with its frame and palette buffers from the tracked allocator.
#pragma once

#include "Engine/ilib/FLC.h"

#include <cstdint>

class FlcPlayer {
public:
  TFAnimation* animation = nullptr;
  uint8_t* frame_buffer = nullptr;
  uint8_t* palette = nullptr;
  TFAnimationInfo info = {};
  bool open = false;

  FlcPlayer() = default;
  ~FlcPlayer();
  FlcPlayer(const FlcPlayer&) = delete;
  FlcPlayer& operator=(const FlcPlayer&) = delete;

  // 1 once the animation is open with its buffers, 0 when it cannot be opened. An animation
  // still open is closed first. The memory image stays the caller's while the player is open.
  int Open(const char* path);
  int OpenMem(const void* data, uint32_t size);
  void Close();

  bool NextFrame();
  bool Rewind();
  void SetErrorCallback(TFErrorCallback callback);

  // Copies the rectangle with corners (x0, y0) and (x1, y1), both included and in either
  // order, row after row without gaps. False, copying nothing, when the player is closed or
  // the rectangle does not lie inside the frame.
  bool CopyRect(void* dest, int16_t x0, int16_t y0, int16_t x1, int16_t y1) const;

private:
  int take(TFAnimation* opened);
};
