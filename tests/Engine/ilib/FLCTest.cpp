/*
 * Tests the FLIC decoder and the FlcPlayer on top of it with animations of 8 by 5 pixels, small
 * enough to work out by hand. The flic helpers assemble chunks, frames and whole images, and the
 * pixels expected after each frame are written down separately from the encoded data. Since a
 * delta frame changes only part of the picture, each expected frame starts from the one before it.
 * Errors and palette changes arrive through callbacks that record into globals, which the fixture
 * resets before each test. A table of damaged second frames then drives the decoder's bounds
 * checks from memory and from a file.
 */
#include "Engine/ilib/FLC.h"

#include "Engine/ilib/FileTestSupport.h"
#include "Engine/ilib/FlcPlayer.h"
#include "Engine/ilib/FlicWriter.h"
#include "Engine/ilib/Mem.h"
#include "Platform/win32/Win32File.h"
#include "Platform/win32/Win32Handle.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace QM_FILE_LOCAL {

constexpr int W = 8, H = 5;

// The callbacks receive no context of their own, so what they record lives in globals.
std::vector<std::string> g_errors;
void record_error(const char* text) { g_errors.push_back(text); }
int g_palette_calls = 0;
void count_palette(uint8_t*) { ++g_palette_calls; }

class Flc : public ::testing::Test {
protected:
  void SetUp() override {
    g_errors.clear();
    g_palette_calls = 0;
    TFError_SetCallback(record_error);
  }
  void TearDown() override {
    // Frees what a test left open, also after a failed ASSERT. The test's local image bytes are
    // gone by now, so deleting an animation must not read its source.
    TFAnimation_DeleteAll();
    TFError_SetCallback(nullptr);
  }
  std::string last_error() const { return g_errors.empty() ? "" : g_errors.back(); }
};

const Bytes kFrame1 = {
    1, 1, 1, 1, 2, 3, 4, 5,  //
    6, 6, 6, 6, 6, 6, 6, 6,  //
    1, 2, 3, 4, 5, 6, 7, 8,  //
    9, 9, 2, 2, 2, 9, 9, 9,  //
    0, 0, 0, 0, 0, 0, 0, 7,
};

Bytes expected_frame2() {
  Bytes p = kFrame1;
  p[2] = 20, p[3] = 21;
  p[3 * W + 0] = 30, p[3 * W + 1] = 31, p[3 * W + 2] = 30, p[3 * W + 3] = 31;
  p[3 * W + 7] = 0x63;
  return p;
}

Bytes expected_frame3() {
  Bytes p = expected_frame2();
  p[1 * W + 1] = 40, p[1 * W + 2] = 41;
  p[1 * W + 5] = p[1 * W + 6] = p[1 * W + 7] = 42;
  return p;
}

// One colour packet: skip 0 entries, then 2 colours. COLOR_256 components are brought down to the
// range 0 to 63 by dividing by 4, so 255, 128, 4 must arrive in the palette as 63, 32, 1.
Bytes frame1() {
  Bytes color;
  append_le16(color, 1);
  for (int v : {0, 2, 0, 0, 0, 255, 128, 4}) color.push_back(static_cast<unsigned char>(v));
  return flic::frame({flic::chunk(flic::COLOR_256, color), flic::chunk(flic::BYTE_RUN, flic::byte_run(kFrame1, W, H))});
}

Bytes frame2() {
  Bytes d;
  append_le16(d, 2);  // two lines with packets
  append_le16(d, 1);  // line 0: one packet
  for (int v : {2, 1, 20, 21}) d.push_back(static_cast<unsigned char>(v));
  append_le16(d, 0xFFFE);         // skip two lines
  append_le16(d, 0x8000 | 0x63);  // last pixel of the line
  append_le16(d, 1);              // one packet: repeat the pair 30 31 twice
  for (int v : {0, 0xFE, 30, 31}) d.push_back(static_cast<unsigned char>(v));
  return flic::frame({flic::chunk(flic::DELTA_FLC, d)});
}

Bytes frame3() {
  Bytes d;
  append_le16(d, 1);  // first line
  append_le16(d, 2);  // lines
  for (int v : {2, 1, 2, 40, 41, 2, 0xFD, 42, 0}) d.push_back(static_cast<unsigned char>(v));
  Bytes color;
  append_le16(color, 1);
  for (int v : {5, 1, 10, 20, 63}) color.push_back(static_cast<unsigned char>(v));
  return flic::frame({flic::chunk(flic::DELTA_FLI, d), flic::chunk(flic::COLOR_64, color)});
}

// Three frames and a ring frame that this decoder never reaches.
Bytes three_frames() {
  return flic::image(W, H, 3, {frame1(), frame2(), frame3(), flic::frame({flic::chunk(flic::BLACK, {})})});
}

Bytes pixels(const TFAnimation* a) { return Bytes(a->frame_buffer, a->frame_buffer + W * H); }

// The image written to a file of its own (after `lead` other bytes for the handle source).
std::string write_image(const TempFolder& temp, const Bytes& image, const char* name, size_t lead = 0) {
  Bytes b(lead, 0x5A);
  b.insert(b.end(), image.begin(), image.end());
  std::string path = temp.file(name);
  write_all(path, b);
  return path;
}

// Closes only the handle. The animation is left to the test or to TearDown, which runs after this
// destructor.
struct Opened {
  TFAnimation* animation = nullptr;
  HANDLE handle = INVALID_HANDLE_VALUE;
  ~Opened() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

TEST_F(Flc, DecodesFrameByFrameFromEverySourceAndLoops) {
  TempFolder temp;
  const Bytes image = three_frames();
  for (int source : {TF_SOURCE_FILE, TF_SOURCE_HANDLE, TF_SOURCE_MEMORY}) {
    SCOPED_TRACE(source);
    g_palette_calls = 0;
    Opened o;
    if (source == TF_SOURCE_FILE) {
      // Found whatever the case and separator of the name.
      write_image(temp, image, "Intro.FLC");
      o.animation = TFAnimation_NewFile((temp.file("") + "INTRO.flc").c_str());
    } else if (source == TF_SOURCE_HANDLE) {
      std::string path = write_image(temp, image, "handle.flc", 10);
      o.handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(o.handle, INVALID_HANDLE_VALUE);
      // Puts the handle behind the 10 leading bytes. The decoder has to take this position as the
      // start of the animation, also when it loops back to frame 1.
      SetFilePointer(o.handle, 10, nullptr, FILE_BEGIN);
      o.animation = TFAnimation_NewHandle(o.handle);
    } else {
      o.animation = TFAnimation_NewMem(image.data(), static_cast<uint32_t>(image.size()));
    }
    TFAnimation* a = o.animation;
    ASSERT_NE(a, nullptr) << last_error();
    TFAnimationInfo info;
    ASSERT_TRUE(TFAnimation_GetInfo(a, &info));
    EXPECT_EQ(info.width, W);
    EXPECT_EQ(info.height, H);
    EXPECT_EQ(info.frame_count, 3);
    EXPECT_EQ(info.frame_buffer, nullptr);

    // Opening an animation makes no buffers, so decoding has to be refused until TFBuffers_Alloc
    // or TFBuffers_Set has supplied them.
    EXPECT_FALSE(TFFrame_Decode(a));
    EXPECT_EQ(last_error(), "No buffers present in TFFrame_Decode()");
    ASSERT_TRUE(TFBuffers_Alloc(a));
    TFAnimation_SetPaletteCallback(a, count_palette);

    ASSERT_TRUE(TFFrame_Decode(a)) << last_error();
    EXPECT_EQ(pixels(a), kFrame1);
    EXPECT_EQ(Bytes(a->palette, a->palette + 6), (Bytes{0, 0, 0, 63, 32, 1}));
    ASSERT_TRUE(TFFrame_Decode(a)) << last_error();
    EXPECT_EQ(pixels(a), expected_frame2());
    ASSERT_TRUE(TFFrame_Decode(a)) << last_error();
    EXPECT_EQ(pixels(a), expected_frame3());
    EXPECT_EQ(Bytes(a->palette + 15, a->palette + 18), (Bytes{10, 20, 63})) << "COLOR_64 stores as it is";
    // Frames 1 and 3 carry a colour chunk, frame 2 has none.
    EXPECT_EQ(g_palette_calls, 2);
    EXPECT_EQ(a->current_frame, 3);

    g_errors.clear();
    EXPECT_FALSE(TFFrame_Decode(a));
    EXPECT_EQ(last_error(), "End of animation in TFFrame_Decode()");
    EXPECT_EQ(pixels(a), expected_frame3()) << "the ring frame is never decoded";

    TFAnimation_SetLoop(a, true);
    ASSERT_TRUE(TFFrame_Decode(a)) << last_error();
    // The number starts over with the loop instead of going on to 4.
    EXPECT_EQ(a->current_frame, 1);
    EXPECT_EQ(pixels(a), kFrame1);
    ASSERT_TRUE(TFFrame_Decode(a)) << last_error();
    EXPECT_EQ(pixels(a), expected_frame2());
    EXPECT_TRUE(TFAnimation_Delete(a));
  }
  EXPECT_EQ(TFAnimation_First(), nullptr);
}

TEST_F(Flc, SeekDecodesForwardAndRewindsToGoBack) {
  const Bytes image = three_frames();
  TFAnimation* a = TFAnimation_NewMem(image.data(), static_cast<uint32_t>(image.size()));
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(TFBuffers_Alloc(a));
  TFAnimation_SetPaletteCallback(a, count_palette);
  // Passes through all three frames, so the two colour chunks on the way each call the palette
  // callback.
  ASSERT_TRUE(TFFrame_Seek(a, 3));
  EXPECT_EQ(pixels(a), expected_frame3());
  EXPECT_EQ(g_palette_calls, 2);

  // A delta cannot be undone, so going back means starting over. Of the frames decoded again only
  // frame 1 has colours, which adds a single call.
  ASSERT_TRUE(TFFrame_Seek(a, 2));
  EXPECT_EQ(a->current_frame, 2);
  EXPECT_EQ(pixels(a), expected_frame2());
  EXPECT_EQ(g_palette_calls, 3) << "went back by decoding frames 1 and 2 again";

  ASSERT_TRUE(TFFrame_Seek(a, 2));
  EXPECT_EQ(g_palette_calls, 3) << "seeking to the current frame decodes nothing";

  // Beyond the count fails even when looping, instead of decoding for ever.
  TFAnimation_SetLoop(a, true);
  EXPECT_FALSE(TFFrame_Seek(a, 4));
  EXPECT_EQ(last_error(), "Decoding error in TFFrame_Seek()");
}

TEST_F(Flc, PaletteChunksFillTheRightEntries) {
  Bytes all;
  append_le16(all, 1);
  all.push_back(0);
  all.push_back(0);  // count 0 means 256
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) all.push_back(c == 0 ? 255 : static_cast<unsigned char>(i));
  Bytes skipping;
  // Two packets: skip 254 entries and set one, then skip 0 and set one. The second skip counts
  // from the entry after the last one written, so the colours land in entries 254 and 255, the
  // final 6 bytes of the palette.
  append_le16(skipping, 2);
  for (int v : {254, 1, 4, 8, 12, 0, 1, 1, 2, 3}) skipping.push_back(static_cast<unsigned char>(v));
  const Bytes image = flic::image(
      W, H, 2,
      {flic::frame({flic::chunk(flic::COLOR_256, all)}), flic::frame({flic::chunk(flic::COLOR_64, skipping)})});
  TFAnimation* a = TFAnimation_NewMem(image.data(), static_cast<uint32_t>(image.size()));
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(TFBuffers_Alloc(a));
  ASSERT_TRUE(TFFrame_Decode(a)) << last_error();
  // Red was 255 throughout and becomes 63; blue was the index itself and becomes i / 4.
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(a->palette[i * 3], 63) << i;
    EXPECT_EQ(a->palette[i * 3 + 2], i / 4) << i;
  }
  ASSERT_TRUE(TFFrame_Decode(a)) << last_error();
  EXPECT_EQ(Bytes(a->palette + 254 * 3, a->palette + 768), (Bytes{4, 8, 12, 1, 2, 3}));
}

TEST_F(Flc, OtherChunksCountAsFramesAndCopyAndBlackFillTheFrame) {
  Bytes copy = pattern(W * H, 3);
  // The PREFIX chunk stands where frame 1 would be. It draws nothing but still uses up one of the
  // three frames, so the FLI_COPY picture is expected from the second decode.
  const Bytes image = flic::image(
      W, H, 3,
      {flic::chunk(flic::PREFIX, {1, 2, 3, 4}), flic::frame({flic::chunk(flic::FLI_COPY, copy), flic::chunk(99, {7})}),
       flic::frame({flic::chunk(flic::BLACK, {})})});
  TFAnimation* a = TFAnimation_NewMem(image.data(), static_cast<uint32_t>(image.size()));
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(TFBuffers_Alloc(a));
  ASSERT_TRUE(TFFrame_Decode(a));
  EXPECT_EQ(a->current_frame, 1);
  ASSERT_TRUE(TFFrame_Decode(a));
  EXPECT_EQ(pixels(a), copy) << "an unknown sub-chunk is ignored";
  ASSERT_TRUE(TFFrame_Decode(a));
  EXPECT_EQ(pixels(a), Bytes(W * H, 0));
}

TEST_F(Flc, OpeningRefusesAWrongDepthOrAShortHeader) {
  TempFolder temp;
  Bytes deep = flic::image(W, H, 1, {frame1()}, 16);
  std::string deep_path = write_image(temp, deep, "deep.flc");
  Bytes short_header = three_frames();
  // The header takes 128 bytes, so this cuts into it. The file and handle sources report a read
  // error for it, the memory source a format error.
  short_header.resize(100);
  std::string short_path = write_image(temp, short_header, "short.flc");

  EXPECT_EQ(TFAnimation_NewFile(deep_path.c_str()), nullptr);
  EXPECT_EQ(last_error(), "Animation format error in TFAnimation_NewFile()\n");
  EXPECT_EQ(TFAnimation_NewFile(short_path.c_str()), nullptr);
  EXPECT_EQ(last_error(), "Error reading file in TFAnimation_NewFile()\n");
  EXPECT_EQ(TFAnimation_NewFile(temp.file("missing.flc").c_str()), nullptr);
  EXPECT_EQ(last_error(), "Error opening file in TFAnimation_NewFile()\n");

  HANDLE h = CreateFileA(deep_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(TFAnimation_NewHandle(h), nullptr);
  EXPECT_EQ(last_error(), "Animation format error in TFAnimation_NewHandle()\n");
  // A refused open leaves the handle with the caller, who still has to close it.
  CloseHandle(h);
  h = CreateFileA(short_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(TFAnimation_NewHandle(h), nullptr);
  EXPECT_EQ(last_error(), "Error reading file in TFAnimation_NewHandle()\n");
  CloseHandle(h);

  EXPECT_EQ(TFAnimation_NewMem(deep.data(), static_cast<uint32_t>(deep.size())), nullptr);
  EXPECT_EQ(last_error(), "Animation format error in TFAnimation_NewMem()\n");
  EXPECT_EQ(TFAnimation_NewMem(short_header.data(), static_cast<uint32_t>(short_header.size())), nullptr);
  EXPECT_EQ(last_error(), "Animation format error in TFAnimation_NewMem()\n");
  EXPECT_EQ(TFAnimation_First(), nullptr) << "a failed open keeps nothing";
}

// A header is the only thing the buffers are sized from, so it is checked before any are made.
TEST_F(Flc, OpeningRefusesAWrongTypeWordOrAFrameTooLarge) {
  TempFolder temp;
  Bytes huge = flic::image(65535, 65535, 1, {});
  huge.push_back(0);  // 129 bytes that once asked the player for 4 GiB
  Bytes wide = flic::image(TF_MAX_SIDE + 1, 1, 1, {frame1()});
  Bytes tall = flic::image(1, TF_MAX_SIDE + 1, 1, {frame1()});
  Bytes untyped = three_frames();
  // Bytes 4 and 5 hold the type word, low byte first.
  untyped[4] = untyped[5] = 0;
  Bytes fli = three_frames();
  fli[4] = 0x11;  // 0xAF11, the older kind, is read too
  struct Case {
    const char* what;
    const Bytes& image;
  } cases[] = {{"65535 x 65535", huge}, {"too wide", wide}, {"too tall", tall}, {"no FLIC type word", untyped}};
  // Compared as a difference, so blocks already held elsewhere in the program do not matter.
  const int blocks = Mem::count;
  for (const Case& c : cases) {
    FlcPlayer player;
    player.SetErrorCallback(record_error);
    g_errors.clear();
    EXPECT_EQ(player.OpenMem(c.image.data(), static_cast<uint32_t>(c.image.size())), 0) << c.what;
    EXPECT_EQ(last_error(), "Animation format error in TFAnimation_NewMem()\n") << c.what;
    EXPECT_EQ(player.Open(write_image(temp, c.image, "bad.flc").c_str()), 0) << c.what;
    EXPECT_EQ(last_error(), "Animation format error in TFAnimation_NewFile()\n") << c.what;
    EXPECT_EQ(Mem::count, blocks) << c.what;
  }
  EXPECT_EQ(TFAnimation_First(), nullptr);

  FlcPlayer player;
  ASSERT_EQ(player.OpenMem(fli.data(), static_cast<uint32_t>(fli.size())), 1);
  ASSERT_TRUE(player.NextFrame());
  EXPECT_EQ(Bytes(player.frame_buffer, player.frame_buffer + W * H), kFrame1);
  // The limit itself is still accepted. A BLACK chunk needs no pixel data, so the image stays tiny
  // whatever its sides.
  Bytes largest = flic::image(TF_MAX_SIDE, TF_MAX_SIDE, 1, {flic::frame({flic::chunk(flic::BLACK, {})})});
  ASSERT_EQ(player.OpenMem(largest.data(), static_cast<uint32_t>(largest.size())), 1);
  EXPECT_TRUE(player.NextFrame());
}

TEST_F(Flc, BuffersOfTheCallerAreNeverFreedByTheDecoder) {
  const Bytes image = three_frames();
  TFAnimation* a = TFAnimation_NewMem(image.data(), static_cast<uint32_t>(image.size()));
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(TFBuffers_Alloc(a));
  // Arrays on the stack, so an attempt by the decoder to free them would be an invalid free.
  uint8_t frame[W * H], palette[TF_PALETTE_BYTES];
  ASSERT_TRUE(TFBuffers_Set(a, frame, palette));  // frees the decoder's own: ASan sees a leak otherwise
  // A refusal must also leave the pointers in place: the decode below still draws into the
  // caller's frame.
  EXPECT_FALSE(TFBuffers_Free(a));
  EXPECT_EQ(last_error(), "User supplied buffers present in TFBuffers_Free()");
  EXPECT_EQ(a->frame_buffer, frame);
  ASSERT_TRUE(TFFrame_Decode(a));
  EXPECT_EQ(Bytes(frame, frame + W * H), kFrame1);

  ASSERT_TRUE(TFBuffers_Alloc(a));  // forgets the caller's buffers and takes its own
  EXPECT_NE(a->frame_buffer, frame);
  EXPECT_TRUE(TFBuffers_Free(a));
  EXPECT_EQ(a->frame_buffer, nullptr);

  ASSERT_TRUE(TFBuffers_Set(a, frame, palette));
  EXPECT_TRUE(TFAnimation_Delete(a));  // leaves the caller's buffers alone
  EXPECT_FALSE(TFAnimation_Delete(a)) << "an animation is deleted once";
}

// A frame 2 that is damaged in one way; frame 1 before it decodes.
struct Damage {
  const char* name;
  // A function rather than the bytes, so that each image is built only when the test reaches its
  // row.
  std::function<Bytes()> build;
};

// The header goes on announcing three frames, so the error has to come from frame 2 itself and not
// from the end of the animation.
Bytes with_frame2(const Bytes& frame) { return flic::image(W, H, 3, {frame1(), frame, frame3()}); }

// Takes ints so that values such as 0xF0 can be listed without a cast; each is stored as one byte.
Bytes sub(uint16_t type, std::initializer_list<int> values) {
  Bytes d;
  for (int v : values) d.push_back(static_cast<unsigned char>(v));
  return flic::chunk(type, d);
}

const Damage kDamage[] = {
    {"frame chunk runs past the data",
     [] {
       // Frame 2 is 40 bytes long: a header of 16, a sub-chunk header of 6 and 18 bytes of data.
       // Raising the low size byte makes it claim 140, and no third frame follows that could
       // supply them.
       Bytes f = frame2();
       f[0] += 100;
       return flic::image(W, H, 2, {frame1(), f});
     }},
    {"data cut inside the frame",
     [] {
       // Leaves 20 bytes of frame 2: its 16-byte header and 4 bytes of the sub-chunk's own header.
       Bytes b = with_frame2(frame2());
       b.resize(128 + frame1().size() + 20);
       return b;
     }},
    {"cut inside the chunk header",
     [] {
       // Leaves 3 bytes, not even a complete size field.
       Bytes b = with_frame2(frame2());
       b.resize(128 + frame1().size() + 3);
       return b;
     }},
    {"frame chunk smaller than its header",
     [] {
       Bytes f = frame2();
       f[0] = 10;
       return with_frame2(f);
     }},
    {"chunk size 0",
     [] {
       // Adding a size of 0 would not move the reader forward.
       Bytes f = frame2();
       f[0] = 0;
       return with_frame2(f);
     }},
    {"sub-chunk runs past its frame",
     [] {
       // Byte 16 is the low byte of the sub-chunk's size. One byte more reaches past the frame but
       // still into frame 3, so a check against the end of the data alone would not notice.
       Bytes f = frame2();
       f[16] += 1;
       return with_frame2(f);
     }},
    {"sub-chunk count beyond the frame's sub-chunks",
     [] {
       // Byte 6 is the low byte of the sub-chunk count; the frame holds only one.
       Bytes f = frame2();
       f[6] = 2;
       return with_frame2(f);
     }},
    {"sub-chunk size 0",
     [] {
       return with_frame2(flic::frame({Bytes{0, 0, 0, 0, 7, 0}}));
     }},
    {"BYTE_RUN packets past the data",
     [] {
       // One packet with count 0xF0, which is -16: sixteen literal pixels are announced and two
       // follow.
       return with_frame2(flic::frame({sub(flic::BYTE_RUN, {1, 0xF0, 1, 2})}));
     }},
    {"BYTE_RUN repeat past the frame",
     [] {
       Bytes d;
       for (int y = 0; y < H; ++y) {  // empty runs
         d.push_back(1);
         d.push_back(0);
         d.push_back(0);
       }
       d[d.size() - 2] = 100;  // last line: 100 pixels
       return with_frame2(flic::frame({flic::chunk(flic::BYTE_RUN, d)}));
     }},
    {"DELTA_FLC skips below the frame",
     [] {
       // The word 0xFFF0 is -16 and skips 16 lines in a frame of 5.
       return with_frame2(flic::frame({sub(flic::DELTA_FLC, {1, 0, 0xF0, 0xFF, 1, 0, 0, 1, 1, 2})}));
     }},
    {"DELTA_FLC last-pixel word below the frame",
     [] {
       // Skips 256 lines with 0xFF00, then sets a last pixel with 0x8005. The line has no packets,
       // so the last-pixel write needs a bounds check of its own.
       return with_frame2(flic::frame({sub(flic::DELTA_FLC, {1, 0, 0x00, 0xFF, 0x05, 0x80, 0, 0})}));
     }},
    {"DELTA_FLC pairs past the line's data",
     [] {
       // Three pairs need 6 bytes, but only one pair is there.
       return with_frame2(flic::frame({sub(flic::DELTA_FLC, {1, 0, 1, 0, 0, 3, 1, 2})}));
     }},
    {"DELTA_FLC column past the frame",
     [] {
       return with_frame2(flic::frame({sub(flic::DELTA_FLC, {4, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0xFF, 0xFE, 1, 2})}));
     }},
    {"DELTA_FLI first line below the frame",
     [] {
       return with_frame2(flic::frame({sub(flic::DELTA_FLI, {H, 0, 1, 0, 1, 0, 1, 9})}));
     }},
    {"DELTA_FLI repeat past the frame",
     [] {
       // On the last line, skip 7 leaves one pixel, and 0x80 is -128, a repeat of 128.
       return with_frame2(flic::frame({sub(flic::DELTA_FLI, {H - 1, 0, 1, 0, 1, 7, 0x80, 9})}));
     }},
    {"COLOR_256 beyond entry 255",
     [] {
       // Skip 255 and set 2 colours: the second would be entry 256. All 6 colour bytes are
       // present, so only the entry number is wrong.
       return with_frame2(flic::frame({sub(flic::COLOR_256, {1, 0, 255, 2, 1, 2, 3, 4, 5, 6})}));
     }},
    {"COLOR_64 colours past the data",
     [] {
       // Two colours need 6 bytes and 3 are given.
       return with_frame2(flic::frame({sub(flic::COLOR_64, {1, 0, 0, 2, 1, 2, 3})}));
     }},
    {"FLI_COPY shorter than the frame",
     [] {
       return with_frame2(flic::frame({sub(flic::FLI_COPY, {1, 2, 3})}));
     }},
};

TEST_F(Flc, ADamagedFrameIsAnErrorAndLeavesTheAnimationWhereItWas) {
  TempFolder temp;
  for (const Damage& d : kDamage) {
    SCOPED_TRACE(d.name);
    // Exactly as large as the data, so that a read past it is caught.
    const Bytes built = d.build();
    std::unique_ptr<uint8_t[]> image(new uint8_t[built.size()]);
    std::copy(built.begin(), built.end(), image.get());
    std::string path = write_image(temp, built, "damaged.flc");

    for (bool in_memory : {true, false}) {
      TFAnimation* a = in_memory ? TFAnimation_NewMem(image.get(), static_cast<uint32_t>(built.size()))
                                 : TFAnimation_NewFile(path.c_str());
      // Opening succeeds even for the cut images, because their header is whole; the damage shows
      // only when frame 2 is decoded.
      ASSERT_NE(a, nullptr);
      ASSERT_TRUE(TFBuffers_Alloc(a));
      ASSERT_TRUE(TFFrame_Decode(a)) << last_error();
      g_errors.clear();
      EXPECT_FALSE(TFFrame_Decode(a));
      EXPECT_EQ(last_error(), "Animation format error in TFFrame_Decode()");
      // A failed decode must not move the frame number or the read position, or the repeated call
      // below would start in the middle of the damaged frame. Its pixels are not checked, since
      // part of them may have been drawn already.
      EXPECT_EQ(a->current_frame, 1);
      EXPECT_FALSE(TFFrame_Decode(a)) << "the same frame fails again";
      // Going back still works.
      ASSERT_TRUE(TFFrame_Rewind(a));
      ASSERT_TRUE(TFFrame_Decode(a));
      EXPECT_EQ(pixels(a), kFrame1);
      TFAnimation_Delete(a);
    }
  }
}

TEST_F(Flc, DeleteAllEmptiesTheListNewestFirst) {
  const Bytes image = three_frames();
  TFAnimation* first = TFAnimation_NewMem(image.data(), static_cast<uint32_t>(image.size()));
  TFAnimation* second = TFAnimation_NewMem(image.data(), static_cast<uint32_t>(image.size()));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(TFAnimation_First(), second);
  EXPECT_EQ(second->next, first);
  // Only one of the two gets buffers, so DeleteAll has to cope with animations with and without
  // them.
  TFBuffers_Alloc(first);
  EXPECT_TRUE(TFAnimation_DeleteAll());
  EXPECT_EQ(TFAnimation_First(), nullptr);
}

TEST_F(Flc, PlayerCopiesRectanglesOfTheFrame) {
  const Bytes image = three_frames();
  const int blocks = Mem::count;
  {
    FlcPlayer player;
    player.SetErrorCallback(record_error);
    ASSERT_EQ(player.OpenMem(image.data(), static_cast<uint32_t>(image.size())), 1);
    // An open player holds two blocks counted by Mem, and the frame buffer is one of them.
    EXPECT_EQ(Mem::count, blocks + 2);
    EXPECT_TRUE(Mem::is_live(player.frame_buffer));
    ASSERT_TRUE(player.NextFrame());
    ASSERT_TRUE(player.NextFrame());

    uint8_t out[16];
    std::fill(out, out + 16, 0xEE);
    ASSERT_TRUE(player.CopyRect(out, 5, 1, 2, 0));  // corners in either order
    Bytes f2 = expected_frame2();
    Bytes want = {f2[2], f2[3], f2[4], f2[5], f2[W + 2], f2[W + 3], f2[W + 4], f2[W + 5]};
    EXPECT_EQ(Bytes(out, out + 8), want);
    EXPECT_EQ(out[8], 0xEE) << "8 bytes in all";

    // W and H are one past the last column and line, so they must be refused, as must a negative
    // column.
    EXPECT_FALSE(player.CopyRect(out, 0, 0, W, 0)) << "column beyond the frame";
    EXPECT_FALSE(player.CopyRect(out, -1, 0, 1, 0));
    EXPECT_FALSE(player.CopyRect(out, 0, 0, 0, H));

    ASSERT_TRUE(player.Rewind());
    ASSERT_TRUE(player.NextFrame());
    EXPECT_EQ(Bytes(player.frame_buffer, player.frame_buffer + W * H), kFrame1);

    // Opening again closes the first animation.
    ASSERT_EQ(player.OpenMem(image.data(), static_cast<uint32_t>(image.size())), 1);
    EXPECT_EQ(Mem::count, blocks + 2);
    // Even an open that fails closes the current animation first, so both blocks are returned and
    // the calls below find nothing to work on.
    EXPECT_EQ(player.Open("no such file.flc"), 0);
    EXPECT_EQ(Mem::count, blocks);
    EXPECT_FALSE(player.NextFrame());
    EXPECT_FALSE(player.CopyRect(out, 0, 0, 0, 0));
  }
  EXPECT_EQ(Mem::count, blocks);
  EXPECT_EQ(TFAnimation_First(), nullptr);
}

}  // namespace QM_FILE_LOCAL
