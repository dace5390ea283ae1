// Decoder of 8-bit FLIC animations (FLI and FLC). An animation is read from a file the
// decoder opens, from a caller's file handle, or from memory, and decoded frame after frame
// into an 8-bit frame buffer (width x height palette indices) and a 768-byte palette of
// red, green, blue entries 0..63. Every size in the data is checked against the chunk that
// holds it and against the frame buffer, so a damaged animation is an error, never an overrun.
//
// Failures give false or none and pass one fixed text to the error callback. A frame that
// fails to decode leaves the animation where it was (same frame number, same read position),
// though the buffers may hold part of it.
#pragma once

#include "Platform/win32/Win32Types.h"

#include <cstdint>

enum {
  TF_HEADER_BYTES = 128,
  TF_PALETTE_BYTES = 768,
  // Frames wider or taller than this are refused as damaged: it is beyond any screen the
  // player shows on, and a frame buffer is never bigger than 16 MiB.
  TF_MAX_SIDE = 4096,
};

// Where an animation's data comes from.
enum TFSource : uint8_t {
  TF_SOURCE_FILE = 0,    // a file the decoder opened (and closes)
  TF_SOURCE_HANDLE = 1,  // a caller's handle, never closed by the decoder
  TF_SOURCE_MEMORY = 2,  // the caller's memory, which must outlive the animation
};

typedef void (*TFPaletteCallback)(uint8_t* palette);
typedef void (*TFErrorCallback)(const char* text);

struct TFAnimation {
  TFSource source;
  HANDLE file;
  int64_t header_position;  // files: where the header starts
  int64_t file_position;    // files: where the next top-level chunk starts
  const uint8_t* data;      // memory
  uint32_t data_size;       // memory: bytes of the image
  uint32_t read_position;   // memory: offset of the next top-level chunk
  uint16_t width;
  uint16_t height;
  uint16_t frame_count;
  uint16_t current_frame;  // frames decoded since the start
  uint8_t user_buffers;    // the buffers are the caller's
  uint8_t* frame_buffer;
  uint8_t* palette;
  bool loop;
  TFPaletteCallback palette_callback;
  TFAnimation* next;  // the process-wide list of open animations, newest first
  TFAnimation* prev;
};

struct TFAnimationInfo {
  uint16_t width;
  uint16_t height;
  uint16_t frame_count;
  uint16_t current_frame;
  uint8_t* frame_buffer;
  uint8_t* palette;
  bool loop;
};

TFAnimation* TFAnimation_NewFile(const char* path);
// Reads the header from the handle's current position.
TFAnimation* TFAnimation_NewHandle(HANDLE file);
// `size` bytes of the whole FLIC image; the data stays the caller's.
TFAnimation* TFAnimation_NewMem(const void* data, uint32_t size);
bool TFAnimation_Delete(TFAnimation* animation);
bool TFAnimation_DeleteAll();
bool TFAnimation_GetInfo(TFAnimation* animation, TFAnimationInfo* info);
bool TFAnimation_SetLoop(TFAnimation* animation, bool loop);
bool TFAnimation_SetPaletteCallback(TFAnimation* animation, TFPaletteCallback callback);
// The open animation most recently made, or none; walk on through `next`.
TFAnimation* TFAnimation_First();

// The decoder's own buffers: a caller's buffers are forgotten, missing ones allocated.
bool TFBuffers_Alloc(TFAnimation* animation);
// The caller's buffers (width x height and 768 bytes); the decoder's own are freed first.
bool TFBuffers_Set(TFAnimation* animation, uint8_t* frame_buffer, uint8_t* palette);
// Frees the decoder's own buffers; fails when they are the caller's.
bool TFBuffers_Free(TFAnimation* animation);

bool TFFrame_Decode(TFAnimation* animation);
bool TFFrame_Rewind(TFAnimation* animation);
// Decodes until `frame` frames have been decoded since the start, rewinding first when the
// animation is already past it.
bool TFFrame_Seek(TFAnimation* animation, uint16_t frame);

bool TFError_SetCallback(TFErrorCallback callback);
