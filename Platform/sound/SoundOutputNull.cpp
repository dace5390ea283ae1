// The null output: plays nothing, but moves every channel through its sound as time
// passes, ends sounds that do not loop and pulls streams at their own rate, so the calls
// above it behave as with a device. Time passes by the clock (real-time, serviced by the
// layer's thread) or only through Render (manual, for tests).
#include "Platform/sound/SoundOutput.h"

#include <chrono>
#include <cmath>
#include <cstring>

namespace sound {

namespace {

// Blocks a stream is kept ahead of its play position.
const int64_t kStreamBlocksAhead = 2;

class NullOutput : public SoundOutput {
public:
  NullOutput(bool realtime, std::vector<Channel>& channels) : m_realtime(realtime), m_channels(channels) {}

  bool Open(int rate, int) override {
    m_rate = rate;
    m_last = std::chrono::steady_clock::now();
    m_carry = 0;
    return true;
  }
  void Close() override {}
  const char* Name() const override { return m_realtime ? "null" : "manual"; }
  int OutputType() const override { return m_realtime ? FSOUND_OUTPUT_NOSOUND : FSOUND_OUTPUT_NOSOUND_NONREALTIME; }
  bool Realtime() const override { return m_realtime; }

  bool CreateBuffer(FSOUND_SAMPLE&) override { return true; }
  void DestroyBuffer(FSOUND_SAMPLE&) override {}

  bool Start(int, Channel& c, int) override {
    c.ended = false;
    c.started = false;
    c.queuedFrames = 0;
    c.playedFrames = 0;
    return true;
  }
  void Stop(int, Channel& c) override { c.ended = true; }
  void Apply(int, Channel&, int) override {}
  bool Finished(int, Channel& c) override { return c.ended; }
  uint32_t Position(int, Channel& c) override {
    if (c.stream) return static_cast<uint32_t>(c.playedFrames);
    return static_cast<uint32_t>(c.frame);
  }
  void SetPosition(int, Channel& c, uint32_t frame) override {
    if (c.sample) c.frame = frame < c.sample->frames ? frame : c.sample->frames;
  }
  void SetListener(const Listener&) override {}

  void Service() override {
    if (!m_realtime) return;
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - m_last).count();
    m_last = now;
    const double want = seconds * m_rate + m_carry;
    const int64_t frames = static_cast<int64_t>(want);
    m_carry = want - static_cast<double>(frames);
    Pass(frames);
  }

  int Render(int16_t* out, int frames) override {
    if (m_realtime) return -1;
    if (frames < 0) frames = 0;
    if (out) std::memset(out, 0, static_cast<size_t>(frames) * 2 * sizeof(int16_t));
    Pass(frames);
    return frames;
  }

private:
  // Moves every playing channel on by frames at the output rate.
  void Pass(int64_t outFrames) {
    for (Channel& c : m_channels) {
      if (!c.active || c.ended) continue;
      if (c.stream) {
        PassStream(c, outFrames);
        continue;
      }
      if (c.paused || !c.sample || c.sample->frames == 0) continue;
      const double length = c.sample->frames;
      c.frame += static_cast<double>(outFrames) * c.sample->rate / m_rate;
      if (c.frame < length) continue;
      if (c.loopMode & FSOUND_LOOP_NORMAL) {
        c.frame = std::fmod(c.frame, length);
      } else {
        c.frame = length;
        c.ended = true;
      }
    }
  }

  void PassStream(Channel& c, int64_t outFrames) {
    FSOUND_STREAM& s = *c.stream;
    TopUp(c);
    c.started = true;
    if (c.paused) return;
    // The stream's own frames for this pass; the fraction is carried in c.frame.
    const double want = static_cast<double>(outFrames) * s.rate / m_rate + c.frame;
    int64_t n = static_cast<int64_t>(want);
    c.frame = want - static_cast<double>(n);
    while (n > 0) {
      if (c.queuedFrames == 0 && !Fill(c)) break;
      const int64_t take = n < c.queuedFrames ? n : c.queuedFrames;
      c.queuedFrames -= take;
      c.playedFrames += take;
      n -= take;
    }
    TopUp(c);
    if (s.ended && c.queuedFrames == 0) c.ended = true;
  }

  void TopUp(Channel& c) {
    while (c.queuedFrames < kStreamBlocksAhead * c.stream->blockFrames && Fill(c)) {
    }
  }

  bool Fill(Channel& c) {
    if (c.stream->ended) return false;
    if (!ProduceStreamBlock(*c.stream, m_block)) return false;
    c.queuedFrames += static_cast<int64_t>(m_block.size()) / c.stream->channels;
    return true;
  }

  bool m_realtime;
  std::vector<Channel>& m_channels;
  int m_rate = 44100;
  std::chrono::steady_clock::time_point m_last;
  double m_carry = 0;
  std::vector<int16_t> m_block;
};

}  // namespace

std::unique_ptr<SoundOutput> MakeNullOutput(bool realtime, std::vector<Channel>& channels) {
  return std::unique_ptr<SoundOutput>(new NullOutput(realtime, channels));
}

}  // namespace sound
