#include "Engine/uti3d/Video.h"

#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ilib/EngineCopy.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/Util.h"
#include "Engine/uti3d/SoundStream.h"
#include "Platform/win32/CRuntime.h"
#include "Platform/win32/LittleEndian.h"
#include "Platform/win32/Win32Time.h"

#include <cstring>

namespace {

// The codec and runtime messages share one flag for the whole run: each is shown once, and
// while it is set a Windows Media file is refused at once.
bool g_message_shown = false;

void show_once(const char* text) {
  if (g_message_shown) return;
  g_message_shown = true;
  ErrorHandler::message_box("%s", text);
}

constexpr int kStreamBufferBytes = 10240;
constexpr int kRingCapacity = 10000000;
// The movie's sound plays at this volume on its own channel.
constexpr int kMovieVolume = 50;

int power_of_two_at_least(int n) {
  int p = 1;
  while (p < n) p <<= 1;
  return p;
}

bool is_avi(const char* path) {
  const size_t n = std::strlen(path);
  return n >= 4 && _stricmp(path + n - 4, ".avi") == 0;
}

void put_tag(uint8_t*& p, const char* tag) {
  std::memcpy(p, tag, 4);
  p += 4;
}

}  // namespace

// --- VideoAudioTarget ----------------------------------------------------------------------

void VideoAudioTarget::init() {
  samples.clear();
  channel = 0;
}

void VideoAudioTarget::reset() {
  channel = -1;
  samples.clear();
}

void VideoAudioTarget::service() {}

void VideoAudioTarget::stop() { FSOUND_StopSound(channel); }

bool VideoAudioTarget::is_playing() { return FSOUND_IsPlaying(channel); }

void VideoAudioTarget::free_samples() {
  for (FSOUND_SAMPLE* s : samples) FSOUND_Sample_Free(s);
  samples.clear();
}

// --- Video ---------------------------------------------------------------------------------

Video::Video() = default;

Video::~Video() { close(); }

void Video::open(const char* path, VideoAudioTarget* target) {
  close();
  last_video_time = last_audio_time = 0;
  if (!path || !*path) return;
  format = is_avi(path) ? VIDEO_FORMAT_AVI : VIDEO_FORMAT_WINDOWS_MEDIA;
  if (format == VIDEO_FORMAT_WINDOWS_MEDIA && g_message_shown) return;
  reader = VideoFile_Open(path);
  if (!reader || !open_streams(target)) {
    release();
    return;
  }
  is_open = 1;
  if (audio_target) {
    // Gives the sound layer's stream thread time to come up before the first pictures.
    const uint32_t l = 384u / channels * 16u / bits * 1000u / static_cast<uint32_t>(rate);
    Sleep(l + 5);
    const uint32_t from = Util::get_time();
    while (Util::get_time() - from < l) Sleep(1);
  }
}

bool Video::open_streams(VideoAudioTarget* target) {
  IDirect3DDevice9* device = RenderDevice::device;
  const int count = VideoFile_GetStreamCount(reader);
  for (int n = 1; n <= count; ++n) {
    VIDEOSTREAMINFO info;
    if (!VideoFile_GetStreamInfo(reader, n, &info)) continue;
    if (info.type == VIDEOSTREAM_VIDEO && video_stream == 0) {
      if (!info.decodable) {
        // Windows Media hands out no X8R8G8B8 pictures for it; an AVI lacks the codec.
        if (format == VIDEO_FORMAT_AVI) show_once("Video compression format not supported.");
        return false;
      }
      video_stream = static_cast<uint16_t>(n);
      width = info.width;
      height = info.height;
      int tw = width, th = height;
      D3DCAPS9 caps;
      std::memset(&caps, 0, sizeof(caps));
      if (device && SUCCEEDED(device->GetDeviceCaps(&caps))) {
        if (caps.TextureCaps & D3DPTEXTURECAPS_POW2) {
          tw = power_of_two_at_least(tw);
          th = power_of_two_at_least(th);
        }
        if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) tw = th = tw > th ? tw : th;
      }
      if (!make_textures(tw, th)) return false;
      const unsigned int rows = format == VIDEO_FORMAT_AVI ? 0u : VIDEOFILE_BOTTOM_UP;
      if (!VideoFile_SelectStream(reader, n, VIDEOFILE_SELECT | rows)) return false;
    } else if (info.type == VIDEOSTREAM_AUDIO && audio_stream == 0 && target) {
      if (!info.decodable) {
        if (format == VIDEO_FORMAT_AVI) show_once("Audio compression format not supported.");
        return false;
      }
      if (info.channels < 1 || info.channels > 2 || info.bits != 16 || info.rate < 1) return false;
      audio_stream = static_cast<uint16_t>(n);
      channels = static_cast<uint16_t>(info.channels);
      bits = static_cast<uint16_t>(info.bits);
      rate = info.rate;
      if (!VideoFile_SelectStream(reader, n, VIDEOFILE_SELECT)) return false;
      audio_target = target;
      // The stream's own channel gets the movie's loop mode and volume when it starts;
      // no other channel is touched.
      SoundStream* stream = SoundStream::get_instance();
      if (stream) {
        stream->close();
        const unsigned int mode = (channels == 2 ? FSOUND_STEREO : FSOUND_MONO) |
                                  (bits == 16 ? FSOUND_16BITS : FSOUND_8BITS) | FSOUND_SIGNED | FSOUND_LOOP_OFF;
        stream->open(static_cast<int>(mode), kStreamBufferBytes, rate, kRingCapacity);
      }
    }
  }
  return true;
}

bool Video::make_textures(int texture_width, int texture_height) {
  // An AVI decodes into a texture of the picture's size and copies the picture's rectangle
  // across; a Windows Media movie updates the whole texture, so both are of texture size.
  const int dw = format == VIDEO_FORMAT_AVI ? width : texture_width;
  const int dh = format == VIDEO_FORMAT_AVI ? height : texture_height;
  // Without a device, or with textures too small for the picture, the movie does not play:
  // D3DX would make a smaller texture than the picture is copied into, and a refused
  // creation ends the program.
  IDirect3DDevice9* device = RenderDevice::device;
  D3DCAPS9 caps;
  if (!device || FAILED(device->GetDeviceCaps(&caps))) return false;
  if ((caps.MaxTextureWidth && static_cast<DWORD>(texture_width) > caps.MaxTextureWidth) ||
      (caps.MaxTextureHeight && static_cast<DWORD>(texture_height) > caps.MaxTextureHeight))
    return false;
  const int32_t code = format_to_code(D3DFMT_X8R8G8B8);
  decode_texture = TextureManager::create_2d();
  if (!decode_texture || !decode_texture->create(dw, dh, 1, code, D3DPOOL_SYSTEMMEM, 0)) return false;
  display_texture = TextureManager::create_2d();
  return display_texture && display_texture->create(texture_width, texture_height, 1, code, D3DPOOL_DEFAULT, 0);
}

void Video::close() {
  if (!is_open && !reader && !decode_texture && !display_texture) return;
  release();
}

void Video::release() {
  clock_offset = 0;
  if (audio_target) {
    // The target's channel is not the movie's: the movie's sound plays on the stream's own
    // channel, which closing the stream stops.
    audio_target->free_samples();
    audio_target = nullptr;
    SoundStream::destroy_instance();
  }
  TextureManager::release(decode_texture);
  TextureManager::release(display_texture);
  decode_texture = display_texture = nullptr;
  VideoFile_Close(reader);
  reader = nullptr;
  video_stream = audio_stream = 0;
  video_ended = audio_ended = false;
  audio_position_time = 0;
  is_open = 0;
  TextureManager::purge_cache(0);
}

int Video::update(uint32_t elapsed) {
  if (!is_open || (!decode_texture && !audio_target)) return VIDEO_NOTHING;
  const bool video = video_stream != 0, audio = audio_stream != 0;
  const uint32_t t = audio && clock_offset ? Util::get_time() - clock_offset : elapsed;
  const uint32_t start_lead = format == VIDEO_FORMAT_AVI ? 1000 : 300;
  uint32_t lead = video ? (format == VIDEO_FORMAT_AVI ? 500 : 0) : 200;
  if (t == 0 && video) lead = start_lead;

  // Whether sound output had begun before this update: the update in which it begins still
  // fixes the clock.
  SoundStream* stream = audio_target ? SoundStream::get_instance() : nullptr;
  const bool was_playing = stream && stream->is_playing();
  int result = -1;
  bool decoded = false, first = true;
  while ((video && (last_video_time == 0 || last_video_time < t)) ||
         (audio && (last_audio_time == 0 || last_audio_time < t + lead))) {
    uint32_t time = 0;
    result = decode_next(t, first, lead, &time);
    decoded = true;
    if (result == 0) break;
    if (result == 1) {
      first = false;
      last_video_time = time;
      if (audio && t == 0 && last_audio_time >= start_lead) break;
    } else if (result == 2) {
      last_audio_time = time;
      if (!video && last_audio_time >= t + 200) break;
    }
  }

  if (audio_target) {
    audio_target->service();
    if (!was_playing && decoded && result != 0 && (decode_texture || last_audio_time >= 200) && clock_offset == 0)
      clock_offset = Util::get_time() - t;
  }

  const bool picture = decode_texture && last_video_time > 0;
  if (decoded && result == 0) return picture ? VIDEO_ENDED_PICTURE : VIDEO_ENDED;
  if (!decoded) return picture ? VIDEO_PICTURE : VIDEO_PLAYING;
  return result == 1 ? VIDEO_PICTURE : VIDEO_PLAYING;
}

int Video::decode_next(uint32_t t, bool first, uint32_t lead, uint32_t* time) {
  return format == VIDEO_FORMAT_AVI ? decode_next_avi(t, first, lead, time) : decode_next_windows_media(first, time);
}

int Video::decode_next_avi(uint32_t t, bool first, uint32_t lead, uint32_t* time) {
  VIDEOSAMPLE s;
  if (audio_stream && !audio_ended && (!video_stream || audio_position_time < t + lead)) {
    const int r = VideoFile_Read(reader, audio_stream, true, &s);
    if (r < 0) return 0;
    if (r == 1) {
      audio_position_time = static_cast<uint32_t>((s.time + s.duration) / 10000);
      *time = audio_position_time;
      feed_sound(s);
      return 2;
    }
    audio_ended = true;
  }
  if (video_stream && !video_ended) {
    const bool show = first && decode_texture;
    const int r = VideoFile_Read(reader, video_stream, show, &s);
    if (r < 0) return 0;
    if (r == 1) {
      *time = static_cast<uint32_t>(s.time / 10000);
      if (show) show_picture(s);
      return 1;
    }
    video_ended = true;
  }
  // The movie ends with its pictures.
  return 0;
}

int Video::decode_next_windows_media(bool first, uint32_t* time) {
  VIDEOSAMPLE s;
  if (VideoFile_Read(reader, 0, first && decode_texture, &s) != 1) return 0;
  if (s.stream == video_stream) {
    *time = static_cast<uint32_t>(s.time / 10000);
    if (first && decode_texture) show_picture(s);
    return 1;
  }
  if (s.stream == audio_stream) {
    *time = static_cast<uint32_t>((s.time + s.duration) / 10000);
    feed_sound(s);
    return 2;
  }
  return -1;
}

void Video::feed_sound(const VIDEOSAMPLE& sample) {
  if (!audio_target || !sample.data || sample.size <= 0) return;
  SoundStream* stream = SoundStream::get_instance();
  if (!stream || stream->write(sample.data, sample.size) != 2) return;
  FSOUND_SetLoopMode(stream->channel(), FSOUND_LOOP_OFF);
  FSOUND_SetVolume(stream->channel(), kMovieVolume);
}

// Copies the decoded picture into the decode texture and on to the display texture.
bool Video::show_picture(const VIDEOSAMPLE& sample) {
  IDirect3DDevice9* device = RenderDevice::device;
  if (!device || !sample.data || !decode_texture || !decode_texture->texture || !display_texture ||
      !display_texture->texture)
    return false;
  if (sample.pitch != width * 4 || sample.size < sample.pitch * height) return false;
  RECT rect = {0, 0, width, height};
  D3DLOCKED_RECT locked;
  if (FAILED(decode_texture->texture->LockRect(0, &locked, &rect, 0))) return false;
  uint8_t* bits_out = static_cast<uint8_t*>(locked.pBits);
  const size_t row_bytes = static_cast<size_t>(width) * 4;
  // The rows arrive in the order the platform reader gives them: an AVI's top-down, a
  // Windows Media movie's bottom-up.
  for (int i = 0; i < height; ++i) {
    const int row = format == VIDEO_FORMAT_AVI ? i : height - 1 - i;
    engine_copy(bits_out + static_cast<size_t>(row) * locked.Pitch, sample.data + static_cast<size_t>(i) * sample.pitch,
                row_bytes);
  }
  decode_texture->texture->UnlockRect(0);
  if (format == VIDEO_FORMAT_AVI) {
    IDirect3DSurface9* from = nullptr;
    IDirect3DSurface9* to = nullptr;
    bool ok = SUCCEEDED(decode_texture->texture->GetSurfaceLevel(0, &from)) &&
              SUCCEEDED(display_texture->texture->GetSurfaceLevel(0, &to));
    POINT at = {0, 0};
    if (ok) ok = SUCCEEDED(device->UpdateSurface(from, &rect, to, &at));
    if (from) from->Release();
    if (to) to->Release();
    return ok;
  }
  // The copy marks only the picture dirty, so the update carries just that rectangle.
  decode_texture->texture->AddDirtyRect(&rect);
  return SUCCEEDED(device->UpdateTexture(decode_texture->texture, display_texture->texture));
}

void Video::seek(uint32_t ms) {
  if (!is_open) return;
  VideoFile_Seek(reader, static_cast<int64_t>(ms) * 10000);
  video_ended = audio_ended = false;
  audio_position_time = ms;
  clock_offset = 0;
  last_video_time = last_audio_time = 0;
}

void Video::write_wav_header(void* destination, int32_t length) const {
  if (!destination) return;
  uint8_t* p = static_cast<uint8_t*>(destination);
  const uint32_t block_align = static_cast<uint32_t>(channels) * bits / 8;
  put_tag(p, "RIFF");
  p = put_le32(p, static_cast<uint32_t>(length) + 36);
  put_tag(p, "WAVE");
  put_tag(p, "fmt ");
  p = put_le32(p, 16);
  p = put_le16(p, 1);
  p = put_le16(p, channels);
  p = put_le32(p, static_cast<uint32_t>(rate));
  p = put_le32(p, static_cast<uint32_t>(rate) * block_align);
  p = put_le16(p, block_align);
  p = put_le16(p, bits);
  put_tag(p, "data");
  p = put_le32(p, static_cast<uint32_t>(length));
}
