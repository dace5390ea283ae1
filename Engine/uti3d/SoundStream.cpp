/*
 * Passes PCM from the writer to the sound layer's callback through one ring buffer. The ring and
 * its positions are file-level state behind g_lock, because fill is static and gets no instance.
 * After open, write appends bytes and starts playback itself once enough of them wait, and fill
 * drains them in blocks. close ends the stream first and frees the ring after it.
 */
#include "Engine/uti3d/SoundStream.h"

#include "Engine/ilib/Mem.h"

#include <climits>
#include <cstring>
#include <mutex>
#include <new>

namespace {

const char* const kSource = "Engine\\uti3d\\Video";

// The ring is shared with the sound layer's stream thread. Every access holds the lock, so
// the writer can grow the ring while the stream is playing; no sound-layer call is made
// with it held, since the sound layer calls `fill` with its own lock held.
std::mutex g_lock;
uint8_t* g_start = nullptr;
int32_t g_capacity = 0;
int32_t g_read = 0;
int32_t g_write = 0;
bool g_playing = false;

SoundStream* g_instance = nullptr;

// Equal positions mean empty, so one byte of the ring must stay unused. With capacity 100, read 90
// and write 10, 20 bytes wait.
int32_t waiting_locked() { return g_write >= g_read ? g_write - g_read : g_write + g_capacity - g_read; }

// The caller holds g_lock. Clearing the playing flag here lets the next ring start playback again.
void free_ring_locked() {
  if (g_start) Mem::del(g_start, kSource, __LINE__);
  g_start = nullptr;
  g_capacity = g_read = g_write = 0;
  g_playing = false;
}

}  // namespace

SoundStream* SoundStream::get_instance() {
  if (!g_instance) g_instance = new (std::nothrow) SoundStream;
  return g_instance;
}

void SoundStream::destroy_instance() {
  if (!g_instance) return;
  g_instance->close();
  delete g_instance;
  g_instance = nullptr;
}

SoundStream::~SoundStream() { close(); }

int SoundStream::open(int mode, int buffer_bytes, int rate, int capacity) {
  close();
  mode_ = mode;
  buffer_bytes_ = buffer_bytes;
  rate_ = rate;
  // One byte always stays free, so a ring of 1 could hold nothing.
  if (capacity < 2) return -1;
  stream_ = FSOUND_Stream_Create(&SoundStream::fill, buffer_bytes, static_cast<unsigned int>(mode), rate);
  if (!stream_) return -1;
  void* ring = Mem::alloc(static_cast<size_t>(capacity), kSource, __LINE__);
  std::lock_guard<std::mutex> lock(g_lock);
  free_ring_locked();
  g_start = static_cast<uint8_t*>(ring);
  g_capacity = capacity;
  open_ = 1;
  channel_ = -1;
  return 1;
}

int SoundStream::write(const void* data, int length) {
  if (!open_) return -2;
  if (length < 0 || (length > 0 && !data)) return -1;
  bool start = false;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    const int32_t waiting = waiting_locked();
    // The test is <= because filling the last byte would make a full ring look empty: capacity
    // 100, 60 waiting and a 40-byte chunk grows it to 200.
    if (g_capacity - waiting <= length) {
      // Double until the chunk fits with a byte to spare; the waiting bytes move to the front.
      int64_t grown = static_cast<int64_t>(g_capacity) * 2;
      while (grown - waiting <= length) grown *= 2;
      // Nothing has been touched yet, so the old ring and its waiting bytes stay usable after this
      // -1.
      if (grown > INT32_MAX) return -1;
      uint8_t* bigger = static_cast<uint8_t*>(Mem::alloc(static_cast<size_t>(grown), kSource, __LINE__));
      // Bytes between the read position and the end of the old ring. With capacity 100, read 90
      // and 20 waiting, 10 come from the end and 10 from the front.
      const int32_t tail = g_capacity - g_read;
      if (waiting <= tail) {
        std::memcpy(bigger, g_start + g_read, static_cast<size_t>(waiting));
      } else {
        std::memcpy(bigger, g_start + g_read, static_cast<size_t>(tail));
        std::memcpy(bigger + tail, g_start, static_cast<size_t>(waiting - tail));
      }
      Mem::del(g_start, kSource, __LINE__);
      g_start = bigger;
      g_capacity = static_cast<int32_t>(grown);
      g_read = 0;
      g_write = waiting;
    }
    if (length > 0) {
      const int32_t first = g_capacity - g_write < length ? g_capacity - g_write : length;
      std::memcpy(g_start + g_write, data, static_cast<size_t>(first));
      std::memcpy(g_start, static_cast<const uint8_t*>(data) + first, static_cast<size_t>(length - first));
      g_write = (g_write + length) % g_capacity;
    }
    // Decided under the lock but acted on after it is released, since fill takes the same lock.
    // The test is strict: 20480 waiting bytes do not start the stream, 20481 do.
    start = !g_playing && waiting_locked() > threshold_;
  }
  if (!start) return 1;
  const int ch = FSOUND_Stream_Play(FSOUND_FREE, stream_);
  // The playing flag stays false, so a later write tries the start again.
  if (ch == -1) return -3;
  std::lock_guard<std::mutex> lock(g_lock);
  g_playing = true;
  channel_ = ch;
  return 2;
}

int SoundStream::buffered() {
  if (!open_) return 0;
  std::lock_guard<std::mutex> lock(g_lock);
  return waiting_locked();
}

// Leaves the ring, its waiting bytes and the playing flag as they are; close resets them.
void SoundStream::stop() {
  if (open_) FSOUND_Stream_Stop(stream_);
}

void SoundStream::close() {
  if (!open_) return;
  // Once the stream is closed the sound layer no longer calls fill for it.
  FSOUND_Stream_Close(stream_);
  stream_ = nullptr;
  open_ = 0;
  channel_ = -1;
  std::lock_guard<std::mutex> lock(g_lock);
  free_ring_locked();
}

bool SoundStream::is_playing() {
  std::lock_guard<std::mutex> lock(g_lock);
  return open_ && g_playing;
}

bool SoundStream::fill(FSOUND_STREAM*, void* out, int length) {
  if (!out || length <= 0) return true;
  std::lock_guard<std::mutex> lock(g_lock);
  // All or nothing: with 100 bytes waiting and 400 asked for, the block is silent and the 100 stay
  // for a later call.
  if (!g_start || waiting_locked() < length) {
    std::memset(out, 0, static_cast<size_t>(length));
    return true;
  }
  const int32_t first = g_capacity - g_read < length ? g_capacity - g_read : length;
  std::memcpy(out, g_start + g_read, static_cast<size_t>(first));
  std::memcpy(static_cast<uint8_t*>(out) + first, g_start, static_cast<size_t>(length - first));
  g_read = (g_read + length) % g_capacity;
  return true;
}
