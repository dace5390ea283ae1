// The sky and day-cycle lighting. For a map it loads the light sets that describe the sky at
// different times of day (each with its atmospheric scattering settings) and the day schedule
// that says which set applies from which minute and how long the change takes. It keeps a
// current set that the renderer reads, blends toward the next set when the schedule moves on
// and toward the special "RAIN" set while it rains, drives the weather, and places the sun's
// lens flare and the moon.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/ar3d/VertexShaderConstants.h"
#include "Engine/uti3d/LFlare.h"

class Billboard;
class Scene;
class View;

constexpr int LIGHTSYS_MAX_LIGHTS = 9;
// Limits on what a sky file may ask for; a count beyond them refuses the file.
constexpr int LIGHTSYS_MAX_SETS = 256;
constexpr int LIGHTSYS_MAX_SLOTS = 256;
constexpr int LIGHTSYS_NAME = 64;

// Indices into the scattering record.
enum {
  SCATTER_SUN_DIRECTION = 12,
  SCATTER_SUN_COLOUR = 15,
  SCATTER_SUN_INTENSITY = 18,
  SCATTER_MULTIPLIERS = 19,  // Rayleigh, Mie, inscattering, Henyey-Greenstein g, extinction
  SCATTER_SUN_ANGLE = 24,
};

struct LightSetLight {
  uint8_t type;
  uint8_t enabled;
  float red, green, blue, alpha;
  float angle_b;  // radians
  float angle_a;  // radians
};

struct LightSet {
  char name[LIGHTSYS_NAME + 1];
  int16_t light_count;
  LightSetLight lights[LIGHTSYS_MAX_LIGHTS];
  ScatteringParameters scattering;
};

// Per-minute deltas toward a target set.
struct LightTransition {
  char name[LIGHTSYS_NAME + 1];
  int16_t light_count;
  LightSetLight lights[LIGHTSYS_MAX_LIGHTS];
  ScatteringParameters scattering;
  float remaining;  // minutes
  float factor;     // 1 - the special weight for the schedule; the special weight for the weather
};

struct DaySlot {
  int16_t set;     // 1-based
  float start;     // minute of the day
  float duration;  // minutes the change takes
};

// What a sky file reader gives back: the sets or the day schedule, or the reason it refused.
struct SkySets {
  int16_t lights_per_set = 0;
  std::vector<LightSet> sets;
};
struct SkyDay {
  float day_value = 0.0f;
  float rain_weight = 0.0f;
  char sky_mesh[LIGHTSYS_NAME + 1] = {};
  char name_2[LIGHTSYS_NAME + 1] = {};
  char name_3[LIGHTSYS_NAME + 1] = {};
  std::vector<DaySlot> slots;
};

// Readers of the three sky files, from text in memory. False with `error` naming the file,
// line and field when the text is refused; the output is then unspecified.
bool sky_read_sets(const char* lgt_name, const char* lgt, int lgt_size, const char* sca_name, const char* sca,
                   int sca_size, bool special, SkySets* out, std::string* error);
bool sky_read_day(const char* name, const char* text, int size, const std::vector<LightSet>& sets, SkyDay* out,
                  std::string* error);

class LightSys {
public:
  int16_t set_count = 0;
  std::vector<LightSet> sets;
  int16_t special_count = 0;
  std::vector<LightSet> special_sets;
  LightSet current{};
  LightTransition transition{};
  LightTransition special_transition{};
  float last_time = 0.0f;
  int16_t slot_count = 0;
  int16_t current_slot = 0;
  std::vector<DaySlot> slots;
  char name_2[LIGHTSYS_NAME + 1] = {};
  char name_3[LIGHTSYS_NAME + 1] = {};
  char sky_mesh[LIGHTSYS_NAME + 1] = {};
  float day_value = 0.0f;
  float rain_weight = 0.0f;
  float rain_start = 0.0f;
  float rain_left = 0.0f;
  std::unique_ptr<Billboard> moon;
  int16_t lights_per_set = 0;
  LFlare flare;
  // The engine's atmospheric-scattering sky switch: while on, a level whose day names a sky mesh
  // gets that dome drawn with the scattering; off, or without a mesh, it gets the sky box.
  int32_t scattering_sky = 1;
  std::string last_error;  // why the last load was refused

  LightSys();
  ~LightSys();
  LightSys(const LightSys&) = delete;
  LightSys& operator=(const LightSys&) = delete;

  // Loads the sets and the named day file; false (reported, and the sky in use kept) when a
  // file is missing or refused. An empty name leaves no sky and is no error.
  bool load_day(const char* day_name);
  // Loads from texts already read; what load_day does after reading the five files.
  bool load_from_texts(const std::string& common_lgt, const std::string& common_sca, const std::string& special_lgt,
                       const std::string& special_sca, const char* day_name, const std::string& day);
  void clear_all();
  void select_current();
  void set_current(int set_index);
  void update_step();
  void begin_transition(int set_index, float minutes);
  void begin_special_transition(int special_index, float minutes, float weight);
  int find_set(const char* name) const;
  int find_special_set(const char* name) const;
  // Places the moon by night and the sun's flare by day; the number of flare bitmaps that
  // reached the screen.
  int draw_sky_objects(View* view);

  // The engine's names for the one system.
  static LightSys& get();
  static void load(const char* day_name, Scene* scene = nullptr);
  static void clear();
  static void update();
  static void on_new_day() {}
  // The current set's scattering record, or null when no sky is loaded.
  static const ScatteringParameters* scattering();
  // The sky model the level's sky is built from, "Assets\Ardune\" + this name: the loaded
  // day's sky mesh while the scattering sky is switched on; null when it is off, when no sky is
  // loaded, or when the day names no mesh.
  static const char* scattering_sky_mesh();
};

extern LightSys light_sys;
