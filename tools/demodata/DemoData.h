// The demo game folder's generated files, all our own: the 24 cursor pictures under
// "Assets\Graphics", the music tones under "Assets\Sounds\Music" and the standard palette
// "RESOURCE\PAL_STD.RES", and the particle texture "Assets\Ardune\Particle\campfire_flame.tga". The texture stage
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

// 8 bytes of header, then 256 red, green, blue triples.
std::vector<uint8_t> standard_palette();

// Writes every generated file below `folder`. False, with the reason, on the first failure.
bool generate(const std::string& folder, std::string* error);

}  // namespace demodata
