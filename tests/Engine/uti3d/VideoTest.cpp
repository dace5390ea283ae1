/*
 * Plays short clips through Video and checks the pictures, times, statuses and sound that come
 * out. Tests write their clips into a temporary folder with FFmpeg's encoders, open them and step
 * update() by hand; pictures are read back from the null Direct3D 9 device's textures and compared
 * with the colours the clip was drawn from. RenderDevice::device, the adapter profile, the
 * SoundStream singleton and the sound layer are shared by the whole process, so the fixture sets
 * them up before a test and puts them back afterwards. The parameterised tests run once per entry
 * of kClipKinds; the others need one particular container or codec.
 */
#include "Engine/uti3d/Video.h"

#include "Engine/ar3d/RenderDeviceNeeds.h"
#include "Engine/ilib/ErrorBoxRecorder.h"
#include "Engine/uti3d/SoundStream.h"
#include "Platform/d3d9/NullD3D9.h"
#include "Platform/d3d9/WindowedPresent.h"
#include "Platform/video/ClipWriter.h"
#include "TempFolder.h"
#include "Platform/win32/Win32Time.h"
#include "ColourDistance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

D3DPRESENT_PARAMETERS windowed() { return windowed_present(320, 240); }

// Returns the low 24 bits of one pixel of the texture's top level. The cast holds only because the
// devices here are null ones, whose surfaces can be read directly. The mask drops the top byte, so
// alpha or unused bits cannot spoil a comparison.
uint32_t texel(Texture2DImage* t, int x, int y) {
  auto* texture = static_cast<d3d9null::NullTexture*>(t->texture);
  uint32_t c;
  std::memcpy(&c, texture->surface(0, 0)->at(static_cast<UINT>(x), static_cast<UINT>(y)), 4);
  return c & 0xFFFFFFu;
}

// A null device with the texture rules a test asks for, the sound layer's manual output and
// a recorder for error boxes.
class VideoTest : public ::testing::Test {
protected:
  // The environment variable is set before FSOUND_Init so that it is in place when the sound layer
  // starts. A failed assert here makes gtest skip the test body, but TearDown still runs.
  void SetUp() override {
    setenv("QUELMARCH_SOUND", "manual", 1);
    ASSERT_TRUE(FSOUND_Init(44100, 16, 0));
    make_device(0);
  }
  // The order matters. The video goes first because it may hold textures and queued sound, which
  // the checks on the stream and on the device's live objects would otherwise report. The stream
  // singleton goes before FSOUND_Close, and the profile is reset so that one test's texture limits
  // do not reach the next.
  void TearDown() override {
    video.close();
    EXPECT_EQ(SoundStream::get_instance()->buffered(), 0) << "close leaves no sound stream behind";
    SoundStream::destroy_instance();
    drop_device();
    d3d9null::reset_adapter_profile();
    FSOUND_Close();
    unsetenv("QUELMARCH_SOUND");
  }

  // Replaces the current device with one that has the given texture rules. A video still holding
  // textures must be closed before this call, since drop_device counts what is left on the old
  // device.
  void make_device(DWORD texture_caps) {
    drop_device();
    // The flags are or-ed in, so they add up over several calls in one test and are cleared only
    // by TearDown's profile reset.
    d3d9null::adapter_profile().caps.TextureCaps |= texture_caps;
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp = windowed();
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
    RenderDevice::device = device;
    objects_before = d3d9null::device_of(device)->live_objects();
  }
  // Also works when nothing was made yet, as in the first make_device of a test.
  // RenderDevice::device is cleared before the release so that it never points at a dead device,
  // and a count of 0 from Release shows that nobody else kept a reference.
  void drop_device() {
    RenderDevice::device = nullptr;
    if (device) {
      EXPECT_EQ(d3d9null::device_of(device)->live_objects(), objects_before) << "textures left behind";
      EXPECT_EQ(device->Release(), 0u);
    }
    if (d3d) d3d->Release();
    device = nullptr;
    d3d = nullptr;
  }

  // Writes a clip and returns its path, or an empty string when this FFmpeg build lacks one of the
  // encoders, which callers take as a reason to skip. A failed write is different: it fails the
  // test but still returns the path.
  std::string clip(const std::string& name, ClipSpec spec) {
    if (!clip_encoder_available(spec.video) || !clip_encoder_available(spec.audio)) return "";
    const std::string path = folder / name;
    std::string why;
    EXPECT_TRUE(write_clip(path, spec, &why)) << why;
    return path;
  }

  // A clip whose pixels come from quarter_colour, the same function expect_picture compares
  // against. The lambda copies w and h because it is called long after this function has returned.
  static ClipSpec quarters(const char* container, AVCodecID video_codec, int w = 64, int h = 48) {
    ClipSpec spec;
    spec.container = container;
    spec.video = video_codec;
    spec.width = w;
    spec.height = h;
    spec.pixel = [w, h](int f, int x, int y) { return quarter_colour(f, x, y, w, h); };
    return spec;
  }

  // Samples the middle of each quarter, away from the borders where a lossy codec blends the
  // colours. For 64x48 that is x 16 and 48 with y 12 and 36. A tolerance of 0 demands the exact
  // colour.
  void expect_picture(Texture2DImage* t, int frame, int w, int h, int tolerance) {
    const int xs[] = {w / 4, 3 * w / 4};
    const int ys[] = {h / 4, 3 * h / 4};
    for (int x : xs)
      for (int y : ys)
        EXPECT_LE(colour_distance(texel(t, x, y), quarter_colour(frame, x, y, w, h)), tolerance)
            << "frame " << frame << " at " << x << "," << y << std::hex << " got " << texel(t, x, y);
  }

  // Declared first and therefore destroyed last, so the clip files outlive the video that reads
  // them.
  TempFolder folder;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  // Live objects of a freshly made device. drop_device expects the same number again, which is how
  // a leaked texture shows up.
  size_t objects_before = 0;
  ErrorBoxRecorder boxes;
  VideoAudioTarget target;  // outlives the video, as the movie player's does
  Video video;
};

class VideoKinds : public VideoTest, public ::testing::WithParamInterface<ClipKind> {
protected:
  // The format the video reports: an ASF container is Windows Media.
  static int format_of(const ClipKind& k) {
    return std::strcmp(k.container, "asf") == 0 ? VIDEO_FORMAT_WINDOWS_MEDIA : VIDEO_FORMAT_AVI;
  }
  // Overwrites the container and both codecs with those of the current kind, so callers may pass
  // quarters() an empty container and AV_CODEC_ID_NONE. An empty result means skip, as with
  // clip().
  std::string kind_clip(ClipSpec spec) {
    const ClipKind& k = GetParam();
    spec.container = k.container;
    spec.video = k.video;
    spec.audio = k.audio;
    return clip(k.file, spec);
  }
};

// No audio target is given here, so the time passed to update() alone drives the movie and each
// step can be checked exactly.
TEST_P(VideoKinds, PicturesFollowTheElapsedTimeUntilTheEnd) {
  const std::string path = kind_clip(quarters("", AV_CODEC_ID_NONE));
  if (path.empty()) GTEST_SKIP() << "this FFmpeg build cannot write " << GetParam().name;
  video.open(path.c_str(), nullptr);
  ASSERT_TRUE(video.is_open);
  EXPECT_EQ(video.format, format_of(GetParam()));
  EXPECT_TRUE(video.has_video());
  EXPECT_TRUE(video.has_texture());
  EXPECT_FALSE(video.has_audio()) << "without a target the sound is left alone";
  EXPECT_FALSE(video.has_audio_target());
  EXPECT_EQ(video.display_texture->width, 64);
  EXPECT_EQ(video.display_texture->height, 48);

  // Frames every 100 ms; a picture is shown for the first frame decoded in an update.
  EXPECT_EQ(video.update(0), VIDEO_PICTURE);
  expect_picture(video.display_texture, 0, 64, 48, GetParam().tolerance);
  // An encoder's start-up delay may shift the whole clip a little.
  const uint32_t first_time = video.last_video_time % 100;
  // Remembered because the next update that decodes starts with the frame after this one.
  const uint32_t decoded = video.last_video_time;
  EXPECT_EQ(video.update(decoded), VIDEO_PICTURE) << "nothing to decode yet";
  EXPECT_EQ(video.last_video_time, decoded);
  // Frames are decoded up to the time; the first of them is the one shown.
  EXPECT_EQ(video.update(250), VIDEO_PICTURE);
  EXPECT_GE(video.last_video_time, 250u);
  EXPECT_LT(video.last_video_time, 350u);
  // Index of the first frame not yet decoded. If the first update stopped at 100 with no shift,
  // this is (100 - 0) / 100 + 1 = 2; if the clip is shifted by 46 ms and the update stopped at 46,
  // it is 0 + 1 = 1.
  const int shown = static_cast<int>((decoded - first_time) / 100) + 1;
  expect_picture(video.display_texture, shown, 64, 48, GetParam().tolerance);
  EXPECT_EQ(video.update(10000), VIDEO_ENDED_PICTURE);
  // Asking again after the end must give the same answer, not an error or VIDEO_NOTHING.
  EXPECT_EQ(video.update(10000), VIDEO_ENDED_PICTURE);
  // Seeking to the start plays the movie again.
  video.seek(0);
  EXPECT_EQ(video.last_video_time, 0u);
  EXPECT_EQ(video.update(0), VIDEO_PICTURE);
  expect_picture(video.display_texture, 0, 64, 48, GetParam().tolerance);
  video.close();
  EXPECT_FALSE(video.is_open);
  EXPECT_EQ(video.update(0), VIDEO_NOTHING);
}

TEST_P(VideoKinds, PowerOfTwoDeviceGetsALargerDisplayTexture) {
  struct Case {
    DWORD caps;
    int width, height;
  };
  // 640x480 rounds up to 1024x512 when sides must be powers of two, and the shorter side grows to
  // 1024 as well when the texture must also be square.
  const Case cases[] = {
      {D3DPTEXTURECAPS_POW2, 1024, 512},
      {D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY, 1024, 1024},
  };
  ClipSpec spec = quarters("", AV_CODEC_ID_NONE, 640, 480);
  // Two frames: one stamped 0 alone counts as no picture.
  spec.frames = 2;
  spec.audio_ms = 100;
  const std::string path = kind_clip(spec);
  if (path.empty()) GTEST_SKIP() << "this FFmpeg build cannot write " << GetParam().name;
  for (const Case& c : cases) {
    // The old textures belong to the device that make_device is about to release, so the video
    // must let go of them first.
    video.close();
    make_device(c.caps);
    video.open(path.c_str(), nullptr);
    ASSERT_TRUE(video.is_open);
    EXPECT_EQ(video.width, 640);
    EXPECT_EQ(video.height, 480);
    EXPECT_EQ(video.display_texture->width, c.width);
    EXPECT_EQ(video.display_texture->height, c.height);
    ASSERT_EQ(video.update(0), VIDEO_PICTURE);
    // The picture fills the top-left 640x480.
    expect_picture(video.display_texture, 0, 640, 480, GetParam().tolerance);
    // A point just inside the picture's bottom-right corner. A picture stretched over the larger
    // texture, or cut short, would show something else here.
    EXPECT_LE(colour_distance(texel(video.display_texture, 630, 470), 0xE08020), GetParam().tolerance);
    video.close();
  }
}

TEST_P(VideoKinds, SoundGoesToTheStreamAndStartsPastTheThreshold) {
  ClipSpec spec = quarters("", AV_CODEC_ID_NONE);
  // Twenty frames of 100 ms match the 2000 ms of sound, so both streams end together.
  spec.frames = 20;
  spec.audio_ms = 2000;
  const std::string path = kind_clip(spec);
  if (path.empty()) GTEST_SKIP() << "this FFmpeg build cannot write " << GetParam().name;
  target.init();
  video.open(path.c_str(), &target);
  ASSERT_TRUE(video.is_open);
  EXPECT_TRUE(video.has_audio());
  EXPECT_TRUE(video.has_audio_target());
  EXPECT_EQ(video.channels, 1);
  EXPECT_EQ(video.bits, 16);
  EXPECT_EQ(video.rate, 22050);

  const int first_status = video.update(0);
  SoundStream* stream = SoundStream::get_instance();
  if (video.format == VIDEO_FORMAT_AVI) {
    // At the start an AVI decodes a second of sound ahead, then the first picture.
    EXPECT_EQ(first_status, VIDEO_PICTURE);
    // A second of mono 16-bit sound at 22050 Hz is 44,100 bytes, enough to pass the start
    // threshold, which is why the stream already plays after one update.
    EXPECT_GE(video.last_audio_time, 1000u);
    EXPECT_LT(video.last_audio_time, 1100u);
    EXPECT_TRUE(stream->is_playing());
  } else {
    // A Windows Media movie decodes 300 ms ahead: 13,230 bytes, too few to start. Sound was
    // decoded last, so the status tells of no new picture.
    EXPECT_EQ(first_status, VIDEO_PLAYING);
    EXPECT_GT(video.last_video_time, 0u) << "the first picture is decoded all the same";
    EXPECT_GE(video.last_audio_time, 300u);
    EXPECT_LE(stream->buffered(), SOUND_STREAM_START_THRESHOLD);
    EXPECT_FALSE(stream->is_playing());
  }
  EXPECT_NE(video.clock_offset, 0u) << "the first decoding update fixes the clock";

  // From here the movie follows the engine clock to its end.
  int status = VIDEO_PICTURE;
  // The clip lasts two seconds. The limit of twenty turns a movie that never ends into a failed
  // expectation instead of a hang.
  const DWORD give_up = timeGetTime() + 20000;
  while (status < VIDEO_ENDED && timeGetTime() < give_up) {
    // The argument stays 0 although time passes: the position now comes from the clock fixed
    // above, so only real time moves the movie on.
    status = video.update(0);
    EXPECT_GE(status, VIDEO_PLAYING);
    Sleep(20);
  }
  EXPECT_EQ(status, VIDEO_ENDED_PICTURE);
  EXPECT_TRUE(stream->is_playing());
  // Read while the stream still plays, so that the same channel can be checked for silence after
  // the close.
  const int channel = stream->channel();
  EXPECT_EQ(FSOUND_GetVolume(channel), 50);
  EXPECT_EQ(FSOUND_GetLoopMode(channel) & FSOUND_LOOP_OFF, static_cast<unsigned int>(FSOUND_LOOP_OFF));
  video.close();
  EXPECT_FALSE(FSOUND_IsPlaying(channel));
}

// The kind's name becomes the end of the test's name, so gtest needs it to be unique and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Clips, VideoKinds, ::testing::ValuesIn(kClipKinds),
                         [](const ::testing::TestParamInfo<ClipKind>& i) { return std::string(i.param.name); });

// One uncompressed AVI is copied under several names, so nothing but the name can explain a
// different format. Case does not matter, and a name without an extension goes to the Windows
// Media reader, which plays the AVI content all the same.
TEST_F(VideoTest, TheExtensionChoosesTheReader) {
  const std::string avi = clip("movie.avi", quarters("avi", AV_CODEC_ID_RAWVIDEO));
  struct Case {
    const char* name;
    int format;
  };
  const Case cases[] = {{"MOVIE.AVI", VIDEO_FORMAT_AVI},
                        {"Movie.Avi", VIDEO_FORMAT_AVI},
                        {"movie.wmv", VIDEO_FORMAT_WINDOWS_MEDIA},
                        {"movie", VIDEO_FORMAT_WINDOWS_MEDIA}};
  for (const Case& c : cases) {
    const std::string path = folder / c.name;
    std::ifstream in(avi, std::ios::binary);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    // Closed by hand so that the whole copy is on disk before the video opens it.
    out.close();
    video.open(path.c_str(), nullptr);
    EXPECT_TRUE(video.is_open) << c.name;
    EXPECT_EQ(video.format, c.format) << c.name;
    EXPECT_EQ(video.update(0), VIDEO_PICTURE) << c.name;
    // Uncompressed pictures must come back exactly, hence the tolerance of 0.
    expect_picture(video.display_texture, 0, 64, 48, 0);
    video.close();
    std::remove(path.c_str());
  }
}

TEST_F(VideoTest, OpeningAndClosingLeaveOtherChannelsAlone) {
  ClipSpec spec = quarters("asf", AV_CODEC_ID_WMV2);
  spec.audio = AV_CODEC_ID_WMAV2;
  spec.audio_ms = 1500;
  spec.frames = 15;
  const std::string path = clip("talk.wmv", spec);
  if (path.empty()) GTEST_SKIP() << "this FFmpeg build cannot write WMV2 with WMA2 sound";
  // A looping sound of the game's, at its own volume.
  std::vector<int16_t> pcm(4410, 1000);
  // 4410 samples are 200 ms at 22050 Hz and take 8820 bytes, so with the 44-byte header the buffer
  // holds 8864.
  std::vector<uint8_t> wav(44 + pcm.size() * 2);
  // This Video is never opened. It only lends its header writer, which needs the three format
  // fields set first.
  Video header;
  header.channels = 1;
  header.bits = 16;
  header.rate = 22050;
  header.write_wav_header(wav.data(), static_cast<int32_t>(pcm.size() * 2));
  std::memcpy(wav.data() + 44, pcm.data(), pcm.size() * 2);
  FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, reinterpret_cast<const char*>(wav.data()),
                                             FSOUND_LOADMEMORY | FSOUND_LOOP_NORMAL, static_cast<int>(wav.size()));
  ASSERT_NE(sample, nullptr);
  const int game = FSOUND_PlaySound(FSOUND_FREE, sample);
  ASSERT_GE(game, 0);
  ASSERT_TRUE(FSOUND_SetVolume(game, 200));
  ASSERT_TRUE(FSOUND_SetLoopMode(game, FSOUND_LOOP_NORMAL));

  VideoAudioTarget target;
  target.init();  // channel 0: not the movie's
  video.open(path.c_str(), &target);
  ASSERT_TRUE(video.is_open);
  EXPECT_EQ(FSOUND_GetVolume(game), 200);
  EXPECT_EQ(FSOUND_GetLoopMode(game), static_cast<unsigned int>(FSOUND_LOOP_NORMAL));
  // A Windows Media movie decodes too little in one update to start the stream, so updates are
  // repeated until it plays; only then is there a movie channel to compare.
  const DWORD give_up = timeGetTime() + 20000;
  while (!SoundStream::get_instance()->is_playing() && timeGetTime() < give_up) {
    ASSERT_GE(video.update(0), VIDEO_PLAYING);
    Sleep(10);
  }
  const int movie = SoundStream::get_instance()->channel();
  ASSERT_GE(movie, 0);
  EXPECT_NE(movie, game);
  EXPECT_EQ(FSOUND_GetVolume(game), 200);
  video.close();
  EXPECT_FALSE(FSOUND_IsPlaying(movie));
  EXPECT_TRUE(FSOUND_IsPlaying(game));
  EXPECT_EQ(FSOUND_GetVolume(game), 200);
  EXPECT_EQ(FSOUND_GetLoopMode(game), static_cast<unsigned int>(FSOUND_LOOP_NORMAL));
  // The channel is stopped before the sample it plays is freed.
  FSOUND_StopSound(game);
  FSOUND_Sample_Free(sample);
}

// With no pictures the status never reports one, and the look-ahead is much shorter than the full
// second an AVI with pictures decodes at its start. The upper bound of 300 catches a movie that
// decodes everything at once.
TEST_F(VideoTest, SoundOnlyMovieKeepsTwoHundredMillisecondsAhead) {
  ClipSpec spec;
  spec.container = "avi";
  spec.video = AV_CODEC_ID_NONE;
  spec.audio = AV_CODEC_ID_PCM_S16LE;
  spec.audio_ms = 1000;
  const std::string path = clip("voice.avi", spec);
  target.init();
  video.open(path.c_str(), &target);
  ASSERT_TRUE(video.is_open);
  EXPECT_FALSE(video.has_texture());
  EXPECT_EQ(video.update(0), VIDEO_PLAYING);
  EXPECT_GE(video.last_audio_time, 200u);
  EXPECT_LT(video.last_audio_time, 300u);
}

// The second half of the name is checked by TearDown, which fails if any refused movie left
// textures or buffered sound behind.
TEST_F(VideoTest, MoviesThatCannotPlayFailToOpenAndLeaveNothing) {
  target.init();
  video.open((folder / "missing.wmv").c_str(), &target);
  EXPECT_FALSE(video.is_open);
  video.open(nullptr, nullptr);
  EXPECT_FALSE(video.is_open);
  {
    // The braces end the stream's life, and so flush the file, before the video opens it.
    std::ofstream text(folder / "notes.avi");
    text << "not a movie\n";
  }
  video.open((folder / "notes.avi").c_str(), &target);
  EXPECT_FALSE(video.is_open);
  EXPECT_EQ(video.update(0), VIDEO_NOTHING);
  EXPECT_TRUE(boxes.boxes.empty()) << "an unreadable file fails silently";

  // A picture larger than the device's textures.
  const std::string big = clip("big.avi", quarters("avi", AV_CODEC_ID_MJPEG, 64, 48));
  // The clip is 64 wide, twice this limit. The device is made again afterwards so that it is
  // created under the new limit.
  d3d9null::adapter_profile().caps.MaxTextureWidth = 32;
  make_device(0);
  video.open(big.c_str(), nullptr);
  EXPECT_FALSE(video.is_open);
}

// An AVI whose picture codec nobody has: one message for the run, after which Windows Media
// files are refused without another. The flag is the run's, so the case runs in a child.
TEST_F(VideoTest, MissingCodecIsReportedOnceAndBarsWindowsMedia) {
  // In this style the child starts the program afresh and runs this test from the top, so it
  // writes its own clips and has its own flag and box recorder.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ClipSpec spec = quarters("avi", AV_CODEC_ID_RAWVIDEO);
  spec.frames = 1;
  const std::string good_avi = clip("good.avi", spec);
  const std::string wmv = clip("good.wmv", quarters("asf", AV_CODEC_ID_WMV2));
  // Rename the codec in the stream header and the picture format to one that does not exist.
  std::ifstream in(good_avi, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // find stops at the first match, so only the first stream in the file is renamed.
  const size_t strh = bytes.find("strh");
  const size_t strf = bytes.find("strf");
  ASSERT_NE(strh, std::string::npos);
  ASSERT_NE(strf, std::string::npos);
  // Four characters replace four, so no chunk size or later offset in the file changes.
  bytes.replace(strh + 12, 4, "QMZZ");      // handler after the chunk size and the type
  // Eight bytes of chunk id and size, then 4 + 4 + 4 + 2 + 2 = 16 bytes of BITMAPINFOHEADER fields
  // come before this one.
  bytes.replace(strf + 8 + 16, 4, "QMZZ");  // biCompression
  const std::string bad = folder / "odd.avi";
  std::ofstream(bad, std::ios::binary) << bytes;
  // The child folds its checks into one flag because the parent sees only the exit code. _Exit
  // ends it without running destructors or the fixture's TearDown.
  EXPECT_EXIT(
      {
        Video v;
        v.open(bad.c_str(), nullptr);
        bool ok =
            !v.is_open && boxes.boxes.size() == 1 && boxes.boxes[0].text == "Video compression format not supported.";
        v.open(bad.c_str(), nullptr);
        ok = ok && !v.is_open && boxes.boxes.size() == 1;
        v.open(good_avi.c_str(), nullptr);
        ok = ok && v.is_open;
        if (!wmv.empty()) {
          // A sound file that would normally open is refused, and the box count stays at one.
          // Without a WMV2 encoder there is no file, and this step is left out.
          v.open(wmv.c_str(), nullptr);
          ok = ok && !v.is_open && boxes.boxes.size() == 1;
        }
        v.close();
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// With 1000 bytes of data the RIFF size is 1000 + 36 = 1036, since it counts everything after
// itself. Two 16-bit channels make a 4-byte frame, and 22050 of those a second give a byte rate of
// 88,200.
TEST(VideoWavHeader, FieldsAreLittleEndianAndComplete) {
  Video v;
  v.channels = 2;
  v.bits = 16;
  v.rate = 22050;
  uint8_t h[44];
  v.write_wav_header(h, 1000);
  const uint8_t expected[44] = {'R',  'I', 'F', 'F', 0x0C, 0x04, 0,   0,   'W', 'A',  'V',  'E',  'f', 'm',  't',
                                ' ',  16,  0,   0,   0,    1,    0,   2,   0,   0x22, 0x56, 0,    0,   0x88, 0x58,
                                0x01, 0,   4,   0,   16,   0,    'd', 'a', 't', 'a',  0xE8, 0x03, 0,   0};
  EXPECT_EQ(0, std::memcmp(h, expected, 44));
}

}  // namespace QM_FILE_LOCAL
