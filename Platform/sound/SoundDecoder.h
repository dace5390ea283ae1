// Decodes a sound file held in memory (WAV, OGG Vorbis, FLAC: what libsndfile reads)
// into 16-bit frames, whole or piece by piece.
#pragma once

#include <cstdint>
#include <vector>

struct sf_private_tag;

namespace sound {

class SoundDecoder {
public:
  SoundDecoder() = default;
  ~SoundDecoder();
  SoundDecoder(const SoundDecoder&) = delete;
  SoundDecoder& operator=(const SoundDecoder&) = delete;

  // Takes the file's bytes. False with an FMOD_ERR_ code in Error() when they are not a
  // sound we play (unknown format, more than two channels, no frames, absurd rate).
  bool Open(std::vector<uint8_t> bytes);
  int Error() const { return m_error; }
  int Channels() const { return m_channels; }
  int Rate() const { return m_rate; }
  int64_t Frames() const { return m_frames; }

  // Reads up to frames frames; returns how many, 0 at the end, -1 on damaged data.
  int64_t Read(int16_t* out, int64_t frames);
  bool Rewind();

  // Decodes everything; the data must hold every frame its header announces.
  bool ReadAll(std::vector<int16_t>& out);

  // Reads a whole file through the path layer. False when it cannot be opened or read.
  static bool ReadFile(const char* name, std::vector<uint8_t>& out);

  // The bytes libsndfile reads through its virtual file calls.
  struct Memory {
    std::vector<uint8_t> bytes;
    int64_t pos = 0;
  };

private:
  Memory m_memory;
  sf_private_tag* m_file = nullptr;
  int m_error = 0;
  int m_channels = 0;
  int m_rate = 0;
  int64_t m_frames = 0;
};

}  // namespace sound
