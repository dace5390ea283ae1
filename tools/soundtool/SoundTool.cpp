/*
 * Synthesises sounds from seeded noise and sine waves and writes them as wave files. generate goes
 * through the tables and fixed names, takes samples from the make functions and gives them to
 * WriteWave, which wraps them with wave_file; the first failure ends the run and leaves the
 * earlier files in place. The generators keep no state between calls, so a sound depends on its
 * arguments alone. The order of random draws inside them matters: an added draw changes what
 * follows for the same seed.
 */
#include "tools/soundtool/SoundTool.h"

#include "Platform/win32/LittleEndian.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace soundtool {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The tail that is faded into the head, so that the loop closes smoothly.
constexpr uint32_t kSeam = kRate / 4;

struct Random {
  uint32_t state;
  double next() {  // 0..1
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits over 2^24 give a value from 0 up to, but not including, 1.
    return (state >> 8) / 16777216.0;
  }
};

// Noise through a one-pole low-pass whose cutoff the kind chooses, with a slow swell.
double noise_sample(Random& r, double* state, double smoothing) {
  *state += (r.next() * 2.0 - 1.0 - *state) * smoothing;
  return *state;
}

}  // namespace

const std::vector<AmbienceEntry>& ambient_sounds() {
  static const std::vector<AmbienceEntry> sounds = {
      {"Grasslands.wav", Ambience::Grasslands},
      {"Wind.wav", Ambience::Wind},
      {"Marsh.wav", Ambience::Marsh},
      {"Night.wav", Ambience::Night},
  };
  return sounds;
}

// Makes kSeam samples more than the loop needs, then blends that surplus into the head. `seconds`
// must be at least 1, since the swell divides by n and the event range takes half a second from
// it.
std::vector<int16_t> make_loop(Ambience kind, uint32_t seconds, uint32_t seed) {
  const uint32_t n = seconds * kRate;
  std::vector<double> s(n + kSeam, 0.0);
  Random r{seed};
  double low = 0.0;
  // A smaller factor follows the random input more slowly and gives a duller noise: Marsh is the
  // dullest, Wind the brightest.
  const double smoothing = kind == Ambience::Wind ? 0.08 : kind == Ambience::Marsh ? 0.02 : 0.04;
  const double level = kind == Ambience::Wind ? 0.5 : 0.25;
  for (uint32_t i = 0; i < s.size(); ++i) {
    // The swell repeats a whole number of times per loop.
    const double swell = 0.7 + 0.3 * std::sin(2.0 * kPi * i / n * (kind == Ambience::Wind ? 3.0 : 2.0));
    s[i] = noise_sample(r, &low, smoothing) * level * swell;
  }
  // Chirps (birds by day, crickets by night) and croaks, placed inside the loop's body.
  const int events = kind == Ambience::Grasslands ? 5 : kind == Ambience::Night ? 12 : kind == Ambience::Marsh ? 4 : 0;
  for (int e = 0; e < events; ++e) {
    // Starting at least half a second before n leaves room for the longest event, a fifth of a
    // second, so none reaches the surplus tail.
    const uint32_t start = static_cast<uint32_t>(r.next() * (n - kRate / 2));
    const double pitch = kind == Ambience::Night   ? 4200.0
                         : kind == Ambience::Marsh ? 180.0
                                                   : 2400.0 + 1200.0 * r.next();
    const uint32_t length = kind == Ambience::Marsh ? kRate / 5 : kRate / 12;
    for (uint32_t i = 0; i < length && start + i < n; ++i) {
      const double t = static_cast<double>(i) / kRate;
      // Half a sine wave, so an event starts and ends near silence and does not click.
      const double envelope = std::sin(kPi * i / length);
      // The sweep multiplies the whole phase, so the heard pitch rises twice as far as the factor:
      // at the end of a chirp it is 1.6 times the start, 2400 Hz going to about 3840.
      const double sweep = kind == Ambience::Grasslands ? 1.0 + 0.3 * i / length : 1.0;
      s[start + i] += 0.3 * envelope * std::sin(2.0 * kPi * pitch * sweep * t);
    }
  }
  // Fade the tail past the end into the head.
  for (uint32_t i = 0; i < kSeam; ++i) {
    const double w = static_cast<double>(i) / kSeam;
    // At i = 0 the result is s[n], the sample that follows s[n - 1], so the jump from the loop's
    // end to its start is as smooth as any other step. By the end of the seam the head's own
    // samples have taken over.
    s[i] = s[i] * w + s[n + i] * (1.0 - w);
  }
  std::vector<int16_t> out(n);
  for (uint32_t i = 0; i < n; ++i) {
    // Overlapping events add up, so the sum is limited before it is scaled to 16 bits.
    double v = s[i];
    if (v > 1.0) v = 1.0;
    if (v < -1.0) v = -1.0;
    out[i] = static_cast<int16_t>(std::lround(v * 32000.0));
  }
  return out;
}

std::vector<uint8_t> wave_file(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own eight bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data chunk's head make 36.
  append_le32(out, 36 + bytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  append_le32(out, 16);
  append_le16(out, 1);  // PCM
  append_le16(out, 1);  // mono
  append_le32(out, kRate);
  append_le32(out, kRate * 2);
  append_le16(out, 2);
  append_le16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  append_le32(out, bytes);
  for (int16_t v : samples) append_le16(out, static_cast<uint16_t>(v));
  return out;
}

const std::vector<CampaignVoice>& campaign_voices() {
  static const std::vector<CampaignVoice> voices = {{"FORD01", 2},  {"FORD02", 1},  {"FORD03", 1},  {"UNDER01", 2},
                                                    {"UNDER02", 1}, {"TRIAL01", 2}, {"TRIAL02", 1}, {"TRIAL03", 1}};
  return voices;
}

// Fills a silent buffer syllable by syllable; the samples that are skipped over become the pauses.
// `at` may step past the end in a pause, so each loop tests it before writing.
std::vector<int16_t> make_voice(uint32_t seconds, uint32_t seed) {
  std::vector<int16_t> out(static_cast<size_t>(kRate) * seconds, 0);
  uint32_t state = seed * 2654435761u + 1;
  auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
  };
  const double kTwoPi = 6.283185307179586;
  size_t at = 0;
  double phase = 0.0;
  while (at < out.size()) {
    // A phrase of three to six syllables, then a breath.
    const int syllables = 3 + static_cast<int>(next() * 4);
    for (int s = 0; s < syllables && at < out.size(); ++s) {
      const size_t length = static_cast<size_t>(kRate * (0.12 + 0.15 * next()));
      const double from = 110.0 + 50.0 * next(), to = from * (0.85 + 0.3 * next());
      for (size_t i = 0; i < length && at < out.size(); ++i, ++at) {
        const double t = static_cast<double>(i) / static_cast<double>(length);
        // Adding up the phase keeps the wave continuous while the pitch glides; computing it from
        // t and the current pitch would bend the glide.
        phase += kTwoPi * (from + (to - from) * t) / kRate;
        const double envelope = std::sin(3.141592653589793 * t);
        const double v = std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.3 * std::sin(3 * phase);
        // The three harmonics sum to at most 1.8 in size, so dividing by that keeps the peak
        // within 7000.
        out[at] = static_cast<int16_t>(7000.0 * envelope * v / 1.8);
      }
      at += static_cast<size_t>(kRate * 0.04);
    }
    at += static_cast<size_t>(kRate * (0.3 + 0.3 * next()));
  }
  return out;
}

std::vector<int16_t> make_fanfare(bool victory) {
  // Semitones above the root: C E G C rising, or C A-flat F C falling.
  static const int kRising[] = {0, 4, 7, 12};
  static const int kFalling[] = {12, 8, 5, 0};
  const int* steps = victory ? kRising : kFalling;
  const double kTwoPi = 6.283185307179586;
  const double root = victory ? 262.0 : 196.0;
  const size_t note = kRate / 4, last = kRate;
  // Three quarter-second notes and a last one of a full second: 3 * 5512 + 22050 = 38586 samples,
  // just what the loop below writes.
  std::vector<int16_t> out(note * 3 + last, 0);
  size_t at = 0;
  for (int n = 0; n < 4; ++n) {
    const double f = root * std::pow(2.0, steps[n] / 12.0);
    const size_t length = n == 3 ? last : note;
    for (size_t i = 0; i < length; ++i, ++at) {
      const double t = static_cast<double>(i) / kRate;
      // A rise over 5 ms avoids a click at the start, and the last note decays more slowly so that
      // it rings out.
      const double envelope = std::min(1.0, t * 200.0) * std::exp(-t * (n == 3 ? 2.5 : 6.0));
      const double v =
          std::sin(kTwoPi * f * t) + 0.4 * std::sin(2 * kTwoPi * f * t) + 0.2 * std::sin(3 * kTwoPi * f * t);
      out[at] = static_cast<int16_t>(9000.0 * envelope * v / 1.6);
    }
  }
  return out;
}

std::vector<int16_t> make_chime(int kind) {
  // A zero ends a row early, so the chimes have one, two and three notes. A kind outside 0..2
  // plays row 0.
  static const double kNotes[3][3] = {{880.0, 0, 0}, {659.0, 880.0, 0}, {523.0, 659.0, 784.0}};
  const double kTwoPi = 6.283185307179586;
  const size_t note = kRate / 3;
  std::vector<int16_t> out;
  for (double f : kNotes[kind < 0 || kind > 2 ? 0 : kind]) {
    if (f <= 0) break;
    for (size_t i = 0; i < note; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double envelope = std::min(1.0, t * 400.0) * std::exp(-t * 9.0);
      // The second partial, at 2.76 times the note, is not a whole multiple, which gives the sound
      // of a bell.
      const double v = std::sin(kTwoPi * f * t) + 0.3 * std::sin(2.76 * kTwoPi * f * t);
      out.push_back(static_cast<int16_t>(7000.0 * envelope * v / 1.3));
    }
  }
  return out;
}

namespace {

// `error` may be null; it is set only on failure.
bool WriteWave(const std::string& path, const std::vector<int16_t>& samples, std::string* error) {
  const std::vector<uint8_t> bytes = wave_file(samples);
  FILE* f = std::fopen(path.c_str(), "wb");
  const bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f) std::fclose(f);
  if (!ok && error) *error = "cannot write " + path;
  return ok;
}

}  // namespace

bool generate(const std::string& game_folder, std::string* error) {
  const std::filesystem::path folder = std::filesystem::path(game_folder) / "Assets" / "Sounds" / "Ambient";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The counter runs on from the ambient loops (7 to 10) to the briefings (from 11), so a new
  // entry in either table shifts the seeds, and the sound, of those after it.
  uint32_t seed = 7;
  for (const AmbienceEntry& e : ambient_sounds())
    if (!WriteWave((folder / e.file).string(), make_loop(e.kind, 3, seed++), error)) return false;
  const std::filesystem::path misc = std::filesystem::path(game_folder) / "Assets" / "Sounds" / "Misc";
  std::filesystem::create_directories(misc, ec);
  if (!WriteWave((misc / "Victory.wav").string(), make_fanfare(true), error)) return false;
  if (!WriteWave((misc / "Defeat.wav").string(), make_fanfare(false), error)) return false;
  // The order must match the rows of kNotes in make_chime, as the index is passed as the kind.
  const char* chimes[] = {"Notification.wav", "NewObjective.wav", "CompletedObjective.wav"};
  for (int kind = 0; kind < 3; ++kind)
    if (!WriteWave((misc / chimes[kind]).string(), make_chime(kind), error)) return false;
  const std::filesystem::path voices = std::filesystem::path(game_folder) / "English" / "CutScenes";
  std::filesystem::create_directories(voices, ec);
  if (!WriteWave((voices / "Prologue.wav").string(), make_voice(12, 3), error)) return false;
  // The tutorial page of Twin Fords' council reads its message "[TUT_01]" aloud.
  const std::filesystem::path tutorial = std::filesystem::path(game_folder) / "English" / "TutorialVoice";
  std::filesystem::create_directories(tutorial, ec);
  if (!WriteWave((tutorial / "TUT_01.wav").string(), make_voice(3, 5), error)) return false;
  // The battle briefings: for a briefing of n parts read from its first info tag NAME, the files
  // NAME.wav, NAME-1.wav ... NAME-(n-1).wav.
  const std::filesystem::path briefings = std::filesystem::path(game_folder) / "English" / "CampaignVoice";
  std::filesystem::create_directories(briefings, ec);
  for (const CampaignVoice& v : campaign_voices())
    for (int part = 0; part < v.parts; ++part) {
      // FORD01, with two parts, gives FORD01.wav and FORD01-1.wav.
      const std::string file = std::string(v.name) + (part > 0 ? "-" + std::to_string(part) : "") + ".wav";
      if (!WriteWave((briefings / file).string(), make_voice(2, seed++), error)) return false;
    }
  return true;
}

}  // namespace soundtool
