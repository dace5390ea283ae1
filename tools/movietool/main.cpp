// movietool GAME_FOLDER: writes the demo game folder's movies below GAME_FOLDER/MOVIE: the intro
// "PYL Intro.wmv" (four seconds of our four-quarter picture and a tone) and the logo movie
// "Logo.wmv" that "Video\logo_movie.xml" lists. Windows Media video and audio, which Debian's
// FFmpeg both writes and reads.
#include <cmath>
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "tests/Platform/video/ClipWriter.h"

namespace {

bool Write(const std::string& path, int width, int height, int frames, double toneHz, bool logo) {
  ClipSpec spec;
  spec.container = "asf";
  spec.video = AV_CODEC_ID_WMV2;
  spec.audio = AV_CODEC_ID_WMAV2;
  spec.width = width;
  spec.height = height;
  spec.frames = frames;
  spec.fps = 10;
  spec.rate = 22050;
  spec.audio_ms = frames * 100;
  if (logo) {
    // A bright disc on dark blue, growing frame by frame.
    spec.pixel = [width, height, frames](int f, int x, int y) {
      const int dx = x - width / 2, dy = y - height / 2;
      const int r = (height / 2) * (f + 1) / frames;
      return dx * dx + dy * dy <= r * r ? 0xE0C060u : 0x102060u;
    };
  } else {
    spec.pixel = [width, height](int f, int x, int y) { return quarter_colour(f / 10, x, y, width, height); };
  }
  spec.sample = [toneHz](int i) {
    return static_cast<int16_t>(6000.0 * std::sin(2.0 * 3.14159265358979 * toneHz * i / 22050.0));
  };
  std::string why;
  if (!write_clip(path, spec, &why)) {
    std::fprintf(stderr, "movietool: %s: %s\n", path.c_str(), why.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: movietool GAME_FOLDER\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/MOVIE";
  mkdir(argv[1], 0777);
  mkdir(folder.c_str(), 0777);
  if (!clip_encoder_available(AV_CODEC_ID_WMV2) || !clip_encoder_available(AV_CODEC_ID_WMAV2)) {
    std::fprintf(stderr, "movietool: FFmpeg lacks the Windows Media encoders\n");
    return 1;
  }
  const bool ok = Write(folder + "/PYL Intro.wmv", 320, 240, 40, 440.0, false) &&
                  Write(folder + "/Logo.wmv", 320, 240, 10, 660.0, true);
  return ok ? 0 : 1;
}
