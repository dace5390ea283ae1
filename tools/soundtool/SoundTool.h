// Our environment sounds: short seamless loops of shaped noise and chirps (grassland breeze,
// wind, marsh, night), the end-of-game calls and the cut scenes' voices, written as 16-bit mono PCM waves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundtool {

constexpr uint32_t kRate = 22050;

enum class Ambience { Grasslands, Wind, Marsh, Night };

struct AmbienceEntry {
  const char* file;  // under Assets/Sounds/Ambient
  Ambience kind;
};
const std::vector<AmbienceEntry>& ambient_sounds();

// A battle briefing's voice: the name its first info tag gives, and how many parts it has.
struct CampaignVoice {
  const char* name;
  int parts;
};
const std::vector<CampaignVoice>& campaign_voices();

// The samples of one loop: its last sample leads into its first without a click.
std::vector<int16_t> make_loop(Ambience kind, uint32_t seconds, uint32_t seed);
// A voice for the cut scenes: syllables of a few harmonics on a gliding pitch, with pauses
// between phrases; `seconds` long.
std::vector<int16_t> make_voice(uint32_t seconds, uint32_t seed);
// The end-of-game call: a rising major arpeggio for a victory, a falling minor one for a
// defeat, each note a few decaying harmonics.
std::vector<int16_t> make_fanfare(bool victory);
// The notice board's chimes: a short bell for a map ping (0), two rising notes for a new
// objective (1), three for a completed one (2).
std::vector<int16_t> make_chime(int kind);
// The whole wave file.
std::vector<uint8_t> wave_file(const std::vector<int16_t>& samples);
// Every ambient loop into game_folder/Assets/Sounds/Ambient, the end-of-game calls into
// game_folder/Assets/Sounds/Misc, the cut scenes' voices into game_folder/English/CutScenes and
// the briefings' voices into game_folder/English/CampaignVoice.
bool generate(const std::string& game_folder, std::string* error);

}  // namespace soundtool
