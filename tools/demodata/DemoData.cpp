/*
 * Makes game assets from formulas and small tables: cursor pictures, textures, tones and a
 * palette, written under one root folder. The entry point, generate, makes the folders, then walks
 * the tables, has the matching function build the pixels or samples in memory, and writes one file
 * per entry. The tables are static lists filled on their first use, so references to them stay
 * valid. The first write that fails puts its reason in error and ends the run, leaving the files
 * written before it in place.
 */
#include "tools/demodata/DemoData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Game/VQRMain/CursorTable.h"
#include "Platform/win32/LittleEndian.h"
#include "tools/common/ToolFiles.h"
#include "tools/ResArchive/ResArchiveWriter.h"

#include "tools/common/StbImageWrite.h"

namespace demodata {

namespace {

// DrawArrow's 16 and 31 and the hot spot tests in generate are written for this size, so they have
// to change with it.
const int kCursorSize = 32;

// Four bytes without padding, in the order the image writers expect for four components, which
// lets Picture hand out its pixels as plain bytes.
struct Rgba {
  uint8_t r, g, b, a;
};

// One cursor's pixels, row by row from the top, fully transparent until set. Set drops points
// outside the square.
class Picture {
public:
  Picture() : m_pixels(kCursorSize * kCursorSize, Rgba{0, 0, 0, 0}) {}
  void Set(int x, int y, Rgba c) {
    if (x >= 0 && y >= 0 && x < kCursorSize && y < kCursorSize) m_pixels[y * kCursorSize + x] = c;
  }
  // Points into the picture's own storage, so it is valid only while the picture lives.
  const uint8_t* Data() const { return &m_pixels[0].r; }

private:
  std::vector<Rgba> m_pixels;
};

// An outlined arrow with its tip at the hot spot, pointing in one of four directions or
// (direction 4) the classic up-left pointer.
void DrawArrow(Picture& p, int direction, Rgba fill) {
  const Rgba outline{0, 0, 0, 255};
  for (int y = 0; y < kCursorSize; ++y)
    for (int x = 0; x < kCursorSize; ++x) {
      // For the four straight arrows, along is the distance from the tip and across the offset
      // from the centre line, so one piece of drawing code serves them all. With direction 1 the
      // tip (31, 16) gives 0 and 0.
      int along = 0, across = 0;
      switch (direction) {
        case 0:
          along = y;
          across = x - 16;
          break;  // tip at the top
        case 1:
          along = 31 - x;
          across = y - 16;
          break;  // tip at the right
        case 2:
          along = x;
          across = y - 16;
          break;  // tip at the left
        case 3:
          along = 31 - y;
          across = x - 16;
          break;  // tip at the bottom
        default: {
          // Up-left pointer: a triangle along both edges and a short stem.
          const bool head = x <= y && x + y <= 26;
          const bool stem = x >= 8 && x <= 20 && y >= 12 && std::abs((y - 12) - (x - 8)) <= 2 && y <= 24;
          if (head || stem) {
            const bool edge = x == 0 || x == y || x + y >= 25 || (stem && std::abs((y - 12) - (x - 8)) == 2);
            p.Set(x, y, edge ? outline : fill);
          }
          // Goes on to the next pixel. Both distances are still 0 here, and the code after the
          // switch would take any such pixel for the tip and paint it with the outline.
          continue;
        }
      }
      // The head widens by one pixel to either side for every two steps from the tip: at along 10
      // it spans -5 to 5, with the outline at both ends. From 16 to 27 a shaft seven pixels wide
      // follows.
      const int half = along / 2;
      if (along < 16 && std::abs(across) <= half) {
        p.Set(x, y, std::abs(across) == half || along == 15 ? outline : fill);
      } else if (along >= 16 && along < 28 && std::abs(across) <= 3) {
        p.Set(x, y, std::abs(across) == 3 || along == 27 ? outline : fill);
      }
    }
}

// A ring with a cross, centred at the hot spot.
void DrawTarget(Picture& p, int cx, int cy, Rgba fill) {
  for (int y = 0; y < kCursorSize; ++y)
    for (int x = 0; x < kCursorSize; ++x) {
      // The ring covers distances between 8.8 and 11.2 from the hot spot, and the arms reach 13
      // pixels each way. Near a border the shape is simply cut off, as the loops stay inside the
      // picture.
      const double d = std::hypot(x - cx, y - cy);
      if (std::fabs(d - 10.0) < 1.2) p.Set(x, y, fill);
      if ((x == cx && std::abs(y - cy) < 14) || (y == cy && std::abs(x - cx) < 14)) p.Set(x, y, fill);
    }
}

// The extension picks the format, compared with regard to case: ".tga" gives a TGA, anything else
// a PNG.
bool WritePicture(const std::filesystem::path& path, const Picture& p, std::string* error) {
  const std::string name = path.string();
  const bool tga = path.extension() == ".tga";
  int ok = 0;
  if (tga) {
    stbi_write_tga_with_rle = 0;
    ok = stbi_write_tga(name.c_str(), kCursorSize, kCursorSize, 4, p.Data());
  } else {
    ok = stbi_write_png(name.c_str(), kCursorSize, kCursorSize, 4, p.Data(), kCursorSize * 4);
  }
  if (!ok) *error = "cannot write " + name;
  return ok != 0;
}

bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string* error) {
  return demo_tools::write_bytes(path.string(), bytes, error);
}

// Appends exactly four characters without a terminator, so a shorter tag needs its padding, as in
// "fmt ".
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

// The cursor table may name one file several times. The first entry's hot spot is kept and later
// ones are dropped, so generate draws each file once.
const std::vector<CursorPicture>& cursor_pictures() {
  static const std::vector<CursorPicture> cursors = [] {
    std::vector<CursorPicture> unique;
    for (const CursorFile& c : kCursorFiles) {
      bool seen = false;
      for (const CursorPicture& u : unique) seen = seen || std::strcmp(u.file, c.file) == 0;
      if (!seen) unique.push_back({c.file, c.hotX, c.hotY});
    }
    return unique;
  }();
  return cursors;
}

const std::vector<MusicTone>& music_tones() {
  // The numbered tracks climb the C major scale from middle C (261.63 Hz), and the intro lies
  // below them at 220 Hz, so each can be told by its pitch.
  static const std::vector<MusicTone> tones = {
      {"music_intro", "Intro.wav", 220.0},    {"music_track0", "Track0.wav", 261.63},
      {"music_track1", "Track1.wav", 293.66}, {"music_track2", "Track2.wav", 329.63},
      {"music_track3", "Track3.wav", 349.23}, {"music_track4", "Track4.wav", 392.0},
      {"music_track5", "Track5.wav", 440.0},  {"music_track6", "Track6.wav", 493.88},
      {"music_track7", "Track7.wav", 523.25}, {"music_track8", "Track8.wav", 587.33},
      {"music_track9", "Track9.wav", 659.26},
  };
  return tones;
}

std::vector<uint8_t> tone_wave(double frequency, double seconds, int rate) {
  // A fraction of a frame is dropped: 0.15 seconds at 22050 gives 3307 frames, not 3307.5.
  const uint32_t frames = static_cast<uint32_t>(seconds * rate);
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own eight-byte header: 4 for "WAVE", 24 for the format chunk and
  // 8 for the data chunk's header make 36, plus two bytes per frame.
  append_le32(out, 36 + frames * 2);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  append_le32(out, 16);
  append_le16(out, 1);  // PCM
  append_le16(out, 1);  // mono
  append_le32(out, static_cast<uint32_t>(rate));
  append_le32(out, static_cast<uint32_t>(rate) * 2);
  append_le16(out, 2);
  append_le16(out, 16);
  PutTag(out, "data");
  append_le32(out, frames * 2);
  const double kPi = 3.14159265358979323846;
  // A twentieth of a second is ramped at either end, 1102 frames at 22050, because a tone cut off
  // in mid-swing clicks. A rate below 20 makes this 0, and the divisions by it are then not
  // reached.
  const uint32_t fade = static_cast<uint32_t>(rate / 20);
  for (uint32_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    // The note and its fifth, softly.
    double v = 0.25 * std::sin(2 * kPi * frequency * t) + 0.12 * std::sin(2 * kPi * frequency * 1.5 * t);
    if (i < fade) v *= static_cast<double>(i) / fade;
    if (frames - i < fade) v *= static_cast<double>(frames - i) / fade;
    // The two sines add up to at most 0.37 of full scale, so the sample fits 16 bits. The cast to
    // unsigned keeps the bit pattern of negative samples.
    append_le16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0))));
  }
  return out;
}

// A white spot whose alpha falls with the square of the distance to the rim. At size 32 the centre
// lies between pixels at 15.5, so the four middle pixels get 233 rather than 255, and the corners
// get 0.
std::vector<uint8_t> particle_spot(int size) {
  std::vector<uint8_t> out(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  const double centre = (size - 1) / 2.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double d = std::sqrt((x - centre) * (x - centre) + (y - centre) * (y - centre)) / (size / 2.0);
      const double a = d >= 1.0 ? 0.0 : (1.0 - d) * (1.0 - d);
      uint8_t* t = &out[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
      t[0] = t[1] = t[2] = 255;
      t[3] = static_cast<uint8_t>(std::lround(a * 255.0));
    }
  return out;
}

const std::vector<MissileTexture>& missile_textures() {
  static const std::vector<MissileTexture> textures = {
      {"arrow.tga", MissileLook::Shaft, 150, 110, 70}, {"stone.tga", MissileLook::Ball, 150, 150, 140},
      {"boulder.tga", MissileLook::Ball, 120, 95, 70}, {"bolt.tga", MissileLook::Glow, 140, 180, 255},
      {"ember.tga", MissileLook::Glow, 255, 140, 40},  {"streak.tga", MissileLook::Glow, 255, 255, 255},
      {"smoke.tga", MissileLook::Glow, 130, 130, 130}, {"spark.tga", MissileLook::Glow, 190, 220, 255},
  };
  return textures;
}

// The textures of the game's own particle definitions (Assets/Particle/*.xml).
const std::vector<MissileTexture>& particle_textures() {
  // "spark.tga" and "smoke.tga" are also in the missiles' list with other colours. The two lists
  // go to different folders, so neither overwrites the other.
  static const std::vector<MissileTexture> textures = {
      {"sparkle.tga", MissileLook::Glow, 255, 230, 150}, {"sand.tga", MissileLook::Glow, 215, 185, 130},
      {"blood.tga", MissileLook::Ball, 170, 25, 20},     {"ring.tga", MissileLook::Glow, 150, 210, 255},
      {"glow.tga", MissileLook::Glow, 255, 255, 255},    {"spark.tga", MissileLook::Glow, 255, 220, 160},
      {"smoke.tga", MissileLook::Glow, 140, 140, 140},
  };
  return textures;
}

// The size must be at least 2, since the offsets are divided by the centre, which is 0 for a
// single pixel.
std::vector<uint8_t> missile_texture(const MissileTexture& t, int size) {
  std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4);
  const double c = (size - 1) / 2.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Offsets run from -1 to 1 across the picture. At size 32 the shaft's limit of 0.12 lets
      // through columns 14 to 17.
      const double dx = (x - c) / c, dy = (y - c) / c;
      const double r = std::sqrt(dx * dx + dy * dy);
      double alpha = 0.0, shade = 1.0;
      switch (t.look) {
        case MissileLook::Shaft:
          // A shaft a tenth of the width across, with a darker head in the top eighth.
          alpha = std::fabs(dx) < 0.12 ? 1.0 : 0.0;
          shade = y < size / 8 ? 0.5 : 1.0;
          break;
        case MissileLook::Ball:
          alpha = r < 0.9 ? 1.0 : 0.0;
          // Lit from the upper left.
          shade = 0.55 + 0.45 * std::max(0.0, 1.0 - std::hypot(dx + 0.35, dy + 0.35));
          break;
        case MissileLook::Glow: alpha = std::max(0.0, 1.0 - r) * std::max(0.0, 1.0 - r); break;
      }
      uint8_t* p = &out[(static_cast<size_t>(y) * size + x) * 4];
      // Shade darkens the colour alone and leaves alpha as it is: the arrow's red of 150 becomes
      // 75 in its head.
      p[0] = static_cast<uint8_t>(t.r * shade);
      p[1] = static_cast<uint8_t>(t.g * shade);
      p[2] = static_cast<uint8_t>(t.b * shade);
      p[3] = static_cast<uint8_t>(std::lround(alpha * 255.0));
    }
  return out;
}

// Even the shortest sound, 0.15 seconds, is longer than the two 1102-frame ramps tone_wave puts on
// it, so it reaches its full level.
const std::vector<MissileSound>& missile_sounds() {
  static const std::vector<MissileSound> sounds = {
      {"bow.wav", 520.0, 0.15},  {"sling.wav", 380.0, 0.2}, {"catapult.wav", 110.0, 0.5},
      {"bolt.wav", 880.0, 0.25}, {"ember.wav", 300.0, 0.3},
  };
  return sounds;
}

// Eight zero bytes, then 256 colours of three bytes, 776 bytes in all. A cube colour has index r *
// 36 + g * 6 + b, and the greys start at 216.
std::vector<uint8_t> standard_palette() {
  std::vector<uint8_t> out(8, 0);
  // A 6x6x6 colour cube, then a ramp of 40 greys.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) {
        out.push_back(static_cast<uint8_t>(r * 51));
        out.push_back(static_cast<uint8_t>(g * 51));
        out.push_back(static_cast<uint8_t>(b * 51));
      }
  for (int i = 0; i < 40; ++i) {
    // Dividing by 39 makes the ramp end on exactly 255; the steps between are rounded down, so the
    // second grey is 6.
    const uint8_t grey = static_cast<uint8_t>(i * 255 / 39);
    out.insert(out.end(), {grey, grey, grey});
  }
  return out;
}

bool generate(const std::string& folder, std::string* error) {
  namespace fs = std::filesystem;
  const fs::path root(folder);
  const fs::path graphics = root / "Assets" / "Graphics";
  const fs::path music = root / "Assets" / "Sounds" / "Music";
  const fs::path resource = root / "RESOURCE";
  const fs::path particle = root / "Assets" / "Ardune" / "Particle";
  const fs::path missiles = root / "Assets" / "Missiles";
  const fs::path missileSounds = root / "Assets" / "Sounds" / "Missiles";
  std::error_code ec;
  for (const fs::path& p : {graphics, music, resource, particle, missiles, missileSounds}) {
    fs::create_directories(p, ec);
    if (ec) {
      *error = "cannot make " + p.string();
      return false;
    }
  }

  const Rgba kFills[] = {{255, 255, 255, 255}, {120, 220, 120, 255}, {220, 80, 80, 255},   {255, 140, 40, 255},
                         {120, 180, 255, 255}, {230, 200, 90, 255},  {200, 120, 255, 255}, {90, 220, 220, 255}};
  int i = 0;
  for (const CursorPicture& c : cursor_pictures()) {
    Picture p;
    // The fills repeat after eight cursors, so the colour depends on a cursor's place in the list.
    const Rgba fill = kFills[i++ % 8];
    // The hot spot picks the shape, so that the drawn tip or centre is the point that clicks: (16,
    // 0) gets the up arrow, (0, 0) the pointer, and (16, 16), which meets none of the edge tests,
    // the target.
    if (c.hot_x == 16 && c.hot_y == 0)
      DrawArrow(p, 0, fill);
    else if (c.hot_x == 31)
      DrawArrow(p, 1, fill);
    else if (c.hot_x == 0 && c.hot_y == 16)
      DrawArrow(p, 2, fill);
    else if (c.hot_y == 31)
      DrawArrow(p, 3, fill);
    else if (c.hot_x != 0 || c.hot_y != 0)
      DrawTarget(p, c.hot_x, c.hot_y, fill);
    else
      DrawArrow(p, 4, fill);
    if (!WritePicture(graphics / c.file, p, error)) return false;
  }

  for (const MusicTone& t : music_tones())
    if (!WriteBytes(music / t.file, tone_wave(t.frequency, 1.5, 22050), error)) return false;

  if (!WriteBytes(resource / "PAL_STD.RES", standard_palette(), error)) return false;

  constexpr int kSpot = 32;
  const std::string spot = (particle / "campfire_flame.tga").string();
  // A global switch of the image writer. It stays off for the textures written further down, which
  // do not set it again.
  stbi_write_tga_with_rle = 0;
  if (!stbi_write_tga(spot.c_str(), kSpot, kSpot, 4, particle_spot(kSpot).data())) {
    *error = "cannot write " + spot;
    return false;
  }

  // The missiles' and the particle systems' textures are drawn alike, each into its folder.
  const auto writeTextures = [&](const fs::path& folder, const std::vector<MissileTexture>& textures) {
    for (const MissileTexture& t : textures) {
      const std::string file = (folder / t.file).string();
      if (!stbi_write_tga(file.c_str(), kSpot, kSpot, 4, missile_texture(t, kSpot).data())) {
        *error = "cannot write " + file;
        return false;
      }
    }
    return true;
  };
  if (!writeTextures(missiles, missile_textures())) return false;
  // The particle systems' textures, and the default "particle.bmp": a white glow on black, for
  // additive blending.
  const fs::path gameParticle = root / "Assets" / "Particle";
  fs::create_directories(gameParticle, ec);
  if (!writeTextures(gameParticle, particle_textures())) return false;
  // The bitmap has no alpha channel, so the spot's alpha becomes its brightness: 233 in the middle
  // gives (233, 233, 233), and the black corners add nothing when blended.
  std::vector<uint8_t> glow = particle_spot(kSpot), rgb;
  for (size_t p = 0; p < glow.size(); p += 4)
    for (int c = 0; c < 3; ++c) rgb.push_back(glow[p + 3]);
  const std::string bmp = (gameParticle / "particle.bmp").string();
  if (!stbi_write_bmp(bmp.c_str(), kSpot, kSpot, 3, rgb.data())) {
    *error = "cannot write " + bmp;
    return false;
  }
  for (const MissileSound& s : missile_sounds())
    if (!WriteBytes(missileSounds / s.file, tone_wave(s.frequency, s.seconds, 22050), error)) return false;
  return true;
}

}  // namespace demodata
