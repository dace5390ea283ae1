/*
 * Ties a FLIC animation from the TF library to the memory it decodes into. Open() and OpenMem()
 * both close what was open and pass the new handle to take(), which sizes and attaches the
 * buffers; NextFrame() then decodes, and CopyRect() copies out of frame_buffer.
 */
#include "Engine/ilib/FlcPlayer.h"

#include "Engine/ilib/EngineCopy.h"
#include "Engine/ilib/Mem.h"

#include <utility>

namespace {
const char kSource[] = "Engine\\ilib\\FLC";
}

FlcPlayer::~FlcPlayer() { Close(); }

int FlcPlayer::take(TFAnimation* opened) {
  if (!opened) return 0;
  animation = opened;
  TFAnimation_GetInfo(animation, &info);
  // The info has to be read before this, because width and height size the buffer at one byte per
  // pixel.
  frame_buffer = static_cast<uint8_t*>(Mem::alloc(static_cast<size_t>(info.width) * info.height, kSource, __LINE__));
  palette = static_cast<uint8_t*>(Mem::alloc(TF_PALETTE_BYTES, kSource, __LINE__));
  TFBuffers_Set(animation, frame_buffer, palette);
  TFAnimation_GetInfo(animation, &info);
  open = true;
  return 1;
}

int FlcPlayer::Open(const char* path) {
  Close();
  return take(TFAnimation_NewFile(path));
}

int FlcPlayer::OpenMem(const void* data, uint32_t size) {
  Close();
  return take(TFAnimation_NewMem(data, size));
}

void FlcPlayer::Close() {
  if (!open) return;
  // The animation goes first, as it was given pointers to both buffers.
  TFAnimation_Delete(animation);
  Mem::del(frame_buffer, kSource, __LINE__);
  Mem::del(palette, kSource, __LINE__);
  animation = nullptr;
  frame_buffer = nullptr;
  palette = nullptr;
  info = {};
  open = false;
}

bool FlcPlayer::NextFrame() { return open && TFFrame_Decode(animation); }

bool FlcPlayer::Rewind() { return open && TFFrame_Rewind(animation); }

void FlcPlayer::SetErrorCallback(TFErrorCallback callback) { TFError_SetCallback(callback); }

bool FlcPlayer::CopyRect(void* dest, int16_t x0, int16_t y0, int16_t x1, int16_t y1) const {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  // With the corners sorted, these four comparisons cover the whole rectangle.
  if (!open || !dest || x0 < 0 || y0 < 0 || x1 >= info.width || y1 >= info.height) return false;
  const size_t row_bytes = static_cast<size_t>(x1 - x0 + 1);
  auto* out = static_cast<uint8_t*>(dest);
  for (int y = y0; y <= y1; ++y) {
    // With width 320, row 3 and x0 = 2 start at byte 962; x1 = 5 makes the row 4 bytes long.
    engine_copy(out, frame_buffer + static_cast<size_t>(y) * info.width + x0, row_bytes);
    out += row_bytes;
  }
  return true;
}
