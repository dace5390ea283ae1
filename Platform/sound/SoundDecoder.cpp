#include "Platform/sound/SoundDecoder.h"

#include "Platform/sound/FSound.h"
#include "Platform/win32/LittleEndian.h"
#include "Platform/win32/Win32Path.h"

#include <sndfile.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace sound {

namespace {

// Longest sample decoded whole: about 25 minutes at 44.1 kHz. Anything longer is damaged
// data or belongs in a stream.
const int64_t kMaxSampleFrames = int64_t(1) << 26;
const int kMinFileRate = 1000;
const int kMaxFileRate = 192000;

sf_count_t VirtualLength(void* user) {
  return static_cast<sf_count_t>(static_cast<SoundDecoder::Memory*>(user)->bytes.size());
}

sf_count_t VirtualSeek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<SoundDecoder::Memory*>(user);
  const int64_t size = static_cast<int64_t>(m->bytes.size());
  int64_t base = 0;
  if (whence == SEEK_CUR)
    base = m->pos;
  else if (whence == SEEK_END)
    base = size;
  const int64_t to = base + offset;
  if (to < 0 || to > size) return -1;
  m->pos = to;
  return m->pos;
}

sf_count_t VirtualRead(void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<SoundDecoder::Memory*>(user);
  const int64_t left = static_cast<int64_t>(m->bytes.size()) - m->pos;
  if (count <= 0 || left <= 0) return 0;
  const int64_t n = count < left ? count : left;
  std::memcpy(ptr, m->bytes.data() + m->pos, static_cast<size_t>(n));
  m->pos += n;
  return n;
}

sf_count_t VirtualWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t VirtualTell(void* user) { return static_cast<SoundDecoder::Memory*>(user)->pos; }

// True for a wave file whose data chunk announces more bytes than the file holds.
// libsndfile would quietly play the part that is there; a cut-off file is refused instead.
// The sizes 0 and 0xFFFFFFFF mean "unknown" to writers that stream, and are let through.
bool WaveDataCutShort(const std::vector<uint8_t>& b) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return false;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const uint32_t size = le32(b.data() + at + 4);
    const size_t left = b.size() - at - 8;
    if (std::memcmp(b.data() + at, "data", 4) == 0) return size != 0 && size != 0xffffffffu && size > left;
    if (size > left) return true;
    at += 8 + size + (size & 1);  // chunks are padded to even sizes
  }
  return false;
}

}  // namespace

SoundDecoder::~SoundDecoder() {
  if (m_file) sf_close(m_file);
}

bool SoundDecoder::Open(std::vector<uint8_t> bytes) {
  if (m_file) {
    sf_close(m_file);
    m_file = nullptr;
  }
  m_memory.bytes = std::move(bytes);
  m_memory.pos = 0;
  m_error = FMOD_ERR_NONE;

  SF_VIRTUAL_IO io;
  io.get_filelen = VirtualLength;
  io.seek = VirtualSeek;
  io.read = VirtualRead;
  io.write = VirtualWrite;
  io.tell = VirtualTell;
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  m_file = sf_open_virtual(&io, SFM_READ, &info, &m_memory);
  if (!m_file) {
    m_error = FMOD_ERR_FILE_FORMAT;
    return false;
  }
  if (WaveDataCutShort(m_memory.bytes) || info.channels < 1 || info.channels > 2 || info.samplerate < kMinFileRate ||
      info.samplerate > kMaxFileRate || info.frames <= 0) {
    sf_close(m_file);
    m_file = nullptr;
    m_error = FMOD_ERR_FILE_BAD;
    return false;
  }
  // Float data read as 16-bit must be scaled, not clipped.
  sf_command(m_file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
  m_channels = info.channels;
  m_rate = info.samplerate;
  m_frames = info.frames;
  return true;
}

int64_t SoundDecoder::Read(int16_t* out, int64_t frames) {
  if (!m_file || frames <= 0) return 0;
  const sf_count_t got = sf_readf_short(m_file, out, frames);
  if (got < 0 || sf_error(m_file) != SF_ERR_NO_ERROR) {
    m_error = FMOD_ERR_FILE_BAD;
    return -1;
  }
  return got;
}

bool SoundDecoder::Rewind() {
  if (!m_file) return false;
  return sf_seek(m_file, 0, SEEK_SET) == 0;
}

bool SoundDecoder::ReadAll(std::vector<int16_t>& out) {
  if (!m_file) return false;
  if (m_frames > kMaxSampleFrames) {
    m_error = FMOD_ERR_FILE_BAD;
    return false;
  }
  out.assign(static_cast<size_t>(m_frames) * static_cast<size_t>(m_channels), 0);
  int64_t done = 0;
  while (done < m_frames) {
    const int64_t got = Read(out.data() + done * m_channels, m_frames - done);
    if (got <= 0) break;
    done += got;
  }
  if (done != m_frames) {
    // The header announced more than the data holds.
    out.clear();
    m_error = FMOD_ERR_FILE_BAD;
    return false;
  }
  return true;
}

bool SoundDecoder::ReadFile(const char* name, std::vector<uint8_t>& out) {
  out.clear();
  if (!name || !*name) return false;
  // Game names: case-insensitive, either separator.
  const std::string path = win32::ResolvePath(name);
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = ok && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    out.resize(static_cast<size_t>(size));
    ok = size == 0 || std::fread(out.data(), 1, out.size(), f) == out.size();
  }
  std::fclose(f);
  if (!ok) out.clear();
  return ok;
}

}  // namespace sound
