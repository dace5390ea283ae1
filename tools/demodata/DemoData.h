// The demo game folder's generated files, all our own: the 24 cursor pictures under
// "Assets\Graphics", the music tones under "Assets\Sounds\Music" and the standard palette
// "RESOURCE\PAL_STD.RES", the particle texture "Assets\Ardune\Particle\campfire_flame.tga", and
// the missiles' textures and launch sounds. The texture stage
// programs and animations are packed from their text sources in data/RESOURCE by the archive tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace demodata {

struct CursorPicture {
  const char* file;  // under Assets\Graphics
  int hot_x, hot_y;
};
// The cursor files the application object loads (its cursor table), each once.
const std::vector<CursorPicture>& cursor_pictures();

// The music tags and their files (under Assets\Sounds\Music).
struct MusicTone {
  const char* tag;
  const char* file;
  double frequency;  // Hz of the tone's base note
};
const std::vector<MusicTone>& music_tones();

// A 16-bit mono PCM wave of a tone with a fade in and out.
std::vector<uint8_t> tone_wave(double frequency, double seconds, int rate);
// The soft round spot that particle scripts draw their flames and smoke with, white with alpha
// falling from the centre to the edge: size x size RGBA texels, rows top down.
std::vector<uint8_t> particle_spot(int size);

// The missiles' pictures under "Assets\Missiles": square RGBA textures, rows top down. A shaft
// runs up the middle (a quad's v runs from its tail at the bottom to its head at the top); a ball
// is a round spot; a glow is a soft spot of its colour.
enum class MissileLook { Shaft, Ball, Glow };
struct MissileTexture {
  const char* file;
  MissileLook look;
  uint8_t r, g, b;
};
const std::vector<MissileTexture>& missile_textures();
// The textures of the game's own particle definitions.
const std::vector<MissileTexture>& particle_textures();
std::vector<uint8_t> missile_texture(const MissileTexture& t, int size);

// The missiles' launch sounds under "Assets/Sounds/Missiles": short falling tones.
struct MissileSound {
  const char* file;
  double frequency;
  double seconds;
};
const std::vector<MissileSound>& missile_sounds();

// 8 bytes of header, then 256 red, green, blue triples.
std::vector<uint8_t> standard_palette();

// Writes every generated file below `folder`. False, with the reason, on the first failure.
bool generate(const std::string& folder, std::string* error);

}  // namespace demodata
