/*
 * Drives the sound layer through its FSOUND calls and checks what it reports back, under three
 * outputs. With the manual output time moves only through SoundLayer_Advance; the null output runs
 * in real time and feeds streams on a thread of its own; the loopback output mixes when
 * SoundLayer_Render asks. The fixtures choose the output by setting QUELMARCH_SOUND before
 * FSOUND_Init, and close the layer again in TearDown. Sounds come from MakeWav, passed in memory
 * or through a TempDir file. The tests that play a logging stream share g_log, so they call
 * ResetLog before they create it.
 */
#include "Platform/sound/FSound.h"
#include "Platform/sound/SoundTestFiles.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace QM_FILE_LOCAL {

using sound_test::TempDir;

// A PCM wave file of a sine tone, written field by field. declaredFrames (when not 0)
// is what the header claims, to make files whose data is cut short.
std::vector<uint8_t> MakeWav(int rate, int channels, int bits, int frames, uint32_t declaredFrames = 0) {
  // Bytes in one frame, which is one value for each channel: 2 channels of 16 bits give 4.
  const uint32_t blockAlign = static_cast<uint32_t>(channels * bits / 8);
  // Only the header uses declaredFrames; the loop below still writes `frames` frames. With 500
  // frames and 1000 declared at 16-bit mono, the header promises 2000 bytes and 1000 follow.
  const uint32_t dataBytes = blockAlign * (declaredFrames ? declaredFrames : static_cast<uint32_t>(frames));
  std::vector<uint8_t> out;
  sound_test::PutWavHeader(out, static_cast<uint32_t>(rate), static_cast<uint32_t>(channels),
                           static_cast<uint32_t>(bits), dataBytes);
  for (int i = 0; i < frames; ++i) {
    // Half of full scale, so 16-bit data peaks near 16383, far above the level of 1000 that the
    // loopback tests take as audible.
    const double v = std::sin(2.0 * 3.14159265358979 * 440.0 * i / rate) * 0.5;
    for (int c = 0; c < channels; ++c) {
      // 8-bit wave data is unsigned with silence at 128, so the tone runs from 65 to 191; 16-bit
      // data is signed around 0.
      if (bits == 8)
        out.push_back(static_cast<uint8_t>(128 + static_cast<int>(v * 127)));
      else
        append_le16(out, static_cast<uint16_t>(static_cast<int16_t>(v * 32767)));
    }
  }
  return out;
}

// With FSOUND_LOADMEMORY the name argument carries the data pointer and the last argument its
// size. The flag is added here, so callers pass only the mode they want the sample to have.
FSOUND_SAMPLE* LoadFromMemory(const std::vector<uint8_t>& bytes, unsigned int mode = FSOUND_LOOP_OFF | FSOUND_2D) {
  return FSOUND_Sample_Load(FSOUND_FREE, reinterpret_cast<const char*>(bytes.data()), mode | FSOUND_LOADMEMORY,
                            static_cast<int>(bytes.size()));
}

// The layer under the manual null output: time passes only when a test says so.
class SoundLayerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Has to come before the layer is opened; the name check at the end of SetUp stops a test that
    // would otherwise run on another output, where SoundLayer_Advance does not move time.
    setenv("QUELMARCH_SOUND", "manual", 1);
    ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND));
    // 16 channels, numbered 0 to 15: the tests use 15 as the last valid number and 16 as the first
    // that is refused.
    ASSERT_TRUE(FSOUND_Init(44100, 16, 0));
    ASSERT_STREQ(SoundLayer_GetOutputName(), "manual");
  }
  void TearDown() override {
    // Runs after a failed assertion too, so the next test starts from a new layer, with sample
    // index 0 free and channels at their defaults.
    FSOUND_Close();
    unsetenv("QUELMARCH_SOUND");
  }
};

TEST_F(SoundLayerTest, NullOutputKeepsEveryChannelSetting) {
  // 2205 frames at 22050 Hz last 100 ms, longer than the 50 ms this test lets the channel play.
  const std::vector<uint8_t> wav = MakeWav(22050, 1, 16, 2205);
  FSOUND_SAMPLE* sample = LoadFromMemory(wav, FSOUND_HW3D);
  ASSERT_NE(sample, nullptr);
  const int ch = FSOUND_PlaySound(FSOUND_FREE, sample);
  ASSERT_GE(ch, 0);
  EXPECT_TRUE(FSOUND_IsPlaying(ch));
  EXPECT_EQ(FSOUND_GetCurrentSample(ch), sample);
  // A new sound starts from the sample's defaults.
  EXPECT_EQ(FSOUND_GetVolume(ch), 255);
  EXPECT_EQ(FSOUND_GetPan(ch), 128);
  EXPECT_EQ(FSOUND_GetPriority(ch), 128);
  EXPECT_EQ(FSOUND_GetLoopMode(ch), FSOUND_LOOP_OFF);

  EXPECT_TRUE(FSOUND_SetVolume(ch, 127));
  EXPECT_TRUE(FSOUND_SetPan(ch, 30));
  EXPECT_TRUE(FSOUND_SetPriority(ch, 250));
  EXPECT_TRUE(FSOUND_SetLoopMode(ch, FSOUND_LOOP_NORMAL));
  EXPECT_TRUE(FSOUND_SetPaused(ch, true));
  // Each component has its own value, so a swapped axis, or a position mixed up with a velocity,
  // shows in the checks.
  const float pos[3] = {1, 2, 3}, vel[3] = {4, 5, 6};
  EXPECT_TRUE(FSOUND_3D_SetAttributes(ch, pos, vel));
  const float pos2[3] = {7, 8, 9};
  EXPECT_TRUE(FSOUND_3D_SetAttributes(ch, pos2, nullptr));  // velocity left as it was

  EXPECT_EQ(FSOUND_GetVolume(ch), 127);
  EXPECT_EQ(FSOUND_GetPan(ch), 30);
  EXPECT_EQ(FSOUND_GetPriority(ch), 250);
  EXPECT_EQ(FSOUND_GetLoopMode(ch), FSOUND_LOOP_NORMAL);
  EXPECT_TRUE(FSOUND_GetPaused(ch));
  EXPECT_TRUE(FSOUND_IsPlaying(ch));  // paused still counts as playing
  float gotPos[3], gotVel[3];
  ASSERT_TRUE(FSOUND_3D_GetAttributes(ch, gotPos, gotVel));
  // The position comes from the second call and the velocity from the first, which shows that a
  // null velocity neither clears nor replaces the stored one.
  EXPECT_EQ(gotPos[0], 7);
  EXPECT_EQ(gotPos[2], 9);
  EXPECT_EQ(gotVel[1], 5);

  // Out-of-range levels are clamped; the stereo pan is kept as such.
  EXPECT_TRUE(FSOUND_SetVolumeAbsolute(ch, 300));
  EXPECT_EQ(FSOUND_GetVolume(ch), 255);
  EXPECT_TRUE(FSOUND_SetPan(ch, FSOUND_STEREOPAN));
  EXPECT_EQ(FSOUND_GetPan(ch), FSOUND_STEREOPAN);

  // A paused channel does not move on; unpaused it does.
  SoundLayer_Advance(50);
  EXPECT_EQ(FSOUND_GetCurrentPosition(ch), 0u);
  EXPECT_TRUE(FSOUND_SetPaused(ch, false));
  SoundLayer_Advance(50);
  // Positions count the sample's own frames, not the 2205 that the 44100 Hz output mixes in that
  // time; the exact 1102.5 is rounded down.
  EXPECT_EQ(FSOUND_GetCurrentPosition(ch), 1102u);  // 50 ms at the sample's 22050 Hz
  // Has to lie inside the sample's 2205 frames to be a place it can play from.
  EXPECT_TRUE(FSOUND_SetCurrentPosition(ch, 2000));
  EXPECT_EQ(FSOUND_GetCurrentPosition(ch), 2000u);

  // FSOUND_ALL reaches every channel, playing or not.
  EXPECT_TRUE(FSOUND_SetVolume(FSOUND_ALL, 50));
  EXPECT_TRUE(FSOUND_SetLoopMode(FSOUND_ALL, FSOUND_LOOP_OFF));
  EXPECT_EQ(FSOUND_GetVolume(ch), 50);
  // Nothing was played on channel 15, so this shows the setting reaching an idle channel,
  // addressed by its plain number.
  EXPECT_EQ(FSOUND_GetVolume(15), 50);
  EXPECT_EQ(FSOUND_GetLoopMode(ch), FSOUND_LOOP_OFF);

  // Global settings.
  FSOUND_SetSFXMasterVolume(100);
  EXPECT_EQ(FSOUND_GetSFXMasterVolume(), 100);
  FSOUND_SetSpeakerMode(FSOUND_SPEAKERMODE_QUAD);
  EXPECT_EQ(SoundLayer_GetSpeakerMode(), static_cast<unsigned>(FSOUND_SPEAKERMODE_QUAD));
  const float lpos[3] = {10, 0, -5};
  // After the position and the null velocity come the forward vector (0, 0, 1) and the up vector
  // (0, 1, 0). The getter below takes null for the parts the test does not ask for.
  FSOUND_3D_Listener_SetAttributes(lpos, nullptr, 0, 0, 1, 0, 1, 0);
  FSOUND_3D_Update();
  float got[3], fz = 0, uy = 0;
  FSOUND_3D_Listener_GetAttributes(got, nullptr, nullptr, nullptr, &fz, nullptr, &uy, nullptr);
  EXPECT_EQ(got[0], 10);
  EXPECT_EQ(got[2], -5);
  EXPECT_EQ(fz, 1);
  EXPECT_EQ(uy, 1);

  EXPECT_TRUE(FSOUND_StopSound(ch));
  EXPECT_FALSE(FSOUND_IsPlaying(ch));
}

TEST_F(SoundLayerTest, ChannelFinishesAndReportsNotPlaying) {
  const std::vector<uint8_t> wav = MakeWav(22050, 1, 16, 2205);  // 100 ms
  FSOUND_SAMPLE* sample = LoadFromMemory(wav);
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(FSOUND_Sample_GetLength(sample), 2205u);
  // Both channels start at the same moment on one sample, so the loop mode alone decides which of
  // them outlives its 100 ms.
  const int once = FSOUND_PlaySound(FSOUND_FREE, sample);
  const int looped = FSOUND_PlaySound(FSOUND_FREE, sample);
  ASSERT_GE(once, 0);
  ASSERT_GE(looped, 0);
  ASSERT_TRUE(FSOUND_SetLoopMode(looped, FSOUND_LOOP_NORMAL));
  EXPECT_EQ(FSOUND_GetChannelsPlaying(), 2);

  // The return value counts output frames: 60 ms at 44100 Hz is 2646, whatever the rate of the
  // sounds playing.
  EXPECT_EQ(SoundLayer_Advance(60), 2646);
  EXPECT_TRUE(FSOUND_IsPlaying(once));
  SoundLayer_Advance(60);
  EXPECT_FALSE(FSOUND_IsPlaying(once));
  EXPECT_TRUE(FSOUND_IsPlaying(looped));
  // 120 ms at 22050 Hz is 2646 frames, and 2646 - 2205 leaves 441.
  EXPECT_EQ(FSOUND_GetCurrentPosition(looped), 441u);  // wrapped: 120 ms into a 100 ms loop
  EXPECT_EQ(FSOUND_GetChannelsPlaying(), 1);

  // The finished channel is free again; its old handle no longer reaches it.
  const int next = FSOUND_PlaySound(FSOUND_FREE, sample);
  ASSERT_GE(next, 0);
  // The low 12 bits of a handle are the channel number. The bits above have to differ when a
  // channel is used again, or an old handle would control the new sound.
  EXPECT_EQ(next & 0xfff, once & 0xfff);
  EXPECT_NE(next, once);
  EXPECT_FALSE(FSOUND_IsPlaying(once));
  EXPECT_FALSE(FSOUND_SetVolume(once, 10));
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
  // Still the default: the refused call through the old handle must not have changed the volume of
  // the sound that now holds the channel.
  EXPECT_EQ(FSOUND_GetVolume(next), 255);
  // A plain channel number reaches whatever plays there.
  EXPECT_TRUE(FSOUND_IsPlaying(next & 0xfff));

  // Freeing the sample stops everything that plays it; a second free is ignored.
  FSOUND_Sample_Free(sample);
  EXPECT_FALSE(FSOUND_IsPlaying(next));
  EXPECT_FALSE(FSOUND_IsPlaying(looped));
  FSOUND_Sample_Free(sample);
  // The sample was the first one loaded, so it had index 0; freeing it must leave that index
  // empty.
  EXPECT_EQ(FSOUND_Sample_Get(0), nullptr);
}

TEST_F(SoundLayerTest, GeneratedWavLoadsAlikeFromFileAndMemory) {
  struct Case {
    // The cases mix mono with stereo, 8 with 16 bits and four rates, so an error in the frame size
    // shows up as a wrong length.
    int rate, channels, bits, frames;
  } cases[] = {{22050, 1, 16, 2205}, {44100, 2, 16, 4410}, {11025, 1, 8, 1000}, {48000, 2, 8, 480}};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " ch, " << c.bits << " bits");
    const std::vector<uint8_t> wav = MakeWav(c.rate, c.channels, c.bits, c.frames);
    // TempDir::Write opens with "wb", so each case replaces the file of the one before.
    const std::string path = dir.Write("Tone.wav", wav);
    FSOUND_SAMPLE* fromFile = FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), FSOUND_LOOP_NORMAL, 0);
    FSOUND_SAMPLE* fromMemory = LoadFromMemory(wav, FSOUND_LOOP_NORMAL);
    ASSERT_NE(fromFile, nullptr);
    ASSERT_NE(fromMemory, nullptr);
    EXPECT_EQ(FSOUND_Sample_GetLength(fromFile), static_cast<unsigned>(c.frames));
    EXPECT_EQ(FSOUND_Sample_GetLength(fromMemory), static_cast<unsigned>(c.frames));
    // Exact equality: the FSOUND_LOADMEMORY flag that LoadFromMemory adds says how to load and
    // must not stay in the sample's mode.
    EXPECT_EQ(FSOUND_Sample_GetMode(fromMemory), static_cast<unsigned>(FSOUND_LOOP_NORMAL));
    const int ch = FSOUND_PlaySound(FSOUND_FREE, fromFile);
    ASSERT_GE(ch, 0);
    EXPECT_EQ(FSOUND_GetLoopMode(ch), FSOUND_LOOP_NORMAL);  // from the sample's mode
    // Freed while a channel still plays it, which the layer has to cope with by stopping that
    // channel.
    FSOUND_Sample_Free(fromFile);
    FSOUND_Sample_Free(fromMemory);
  }

  // Names are the game's: any case, either separator.
  dir.Write("Click.wav", MakeWav(22050, 1, 16, 300));
  // Only the last separator and the file name differ from the real path, so the load has to find
  // Click.wav by a match that ignores case.
  const std::string gameName = dir.Path() + "\\CLICK.WAV";
  FSOUND_SAMPLE* click = FSOUND_Sample_Load(FSOUND_FREE, gameName.c_str(), FSOUND_2D, 0);
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(FSOUND_Sample_GetLength(click), 300u);
  // Streams have to resolve names in the same way as samples do.
  FSOUND_STREAM* clickStream = FSOUND_Stream_Open(gameName.c_str(), FSOUND_2D, 0, 0);
  ASSERT_NE(clickStream, nullptr);
  EXPECT_TRUE(FSOUND_Stream_Close(clickStream));

  // A given index is used, and loading into it again replaces the old sample.
  const std::vector<uint8_t> a = MakeWav(22050, 1, 16, 100), b = MakeWav(22050, 1, 16, 200);
  FSOUND_SAMPLE* first =
      FSOUND_Sample_Load(7, reinterpret_cast<const char*>(a.data()), FSOUND_LOADMEMORY, static_cast<int>(a.size()));
  ASSERT_NE(first, nullptr);
  const int ch = FSOUND_PlaySound(FSOUND_FREE, first);
  // After this load `first` is not used again: the sample behind it has been replaced, and the
  // channel that played it must have stopped, as if it had been freed.
  FSOUND_SAMPLE* second =
      FSOUND_Sample_Load(7, reinterpret_cast<const char*>(b.data()), FSOUND_LOADMEMORY, static_cast<int>(b.size()));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(FSOUND_Sample_Get(7), second);
  EXPECT_EQ(FSOUND_Sample_GetLength(second), 200u);
  EXPECT_FALSE(FSOUND_IsPlaying(ch));
}

TEST_F(SoundLayerTest, OggVorbisLoadsWhereLibsndfileHasIt) {
  SF_INFO info;
  // libsndfile reads the whole structure, so the fields not set below must be zero.
  std::memset(&info, 0, sizeof info);
  info.samplerate = 22050;
  info.channels = 1;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  if (!sf_format_check(&info)) GTEST_SKIP() << "libsndfile has no Vorbis";
  TempDir dir;
  // Creates an empty file just to get a path in the scratch folder; sf_open then writes the real
  // contents.
  const std::string path = dir.Write("Tone.ogg", {});
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  std::vector<short> tone(22050);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<short>(std::sin(i * 0.1) * 8000);
  ASSERT_EQ(sf_writef_short(f, tone.data(), static_cast<sf_count_t>(tone.size())), 22050);
  // Closing writes out the rest of the encoded data, so it has to happen before the layer reads
  // the file.
  sf_close(f);

  FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), FSOUND_2D, 0);
  ASSERT_NE(sample, nullptr);
  // Vorbis changes the sample values but keeps the number of frames, so only the length is
  // compared.
  EXPECT_EQ(FSOUND_Sample_GetLength(sample), 22050u);
}

TEST_F(SoundLayerTest, BadSoundDataIsRefusedWithAClearError) {
  const std::vector<uint8_t> good = MakeWav(22050, 1, 16, 1000);
  // The first 20 bytes of the 44-byte header end right after the size of the "fmt " chunk, before
  // any format field.
  std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 20);
  std::vector<uint8_t> cutShort = MakeWav(22050, 1, 16, 500, 1000);  // claims 1000 frames, holds 500
  // Has no RIFF tag at the start, so it cannot be taken for a wave file.
  std::vector<uint8_t> garbage(400, 0x5a);
  std::vector<uint8_t> threeChannels = MakeWav(22050, 3, 16, 100);
  std::vector<uint8_t> noFrames = MakeWav(22050, 1, 16, 0);
  // FMOD_ERR_FILE_FORMAT is expected where no wave format can be read at all, FMOD_ERR_FILE_BAD
  // where the header makes sense but the sound it describes cannot be used.
  struct Case {
    const char* what;
    const std::vector<uint8_t>* bytes;
    int error;
  } cases[] = {
      {"header cut off", &headerOnly, FMOD_ERR_FILE_FORMAT}, {"data cut short", &cutShort, FMOD_ERR_FILE_BAD},
      {"not a sound", &garbage, FMOD_ERR_FILE_FORMAT},       {"three channels", &threeChannels, FMOD_ERR_FILE_BAD},
      {"no frames", &noFrames, FMOD_ERR_FILE_BAD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LoadFromMemory(*c.bytes), nullptr);
    EXPECT_EQ(FSOUND_GetError(), c.error);
    // The same bytes opened as a stream must fail with the same error as a sample.
    EXPECT_EQ(FSOUND_Stream_Open(reinterpret_cast<const char*>(c.bytes->data()), FSOUND_LOADMEMORY, 0,
                                 static_cast<int>(c.bytes->size())),
              nullptr);
    EXPECT_EQ(FSOUND_GetError(), c.error);
  }
  EXPECT_EQ(FSOUND_Sample_Load(FSOUND_FREE, "/nonexistent/Missing.wav", 0, 0), nullptr);
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_FILE_NOTFOUND);
  // The data is good, but in memory only the length argument says how much there is, so 0 counts
  // as a bad parameter and not as a bad file.
  EXPECT_EQ(FSOUND_Sample_Load(FSOUND_FREE, reinterpret_cast<const char*>(good.data()), FSOUND_LOADMEMORY, 0), nullptr);
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
  // Nothing was taken by the failures: the first free index is still 0.
  EXPECT_EQ(FSOUND_Sample_Get(0), nullptr);
  FSOUND_SAMPLE* ok = LoadFromMemory(good);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(FSOUND_Sample_Get(0), ok);

  // Handles that are not ours, or no longer are, do nothing.
  EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, nullptr), -1);
  // One past the last of the 16 channels, with a valid sample, so the channel number alone is the
  // reason to refuse.
  EXPECT_EQ(FSOUND_PlaySound(16, ok), -1);
  EXPECT_FALSE(FSOUND_IsPlaying(-1));
  EXPECT_FALSE(FSOUND_StopSound(99));
}

TEST_F(SoundLayerTest, LowerPriorityChannelsAreTakenWhenAllAreBusy) {
  // Opened again with two channels, so that two sounds are enough to fill the layer.
  FSOUND_Close();
  ASSERT_TRUE(FSOUND_Init(44100, 2, 0));
  // One second long, and the test moves no time, so no channel comes free by playing out.
  const std::vector<uint8_t> wav = MakeWav(22050, 1, 16, 22050);
  FSOUND_SAMPLE* sample = LoadFromMemory(wav);
  ASSERT_NE(sample, nullptr);
  const int music = FSOUND_PlaySound(FSOUND_FREE, sample);
  const int effect = FSOUND_PlaySound(FSOUND_FREE, sample);
  // A new sound comes in at the default priority of 128: it outranks the effect at 5 but not the
  // music at 250.
  ASSERT_TRUE(FSOUND_SetPriority(music, 250));
  ASSERT_TRUE(FSOUND_SetPriority(effect, 5));
  const int third = FSOUND_PlaySound(FSOUND_FREE, sample);
  ASSERT_GE(third, 0);
  // The third sound takes over the effect's channel, and the effect's handle goes stale as if the
  // sound had finished.
  EXPECT_EQ(third & 0xfff, effect & 0xfff);
  EXPECT_FALSE(FSOUND_IsPlaying(effect));
  EXPECT_TRUE(FSOUND_IsPlaying(music));
  // Nothing left that the new sound outranks.
  ASSERT_TRUE(FSOUND_SetPriority(third, 200));
  // The channels now stand at 250 and 200, both above the 128 of a new sound.
  EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, sample), -1);
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_CHANNEL_ALLOC);
}

// Callback streams in the tests below count what they are asked for.
struct StreamLog {
  std::atomic<int> calls{0};
  std::atomic<int> badLength{0};
  // High enough to mean no limit. It is compared with the running total in `calls`, so a test that
  // wants n more blocks sets it to calls + n.
  std::atomic<int> callsAllowed{1 << 30};
  std::atomic<bool> offMainThread{false};
  // This and `length` are not atomic: ResetLog sets them before the stream exists, and the
  // callback only reads them.
  std::thread::id mainThread;
  int length = 0;
};
// Global because the callback is passed only the stream, the buffer and the length, with nothing
// that could lead to a test's own log.
StreamLog g_log;

// Once callsAllowed is reached it returns false with the buffer untouched and the call uncounted,
// so `calls` is the number of blocks really delivered.
bool LoggingCallback(FSOUND_STREAM*, void* buffer, int length) {
  if (length != g_log.length) ++g_log.badLength;
  if (std::this_thread::get_id() != g_log.mainThread) g_log.offMainThread = true;
  if (g_log.calls.load() >= g_log.callsAllowed.load()) return false;
  ++g_log.calls;
  auto* out = static_cast<int16_t*>(buffer);
  // The length is in bytes, hence length / 2 values. They climb from -8192 to 7936 and start over
  // every 64 values, loud enough for the loopback tests to hear.
  for (int i = 0; i < length / 2; ++i) out[i] = static_cast<int16_t>((i % 64) * 256 - 8192);
  return true;
}

// Calls into a second stream, the marker that the layer's thread has fed its streams again.
std::atomic<int> g_markerCalls{0};
// Delivers silence and does not touch g_log, so the count for a closed logging stream can be
// compared while this one is fed.
bool MarkerCallback(FSOUND_STREAM*, void* buffer, int length) {
  std::memset(buffer, 0, static_cast<size_t>(length));
  ++g_markerCalls;
  return true;
}

// Call it on the test's own thread, before the stream is created: it records that thread for the
// offMainThread check, and a running callback would read the fields while they change.
void ResetLog(int length) {
  g_log.calls = 0;
  g_log.badLength = 0;
  g_log.callsAllowed = 1 << 30;
  g_log.offMainThread = false;
  g_log.mainThread = std::this_thread::get_id();
  g_log.length = length;
}

TEST_F(SoundLayerTest, StreamCallbackIsFedAndStopped) {
  ResetLog(4096);  // 1024 stereo 16-bit frames
  FSOUND_STREAM* stream =
      FSOUND_Stream_Create(LoggingCallback, 4096, FSOUND_16BITS | FSOUND_SIGNED | FSOUND_STEREO, 44100);
  ASSERT_NE(stream, nullptr);
  // Creating a stream must not ask for data yet; that begins with playing.
  EXPECT_EQ(g_log.calls, 0);
  const int ch = FSOUND_Stream_Play(FSOUND_FREE, stream);
  ASSERT_GE(ch, 0);
  EXPECT_TRUE(FSOUND_IsPlaying(ch));

  SoundLayer_Advance(100);  // 4410 frames played, two blocks kept ahead
  EXPECT_EQ(FSOUND_GetCurrentPosition(ch), 4410u);
  const int fed = g_log.calls;
  // Blocks hold 1024 frames, so covering the 4410 played plus one block in hand takes at least 6
  // calls.
  EXPECT_GE(fed * 1024, 4410 + 1024);
  EXPECT_EQ(g_log.badLength, 0);
  SoundLayer_Advance(100);
  EXPECT_GT(g_log.calls, fed);

  ASSERT_TRUE(FSOUND_Stream_Stop(stream));
  EXPECT_FALSE(FSOUND_IsPlaying(ch));
  const int atStop = g_log.calls;
  SoundLayer_Advance(200);
  // The clock moved on by 200 ms, so an unchanged count shows that the stop ended the feeding and
  // not just the sound.
  EXPECT_EQ(g_log.calls, atStop);

  // Played again, it starts over; a callback that returns false ends it once played out.
  const int again = FSOUND_Stream_Play(FSOUND_FREE, stream);
  ASSERT_GE(again, 0);
  // The final position of three blocks holds only if Stream_Play itself has not asked for any:
  // this line reads the count after the play call.
  g_log.callsAllowed = g_log.calls + 3;
  // 44100 frames of time, far more than the 3072 that three blocks hold, so the stream runs dry on
  // the way.
  SoundLayer_Advance(1000);
  EXPECT_FALSE(FSOUND_IsPlaying(again));
  EXPECT_EQ(FSOUND_GetCurrentPosition(again), 3u * 1024u);
  EXPECT_TRUE(FSOUND_Stream_Close(stream));
  // The second close passes a pointer that is no longer a stream, and the layer has to notice that
  // and return false.
  EXPECT_FALSE(FSOUND_Stream_Close(stream));

  // Blocks must hold whole frames.
  EXPECT_EQ(FSOUND_Stream_Create(LoggingCallback, 4095, FSOUND_16BITS | FSOUND_STEREO, 44100), nullptr);
  EXPECT_EQ(FSOUND_Stream_Create(nullptr, 4096, FSOUND_16BITS, 44100), nullptr);
}

TEST_F(SoundLayerTest, FileStreamPlaysToItsEndOrLoops) {
  TempDir dir;
  const std::string path = dir.Write("Music.wav", MakeWav(22050, 2, 16, 11025));  // 500 ms
  // Two streams on one file, each of which must keep its own place in it.
  FSOUND_STREAM* once = FSOUND_Stream_Open(path.c_str(), FSOUND_LOOP_OFF, 0, 0);
  FSOUND_STREAM* looped = FSOUND_Stream_Open(path.c_str(), FSOUND_LOOP_NORMAL, 0, 0);
  ASSERT_NE(once, nullptr);
  ASSERT_NE(looped, nullptr);
  const int a = FSOUND_Stream_Play(FSOUND_FREE, once);
  const int b = FSOUND_Stream_Play(FSOUND_FREE, looped);
  SoundLayer_Advance(400);
  EXPECT_TRUE(FSOUND_IsPlaying(a));
  SoundLayer_Advance(200);
  EXPECT_FALSE(FSOUND_IsPlaying(a));
  EXPECT_EQ(FSOUND_GetCurrentPosition(a), 11025u);
  SoundLayer_Advance(2000);
  EXPECT_TRUE(FSOUND_IsPlaying(b));
  // After 2600 ms the position is 57330 frames, a little over five passes of 11025: a looped
  // stream counts on through its loops, where a looped sample wraps. The product comes first so
  // that the division by 10 is exact.
  EXPECT_EQ(FSOUND_GetCurrentPosition(b), 22050u * 26 / 10);
  EXPECT_EQ(FSOUND_Stream_Open("/nonexistent/Music.wav", 0, 0, 0), nullptr);
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_FILE_NOTFOUND);
}

TEST(SoundLayer, CallsBeforeInitFailCleanly) {
  // No fixture has prepared this test, so it closes whatever may be open; closing a layer that is
  // not open must do no harm.
  FSOUND_Close();
  EXPECT_STREQ(SoundLayer_GetOutputName(), "none");
  const std::vector<uint8_t> wav = MakeWav(22050, 1, 16, 100);
  EXPECT_EQ(LoadFromMemory(wav), nullptr);
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_UNINITIALIZED);
  EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, nullptr), -1);
  EXPECT_FALSE(FSOUND_IsPlaying(0));
  EXPECT_FALSE(FSOUND_SetVolume(FSOUND_ALL, 10));
  EXPECT_EQ(FSOUND_Stream_Create(LoggingCallback, 4096, FSOUND_16BITS, 44100), nullptr);
  // Without the manual output there is no clock to move, and -1 tells that apart from a count of
  // frames.
  EXPECT_EQ(SoundLayer_Advance(10), -1);
  EXPECT_FALSE(FSOUND_Init(44100, 0, 0));
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
  EXPECT_FALSE(FSOUND_SetOutput(42));
}

// "-NOSOUND": the null output runs in real time, and streams are fed on the layer's thread.
TEST(SoundLayer, NoSoundOutputFeedsStreamsOnItsOwnThread) {
  // With the variable set, the environment could decide the output in place of the
  // FSOUND_SetOutput call below.
  unsetenv("QUELMARCH_SOUND");
  ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND));
  ASSERT_TRUE(FSOUND_Init(44100, 8, 0));
  EXPECT_STREQ(SoundLayer_GetOutputName(), "null");
  EXPECT_EQ(FSOUND_GetOutput(), FSOUND_OUTPUT_NOSOUND);
  EXPECT_EQ(SoundLayer_Advance(10), -1);  // time is the clock's

  ResetLog(2048);
  FSOUND_STREAM* stream = FSOUND_Stream_Create(LoggingCallback, 2048, FSOUND_16BITS | FSOUND_MONO, 44100);
  ASSERT_NE(stream, nullptr);
  const int ch = FSOUND_Stream_Play(FSOUND_FREE, stream);
  ASSERT_GE(ch, 0);
  // The mixer's thread calls back when it gets to it: a loaded machine takes longer.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Polling ends as soon as four blocks have been asked for; the deadline turns a thread that does
  // not run into a failed check and not a hang.
  while (g_log.calls < 4 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(g_log.calls, 4);
  EXPECT_TRUE(g_log.offMainThread);
  // Once closed, the callback is never entered again: not while the thread feeds another stream
  // a few times over.
  ASSERT_TRUE(FSOUND_Stream_Close(stream));
  // Read after the close has returned. A callback still running at that point could raise the
  // count later and break the comparison below.
  const int atClose = g_log.calls;
  g_markerCalls = 0;
  FSOUND_STREAM* marker = FSOUND_Stream_Create(MarkerCallback, 2048, FSOUND_16BITS | FSOUND_MONO, 44100);
  ASSERT_NE(marker, nullptr);
  ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, marker), 0);
  const auto markerDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (g_markerCalls < 4 && std::chrono::steady_clock::now() < markerDeadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Shows that the thread was at work in the meantime; without it an unchanged g_log.calls could
  // just mean that nothing ran.
  EXPECT_GE(g_markerCalls, 4);
  EXPECT_EQ(g_log.calls, atClose);
  ASSERT_TRUE(FSOUND_Stream_Close(marker));
  FSOUND_Close();
  // LoopbackTest opens the layer without choosing an output, so the choice made here must not be
  // left in place.
  ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND));
}

// OpenAL Soft's loopback device mixes for real, but only when asked to render.
class LoopbackTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("QUELMARCH_SOUND", "loopback", 1);
    // A skip in SetUp leaves out the test body, but TearDown still runs and clears the variable.
    if (!FSOUND_Init(44100, 16, 0)) GTEST_SKIP() << "OpenAL Soft loopback device unavailable";
  }
  void TearDown() override {
    FSOUND_Close();
    unsetenv("QUELMARCH_SOUND");
  }
  // OpenAL Soft dithers its 16-bit output, so silence is a level of one or two.
  static constexpr int kSilence = 16;
  // Renders ms and returns the loudest sample.
  int RenderPeak(int ms) {
    // Two values for each frame, as the output is stereo: 20 ms is 882 frames and 1764 values.
    std::vector<short> out(static_cast<size_t>(44100 * ms / 1000) * 2);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns int.
    EXPECT_EQ(SoundLayer_Render(out.data(), static_cast<int>(out.size() / 2)), static_cast<int>(out.size() / 2));
    int peak = 0;
    for (short s : out) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
  }
};

TEST_F(LoopbackTest, GeneratedWavPlaysThroughOpenALAndFinishes) {
  EXPECT_STREQ(SoundLayer_GetOutputName(), "loopback");
  const std::vector<uint8_t> wav = MakeWav(22050, 1, 16, 4410);  // 200 ms
  FSOUND_SAMPLE* sample = LoadFromMemory(wav);
  ASSERT_NE(sample, nullptr);
  // Measured before anything plays, to show that the silence level holds on this device.
  EXPECT_LT(RenderPeak(20), kSilence);
  const int ch = FSOUND_PlaySound(FSOUND_FREE, sample);
  ASSERT_GE(ch, 0);
  EXPECT_GT(RenderPeak(50), 1000);
  EXPECT_TRUE(FSOUND_IsPlaying(ch));
  EXPECT_GT(FSOUND_GetCurrentPosition(ch), 0u);
  // Counts the 50 ms already rendered, so the total can be held against the sound's 200 ms. The
  // limit of 2000 ends the loop if the channel does not finish.
  int rendered = 50;
  while (FSOUND_IsPlaying(ch) && rendered < 2000) {
    RenderPeak(10);
    rendered += 10;
  }
  EXPECT_FALSE(FSOUND_IsPlaying(ch));
  EXPECT_GE(rendered, 200);
  // The mixer hands on what it had begun within one more slice; then all is quiet.
  RenderPeak(20);
  EXPECT_LT(RenderPeak(20), kSilence);

  // Volume 0 silences a channel; the master volume does not touch absolute volumes.
  const int quiet = FSOUND_PlaySound(FSOUND_FREE, sample);
  // Set before anything is rendered, so the sound is not heard at its default volume first.
  ASSERT_TRUE(FSOUND_SetVolume(quiet, 0));
  RenderPeak(20);
  EXPECT_LT(RenderPeak(30), kSilence);
  FSOUND_SetSFXMasterVolume(0);
  // Only 50 of the 200 ms have been rendered by now, so there is still sound left to hear at full
  // volume.
  ASSERT_TRUE(FSOUND_SetVolumeAbsolute(quiet, 255));
  EXPECT_GT(RenderPeak(30), 1000);
}

TEST_F(LoopbackTest, CallbackStreamIsHeard) {
  ResetLog(2048);
  FSOUND_STREAM* stream =
      FSOUND_Stream_Create(LoggingCallback, 2048, FSOUND_16BITS | FSOUND_SIGNED | FSOUND_MONO, 22050);
  ASSERT_NE(stream, nullptr);
  const int ch = FSOUND_Stream_Play(FSOUND_FREE, stream);
  ASSERT_GE(ch, 0);
  EXPECT_GT(RenderPeak(200), 1000);
  // 200 ms at 22050 Hz is 4410 frames, or 4.3 blocks of 1024, so at least four calls are needed.
  EXPECT_GE(g_log.calls, 4);
  EXPECT_EQ(g_log.badLength, 0);
  EXPECT_TRUE(FSOUND_IsPlaying(ch));
  ASSERT_TRUE(FSOUND_Stream_Stop(stream));
  const int atStop = g_log.calls;
  // Not judged: as with the sample above, the mixer may still hand on sound it had begun before
  // the stop.
  RenderPeak(20);
  EXPECT_LT(RenderPeak(50), kSilence);
  EXPECT_EQ(g_log.calls, atStop);
}

}  // namespace QM_FILE_LOCAL
