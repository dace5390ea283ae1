/*
 * Writes small clips with known colours and sound, opens them through the VideoFile functions and
 * checks what comes back. The parameterised fixture runs the same checks over every clip kind:
 * stream descriptions, frame order and colours, sound, and seeking. The plain tests after it cover
 * exact PCM, file names, bad input, and the decoder process behind each open file, which they
 * watch through /proc. A stream has to be selected before it can be read; a read gives 1 for a
 * sample, 0 at the end and -1 on failure.
 */
#include "Platform/video/VideoFile.h"

#include "Platform/video/ClipWriter.h"
#include "TempFolder.h"
#include "ColourDistance.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

// Here y counts rows as they lie in memory, so a caller with a bottom-up picture must flip it
// first. The mask drops the fourth byte of the pixel, leaving only the colour to compare.
uint32_t pixel_at(const VIDEOSAMPLE& s, int x, int y) {
  uint32_t c;
  std::memcpy(&c, s.data + static_cast<size_t>(y) * s.pitch + static_cast<size_t>(x) * 4, 4);
  return c & 0xFFFFFFu;
}

// Each test gets a freshly written clip of one kind, already open in file but with no stream
// selected. The clip lives in a temporary folder of the fixture's own.
class VideoFileKinds : public ::testing::TestWithParam<ClipKind> {
protected:
  void SetUp() override {
    const ClipKind& k = GetParam();
    // Checked before anything is written, so a kind this build cannot encode is skipped instead of
    // failing.
    if (!clip_encoder_available(k.video) || !clip_encoder_available(k.audio))
      GTEST_SKIP() << "this FFmpeg build cannot write " << k.name;
    spec.container = k.container;
    spec.video = k.video;
    spec.audio = k.audio;
    // The lambda reads the size from spec when a pixel is asked for, so it follows the spec that
    // write_clip is given.
    spec.pixel = [this](int f, int x, int y) { return quarter_colour(f, x, y, spec.width, spec.height); };
    path = folder / k.file;
    std::string why;
    ASSERT_TRUE(write_clip(path, spec, &why)) << why;
    file = VideoFile_Open(path.c_str());
    ASSERT_NE(file, nullptr);
  }
  // This also runs after a skipped or failed SetUp. The file is then still null, which
  // VideoFile_Close accepts.
  void TearDown() override { VideoFile_Close(file); }

  // Streams are numbered from 1, which leaves 0 free to mean that none was found. Callers should
  // check for it, since a read of stream 0 means any selected stream.
  int stream_of(int type) {
    for (int n = 1; n <= VideoFile_GetStreamCount(file); ++n) {
      VIDEOSTREAMINFO info;
      if (VideoFile_GetStreamInfo(file, n, &info) && info.type == type) return n;
    }
    return 0;
  }

  // Compares one pixel in the middle of each quarter with the colour the clip was written with,
  // within the kind's own tolerance. For 64 by 48 these are x 16 and 48, y 12 and 36.
  void expect_frame(const VIDEOSAMPLE& s, int frame, bool bottom_up) {
    const int tol = GetParam().tolerance;
    const int w = spec.width, h = spec.height;
    // Away from the quarters' edges, where lossy codecs blur.
    const int xs[] = {w / 4, 3 * w / 4};
    const int ys[] = {h / 4, 3 * h / 4};
    for (int x : xs)
      for (int y : ys) {
        // The expected colour is still looked up by y from the top; only the row fetched is
        // flipped. With a height of 48, y 12 is found in row 35.
        const int row = bottom_up ? h - 1 - y : y;
        EXPECT_LE(colour_distance(pixel_at(s, x, row), quarter_colour(frame, x, y, w, h)), tol)
            << "frame " << frame << " at " << x << "," << y << std::hex << " got " << pixel_at(s, x, row);
      }
  }

  // The picture stream and the sound stream, both selected.
  void select_both(int* v, int* a) {
    *v = stream_of(VIDEOSTREAM_VIDEO);
    *a = stream_of(VIDEOSTREAM_AUDIO);
    // A failed ASSERT returns from this helper only, not from the test, so callers wrap the call
    // in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(VideoFile_SelectStream(file, *v, VIDEOFILE_SELECT));
    ASSERT_TRUE(VideoFile_SelectStream(file, *a, VIDEOFILE_SELECT));
  }

  TempFolder folder;
  ClipSpec spec;
  std::string path;
  VIDEOFILE* file = nullptr;
};

TEST_P(VideoFileKinds, StreamsAreDescribed) {
  const int v = stream_of(VIDEOSTREAM_VIDEO), a = stream_of(VIDEOSTREAM_AUDIO);
  ASSERT_NE(v, 0);
  ASSERT_NE(a, 0);
  VIDEOSTREAMINFO info;
  ASSERT_TRUE(VideoFile_GetStreamInfo(file, v, &info));
  EXPECT_TRUE(info.decodable);
  EXPECT_EQ(info.width, 64);
  EXPECT_EQ(info.height, 48);
  ASSERT_TRUE(VideoFile_GetStreamInfo(file, a, &info));
  EXPECT_TRUE(info.decodable);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.bits, 16);
  EXPECT_EQ(info.rate, 22050);
}

TEST_P(VideoFileKinds, PicturesDecodeInOrderWithTheirColours) {
  const int v = stream_of(VIDEOSTREAM_VIDEO);
  ASSERT_TRUE(VideoFile_SelectStream(file, v, VIDEOFILE_SELECT));
  VIDEOSAMPLE s;
  int64_t first = 0;
  for (int f = 0; f < spec.frames; ++f) {
    ASSERT_EQ(VideoFile_Read(file, v, true, &s), 1) << "frame " << f;
    EXPECT_EQ(s.stream, v);
    // Later times are measured from the first picture, so a constant delay is accepted while a gap
    // or a repeated picture is not.
    if (f == 0) first = s.time;
    // An encoder's start-up delay may shift a whole clip a little.
    EXPECT_LT(first, 1000000 / 2);
    // Times count 10,000,000 to the second, so pictures 1,000,000 apart are a tenth of a second
    // apart; frame 3 is due at first + 3,000,000.
    EXPECT_EQ(s.time, first + f * 1000000LL) << "frame " << f;
    EXPECT_EQ(s.pitch, 64 * 4);
    EXPECT_EQ(s.size, 64 * 48 * 4);
    expect_frame(s, f, false);
  }
  EXPECT_EQ(VideoFile_Read(file, v, true, &s), 0);
  EXPECT_EQ(VideoFile_Read(file, v, true, &s), 0) << "the end stays the end";
}

TEST_P(VideoFileKinds, BottomUpPicturesAndSkippedConversion) {
  const int v = stream_of(VIDEOSTREAM_VIDEO);
  ASSERT_TRUE(VideoFile_SelectStream(file, v, VIDEOFILE_SELECT | VIDEOFILE_BOTTOM_UP));
  VIDEOSAMPLE s;
  // With conversion turned off the picture is still consumed: it has a time but no data, and the
  // next read gives frame 1, not frame 0 again.
  ASSERT_EQ(VideoFile_Read(file, v, false, &s), 1);
  EXPECT_EQ(s.data, nullptr);
  const int64_t first = s.time;
  ASSERT_EQ(VideoFile_Read(file, v, true, &s), 1);
  EXPECT_EQ(s.time, first + 1000000LL);
  expect_frame(s, 1, true);
}

TEST_P(VideoFileKinds, AnyStreamReadGivesBothInTimeAndSoundAsPcm) {
  int v = 0, a = 0;
  ASSERT_NO_FATAL_FAILURE(select_both(&v, &a));
  VIDEOSAMPLE s;
  int frames = 0;
  int64_t sound_bytes = 0, last_sound_end = 0;
  int r;
  // Stream 0 takes the next sample of whichever selected stream has one. The result is kept in r
  // because the loop stops on an error as well as at the end, and only 0 is right here.
  while ((r = VideoFile_Read(file, 0, true, &s)) == 1) {
    if (s.stream == v) {
      expect_frame(s, frames, false);
      ++frames;
    } else {
      ASSERT_EQ(s.stream, a);
      EXPECT_EQ(s.size % 2, 0);
      // The slack of 10,000 is one millisecond, enough for rounding in the sample times.
      EXPECT_GE(s.time + 10000, last_sound_end) << "sound runs on without going back";
      last_sound_end = s.time + s.duration;
      sound_bytes += s.size;
    }
  }
  EXPECT_EQ(r, 0);
  EXPECT_EQ(frames, spec.frames);
  // Half a second of mono 16-bit sound, give or take a codec's frame.
  EXPECT_GE(sound_bytes, 22050 / 2 * 2 - 4096);
  // Half a second is 11,025 samples of two bytes, 22,050 bytes, so anything from 17,954 to 30,242
  // passes.
  EXPECT_LE(sound_bytes, 22050 / 2 * 2 + 8192);
}

TEST_P(VideoFileKinds, OneStreamReadKeepsTheOthersSamples) {
  int v = 0, a = 0;
  ASSERT_NO_FATAL_FAILURE(select_both(&v, &a));
  VIDEOSAMPLE s;
  // All the sound first, as an AVI reader running ahead of the pictures does...
  int64_t end = 0;
  while (VideoFile_Read(file, a, true, &s) == 1) end = s.time + s.duration;
  // Half a second is 5,000,000; the margin lets the sound end anywhere from 0.35 to 0.65 seconds,
  // as codecs pad or trim it.
  EXPECT_NEAR(static_cast<double>(end), 5000000.0, 1500000.0);
  // ...and the pictures are all still there.
  for (int f = 0; f < spec.frames; ++f) {
    // Reading the sound to its end has already gone past these pictures in the file, so they must
    // have been held back for this stream and not dropped.
    ASSERT_EQ(VideoFile_Read(file, v, true, &s), 1);
    expect_frame(s, f, false);
  }
  EXPECT_EQ(VideoFile_Read(file, v, true, &s), 0);
}

TEST_P(VideoFileKinds, SeekToTheStartPlaysAgain) {
  const int v = stream_of(VIDEOSTREAM_VIDEO);
  ASSERT_TRUE(VideoFile_SelectStream(file, v, VIDEOFILE_SELECT));
  VIDEOSAMPLE s;
  ASSERT_EQ(VideoFile_Read(file, v, true, &s), 1);
  const int64_t first = s.time;
  // Reads on to the end first, so the seek also has to clear the ended state.
  while (VideoFile_Read(file, v, true, &s) == 1) {
  }
  ASSERT_TRUE(VideoFile_Seek(file, 0));
  ASSERT_EQ(VideoFile_Read(file, v, true, &s), 1);
  EXPECT_EQ(s.time, first);
  expect_frame(s, 0, false);
}

// The kind's name becomes part of the test name, so it must be unique and made of characters
// GoogleTest allows there.
INSTANTIATE_TEST_SUITE_P(Clips, VideoFileKinds, ::testing::ValuesIn(kClipKinds),
                         [](const ::testing::TestParamInfo<ClipKind>& i) { return std::string(i.param.name); });

// PCM is stored without loss, so unlike the other sound checks this one compares every sample
// exactly.
TEST(VideoFile, PcmSoundComesOutAsWritten) {
  TempFolder folder;
  ClipSpec spec;
  // With no picture stream the sound is the only stream, and so has number 1.
  spec.video = AV_CODEC_ID_NONE;
  spec.audio = AV_CODEC_ID_PCM_S16LE;
  spec.channels = 2;
  spec.audio_ms = 100;
  const std::string path = folder / "tone.avi";
  ASSERT_TRUE(write_clip(path, spec));
  VIDEOFILE* f = VideoFile_Open(path.c_str());
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(VideoFile_GetStreamCount(f), 1);
  VIDEOSTREAMINFO info;
  ASSERT_TRUE(VideoFile_GetStreamInfo(f, 1, &info));
  EXPECT_EQ(info.channels, 2);
  ASSERT_TRUE(VideoFile_SelectStream(f, 1, VIDEOFILE_SELECT));
  std::vector<int16_t> got;
  VIDEOSAMPLE s;
  while (VideoFile_Read(f, 1, true, &s) == 1) {
    const int16_t* p = reinterpret_cast<const int16_t*>(s.data);
    // The size is in bytes and each value takes two, hence the halving. The values are copied out
    // before the next read replaces the sample.
    got.insert(got.end(), p, p + s.size / 2);
  }
  VideoFile_Close(f);
  // 100 ms at 22,050 Hz is 2,205 frames, or 4,410 values for two channels. More may come out than
  // that, but not fewer.
  const int frames = 22050 / 10;
  ASSERT_GE(got.size(), static_cast<size_t>(frames * 2));
  for (int i = 0; i < frames; ++i) {
    // The channels are interleaved and both were written with the same tone, so values 2i and 2i +
    // 1 must both equal sample i.
    ASSERT_EQ(got[2 * i], spec.sample(i)) << i;
    ASSERT_EQ(got[2 * i + 1], spec.sample(i)) << i;
  }
}

TEST(VideoFile, NamesAreFoundWhateverTheirCase) {
  TempFolder folder;
  ClipSpec spec;
  spec.frames = 1;
  ASSERT_TRUE(write_clip(folder / "intro.avi", spec));
  // Both the capitals and the backslash differ from the path on disk, so the open has to resolve
  // the two together.
  VIDEOFILE* f = VideoFile_Open((folder.Path() + "\\INTRO.AVI").c_str());
  ASSERT_NE(f, nullptr);
  VideoFile_Close(f);
}

// The processes forked by this thread that are still there (or not yet reaped).
std::vector<pid_t> own_children() {
  std::ifstream list("/proc/self/task/" + std::to_string(gettid()) + "/children");
  std::vector<pid_t> children;
  for (pid_t pid; list >> pid;) children.push_back(pid);
  return children;
}

// Each open file has a decoder process of its own, gone with its close; another file's decoder
// reads on meanwhile, and a refused file leaves none behind.
TEST(VideoFile, EachOpenFileHasADecoderThatGoesWithItsClose) {
  TempFolder folder;
  ClipSpec spec;
  spec.frames = 2;
  const std::string path = folder / "logo.avi";
  ASSERT_TRUE(write_clip(path, spec));
  {
    std::ofstream text(folder / "notes.avi");
    text << "not a movie\n";
  }
  // Counts are compared with this starting number, so children left by anything run earlier do not
  // matter.
  const size_t before = own_children().size();
  EXPECT_EQ(VideoFile_Open((folder / "notes.avi").c_str()), nullptr);
  EXPECT_EQ(VideoFile_DecoderCount(), 0);
  EXPECT_EQ(own_children().size(), before);
  // The second round shows that closing everything leaves a state from which files open just as
  // before.
  for (int round = 0; round < 2; ++round) {
    VIDEOFILE* first = VideoFile_Open(path.c_str());
    VIDEOFILE* second = VideoFile_Open(path.c_str());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(VideoFile_DecoderCount(), 2);
    EXPECT_EQ(own_children().size(), before + 2);
    VideoFile_Close(first);
    EXPECT_EQ(VideoFile_DecoderCount(), 1) << "round " << round;
    ASSERT_TRUE(VideoFile_SelectStream(second, 1, VIDEOFILE_SELECT));
    VIDEOSAMPLE sample;
    EXPECT_EQ(VideoFile_Read(second, 1, true, &sample), 1) << "round " << round;
    VideoFile_Close(second);
    EXPECT_EQ(VideoFile_DecoderCount(), 0) << "round " << round;
    EXPECT_EQ(own_children().size(), before) << "round " << round;
  }
}

// The decoder is the decoder program started afresh, not a copy of this multi-threaded one, and
// of this program's descriptors it holds only its socket: one held open there (the window
// system's connection, another decoder's socket) would outlive this program's use of it.
TEST(VideoFile, TheDecoderIsAProgramOfItsOwnHoldingOnlyItsSocket) {
  TempFolder folder;
  ClipSpec spec;
  spec.frames = 2;
  const std::string path = folder / "logo.avi";
  ASSERT_TRUE(write_clip(path, spec));
  int inherited[2];
  ASSERT_EQ(pipe(inherited), 0);  // without the mark that closes it in a started program
  const std::vector<pid_t> before = own_children();
  VIDEOFILE* f = VideoFile_Open(path.c_str());
  ASSERT_NE(f, nullptr);
  pid_t decoder = -1;
  // The decoder is the child that was not there before the open.
  for (pid_t pid : own_children())
    if (std::find(before.begin(), before.end(), pid) == before.end()) decoder = pid;
  ASSERT_GT(decoder, 0);
  const std::string proc = "/proc/" + std::to_string(decoder);
  char exe[4096] = {};
  // readlink adds no terminator. The zeroed buffer and the byte held back from its size keep the
  // path terminated.
  ASSERT_GT(readlink((proc + "/exe").c_str(), exe, sizeof(exe) - 1), 0);
  EXPECT_EQ(std::string(exe).substr(std::string(exe).rfind('/') + 1), "moviedecoder");
  // Both ends of a pipe show the same link text, pipe:[number], in any process, so one name is
  // enough to spot either end in the decoder.
  const std::string pipe_name = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(inherited[0]));
  int sockets = 0;
  for (const auto& entry : std::filesystem::directory_iterator(proc + "/fd")) {
    const std::string target = std::filesystem::read_symlink(entry.path());
    EXPECT_NE(target, pipe_name) << "descriptor " << entry.path().filename();
    // A find from position 0 only, which makes it a test for the prefix. The one socket must sit
    // at descriptor 3, the first after the standard three.
    if (target.rfind("socket:", 0) == 0) {
      ++sockets;
      EXPECT_EQ(entry.path().filename(), "3");
    }
  }
  EXPECT_EQ(sockets, 1);
  ASSERT_TRUE(VideoFile_SelectStream(f, 1, VIDEOFILE_SELECT));
  VIDEOSAMPLE s;
  EXPECT_EQ(VideoFile_Read(f, 1, true, &s), 1);
  VideoFile_Close(f);
  close(inherited[0]);
  close(inherited[1]);
}

// A decoder that dies mid-movie fails its file's reads at once, and the file still closes.
TEST(VideoFile, AFileWhoseDecoderDiedFailsAndCloses) {
  TempFolder folder;
  ClipSpec spec;
  spec.frames = 4;
  const std::string path = folder / "intro.avi";
  ASSERT_TRUE(write_clip(path, spec));
  const std::vector<pid_t> before = own_children();
  VIDEOFILE* f = VideoFile_Open(path.c_str());
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(VideoFile_SelectStream(f, 1, VIDEOFILE_SELECT));
  VIDEOSAMPLE s;
  ASSERT_EQ(VideoFile_Read(f, 1, true, &s), 1);
  pid_t decoder = -1;
  for (pid_t pid : own_children())
    if (std::find(before.begin(), before.end(), pid) == before.end()) decoder = pid;
  ASSERT_GT(decoder, 0);
  // SIGKILL cannot be caught, so the decoder gets no chance to report its end; the reader has to
  // notice the broken link by itself.
  ASSERT_EQ(kill(decoder, SIGKILL), 0);
  EXPECT_EQ(VideoFile_Read(f, 1, true, &s), -1);
  EXPECT_FALSE(VideoFile_Seek(f, 0));
  EXPECT_EQ(VideoFile_Read(f, 1, true, &s), -1) << "a failed file stays failed";
  VideoFile_Close(f);
  EXPECT_EQ(VideoFile_DecoderCount(), 0);
}

TEST(VideoFile, BadFilesAndArgumentsAreRefused) {
  TempFolder folder;
  EXPECT_EQ(VideoFile_Open(nullptr), nullptr);
  EXPECT_EQ(VideoFile_Open(""), nullptr);
  EXPECT_EQ(VideoFile_Open((folder / "missing.avi").c_str()), nullptr);
  {
    std::ofstream text(folder / "notes.avi");
    text << "this is not a movie at all, only some words in a file\n";
  }
  EXPECT_EQ(VideoFile_Open((folder / "notes.avi").c_str()), nullptr);

  // A clip cut short: whatever opens reads to an end without harm.
  ClipSpec spec;
  spec.frames = 4;
  ASSERT_TRUE(write_clip(folder / "whole.avi", spec));
  std::ifstream in(folder / "whole.avi", std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The cuts fall within the first few bytes, a little further in, and halfway through the file.
  for (size_t cut : {size_t{12}, size_t{300}, bytes.size() / 2}) {
    {
      std::ofstream out(folder / "cut.avi", std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(cut));
    }
    VIDEOFILE* f = VideoFile_Open((folder / "cut.avi").c_str());
    // Refusing a cut clip at the open is as good an outcome as reading part of it.
    if (!f) continue;
    VIDEOSTREAMINFO info;
    if (VideoFile_GetStreamInfo(f, 1, &info) && VideoFile_SelectStream(f, 1, VIDEOFILE_SELECT)) {
      VIDEOSAMPLE s;
      int n = 0;
      while (VideoFile_Read(f, 1, true, &s) == 1) ++n;
      // The loop may stop on an end or an error; all that matters is that it stops before giving
      // all four frames.
      EXPECT_LT(n, 4) << "cut at " << cut;
    }
    VideoFile_Close(f);
  }

  VIDEOFILE* f = VideoFile_Open((folder / "whole.avi").c_str());
  ASSERT_NE(f, nullptr);
  VIDEOSTREAMINFO info;
  VIDEOSAMPLE s;
  // This clip has a single stream, so 0 and 2 are the numbers just outside the valid range.
  EXPECT_FALSE(VideoFile_GetStreamInfo(f, 0, &info));
  EXPECT_FALSE(VideoFile_GetStreamInfo(f, 2, &info));
  EXPECT_FALSE(VideoFile_SelectStream(f, 2, VIDEOFILE_SELECT));
  EXPECT_EQ(VideoFile_Read(f, 1, true, &s), -1) << "a stream that was not selected";
  EXPECT_EQ(VideoFile_Read(f, 5, true, &s), -1);
  EXPECT_EQ(VideoFile_Read(f, -1, true, &s), -1);
  EXPECT_EQ(VideoFile_Read(nullptr, 0, true, &s), -1);
  // Asking for any stream with none selected is an end, 0, whereas naming an unselected stream
  // above is an error, -1.
  EXPECT_EQ(VideoFile_Read(f, 0, true, &s), 0) << "nothing selected: nothing to read";
  EXPECT_FALSE(VideoFile_Seek(f, -1));
  VideoFile_Close(f);
  VideoFile_Close(nullptr);
}

}  // namespace QM_FILE_LOCAL
