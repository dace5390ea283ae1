/*
 * Turns the text of five sky files into light sets and a day schedule, and keeps one working set
 * moving with the day clock. Loading parses into temporaries, swaps them in and jumps to the slot
 * for the present time. After that, update_step adds per-minute deltas to the working set: a
 * schedule blend and a rain blend run side by side and share it, their factors splitting the
 * colour change between them. Drawing reads the sun direction from the same set to place the flare
 * or the moon. Set and slot indices are 1-based, and 0 stands for none.
 */
#include "Engine/LightSys.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Engine/ar2d/ScreenView.h"
#include "Engine/ar3d/Billboard.h"
#include "Engine/ar3d/DayClock.h"
#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/View.h"
#include "Engine/ar3d/Weather.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/FileTxt.h"
#include "Engine/ilib/Util.h"
#include "Platform/win32/CRuntime.h"
#include "Platform/win32/Win32File.h"

// The static load, clear and update forward to this object. It is a global, so its constructor
// runs before main.
LightSys light_sys;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kRad = kPi / 180.0f;
// Sky files are a few kilobytes; anything far larger is not one.
constexpr long kMaxSkyFile = 1 << 20;

// Cuts the text to 64 characters plus the terminator and turns null into an empty string. The
// destination must have room for LIGHTSYS_NAME + 1 bytes.
void copy_name(char* out, const char* in) { std::snprintf(out, LIGHTSYS_NAME + 1, "%s", in ? in : ""); }

// The token reader over one sky file, keeping the line of the last value read for errors.
class SkyReader {
public:
  // Keeps the file name pointer without copying it, so the name must outlive the reader. A
  // negative size is read as an empty text.
  SkyReader(const char* file, const char* text, int size, std::string* error)
      : file_(file), txt_(text, size < 0 ? 0 : size), error_(error) {
    line_pos_ = txt_.text;
  }

  // Consumes one token without comparing it with the field name. Fields are therefore recognised
  // by their order in the file alone, and the name passed in serves the error message.
  bool label(const char* field) {
    at_line();
    if (!txt_.get_token(1)) return fail(field, "missing");
    return true;
  }
  bool skip_tokens(int n, const char* field) {
    for (int i = 0; i < n; ++i)
      if (!label(field)) return false;
    return true;
  }
  // Reads a label and then its value, and writes the result only when the whole token is a number
  // within lo and hi, both included. The line is noted before the label, so an error names the
  // label's line even if the value stands on the next one.
  bool integer(const char* field, long lo, long hi, long* out) {
    if (!label(field)) return false;
    const char* t = txt_.get_token(1);
    if (!t) return fail(field, "missing");
    int64_t v = 0;
    if (!filetxt_whole_integer(t, &v)) return fail(field, "not a whole number");
    if (v < lo || v > hi) return fail(field, "out of range");
    *out = static_cast<long>(v);
    return true;
  }
  // Same shape as integer but without a range; callers that need limits check them afterwards and
  // report through fail.
  bool real(const char* field, float* out) {
    if (!label(field)) return false;
    const char* t = txt_.get_token(1);
    if (!t) return fail(field, "missing");
    if (!filetxt_whole_real(t, out)) return fail(field, "not a number");
    return true;
  }
  // After the label, the rest of the line (at most 64 characters).
  bool rest_of_line(const char* field, char* out) {
    if (!label(field)) return false;
    return line(out);
  }
  // Returns true unconditionally, so that it can stand in the same chains of conditions as the
  // other readers.
  bool line(char* out) {
    at_line();
    txt_.read_line(out, LIGHTSYS_NAME);
    return true;
  }
  // Returns false in every case, which lets a caller refuse the text with a single return
  // statement. The message is cut to 255 characters, and a null error target is accepted.
  bool fail(const char* field, const char* why) {
    if (error_) {
      char buf[256];
      std::snprintf(buf, sizeof buf, "%s, line %d: %s %s", file_, line_, field, why);
      *error_ = buf;
    }
    return false;
  }

private:
  // The line of the next token: counted forward from the last position only.
  void at_line() {
    // Separators and line breaks are passed first, so a token that opens a new line is counted on
    // that line and not on the one before.
    const char* p = txt_.text_pos;
    while (*p == ' ' || *p == ',' || *p == ':' || *p == '\t' || *p == '=' || *p == '\r' || *p == '\n') ++p;
    // A "\r\n" pair counts once, at its '\n', while a lone '\r' counts as a line end of its own.
    // Going from "a" to "b" in "a\r\nb" thus adds one line.
    for (; line_pos_ < p; ++line_pos_)
      if (*line_pos_ == '\n' || (*line_pos_ == '\r' && line_pos_[1] != '\n')) ++line_;
  }

  const char* file_;
  FileTxt txt_;
  std::string* error_;
  const char* line_pos_;
  int line_ = 1;
};

// Reads one light in fixed field order. In the common file a disabled light ends right after its
// flag and keeps the zeroes set by the caller; in the special file the remaining fields follow
// even when the light is off and must be consumed to stay in step.
bool read_light(SkyReader& r, bool all_fields, LightSet* set, LightSetLight* light) {
  long enabled = 0;
  if (!r.integer("enabled", INT32_MIN, INT32_MAX, &enabled)) return false;
  // Any nonzero number, negative ones included, switches the light on.
  light->enabled = enabled != 0 ? 1 : 0;
  if (!enabled && !all_fields) return true;
  char name[LIGHTSYS_NAME + 1];
  if (!r.rest_of_line("name", name)) return false;
  // A set is named by its last enabled light.
  if (enabled) copy_name(set->name, name);
  long type = 0, red = 0, green = 0, blue = 0, alpha = 0;
  float a = 0.0f, b = 0.0f;
  if (!r.integer("type", 0, 255, &type) || !r.integer("red", 0, 255, &red) || !r.integer("green", 0, 255, &green) ||
      !r.integer("blue", 0, 255, &blue) || !r.integer("alpha", 0, 255, &alpha) || !r.real("angle_a", &a) ||
      !r.real("angle_b", &b))
    return false;
  // The range check above makes the type fit its byte. Colours stay on the 0 to 255 scale but
  // become floats, so that a blend can add fractions of a unit per update.
  light->type = static_cast<uint8_t>(type);
  light->red = static_cast<float>(red);
  light->green = static_cast<float>(green);
  light->blue = static_cast<float>(blue);
  light->alpha = static_cast<float>(alpha);
  // Files give degrees: 90 is stored as about 1.571.
  light->angle_a = a * kRad;
  light->angle_b = b * kRad;
  return true;
}

// Reads one scattering record in fixed order: title, five multipliers, sun colour, sun direction,
// sun angle. Nothing but the angle's old value is looked at in the target until the whole record
// has been read, so a refused record leaves it untouched.
bool read_scattering(SkyReader& r, ScatteringParameters* s) {
  char ignored[LIGHTSYS_NAME + 1];
  if (!r.rest_of_line("set title", ignored)) return false;
  float m[5], colour[3], dir[3], angle = 0.0f;
  static const char* const kMultipliers[5] = {"Rayleigh multiplier", "Mie multiplier", "inscattering multiplier",
                                              "Henyey-Greenstein g", "extinction multiplier"};
  for (int i = 0; i < 5; ++i)
    if (!r.real(kMultipliers[i], &m[i])) return false;
  if (!r.real("sun red", &colour[0]) || !r.real("sun green", &colour[1]) || !r.real("sun blue", &colour[2]))
    return false;
  if (!r.real("sun direction x", &dir[0]) || !r.real("sun direction y", &dir[1]) ||
      !r.real("sun direction z", &dir[2]) || !r.real("sun angle", &angle))
    return false;
  const float keep_angle = s->values[SCATTER_SUN_ANGLE];
  // Entries that the file does not carry get their defaults here, so this must come before the
  // values read are stored.
  ScatteringParameters::set_defaults(s);
  s->values[SCATTER_SUN_ANGLE] = keep_angle;
  // The intensity is fixed for every set read; the file has no field for it.
  s->values[SCATTER_SUN_INTENSITY] = 100.0f;
  for (int i = 0; i < 5; ++i) s->values[SCATTER_MULTIPLIERS + i] = m[i];
  for (int i = 0; i < 3; ++i) s->values[SCATTER_SUN_COLOUR + i] = colour[i];
  // Only the angle places the sun: the direction read is replaced.
  const float a = angle * kRad;
  // This is the direction the light travels, in the x-z plane. Angle 0 gives (0, 0, -1), the sun
  // overhead; 90 gives about (1, 0, 0), the sun on the horizon towards -x; 180 gives about (0, 0,
  // 1), which draw_sky_objects treats as night.
  s->values[SCATTER_SUN_DIRECTION + 0] = std::sin(a);
  s->values[SCATTER_SUN_DIRECTION + 1] = 0.0f;
  s->values[SCATTER_SUN_DIRECTION + 2] = -std::cos(a);
  s->values[SCATTER_SUN_ANGLE] = angle;
  return true;
}

// Leaves a transition with no time remaining, which update_step takes as idle. The scattering part
// then holds defaults and not deltas, so code that sets remaining above 0 must also write the
// scattering entries the blend reads.
void zero_transition(LightTransition* t) {
  std::memset(t, 0, sizeof *t);
  ScatteringParameters::set_defaults(&t->scattering);
}

// A transition that has run its time is cleared; only its factor stays.
void end_transition(LightTransition* t) {
  // The factor outlives the blend because begin_transition works out the schedule's share from
  // special_transition.factor. Losing it would give the schedule its full weight again while it
  // still rains.
  const float factor = t->factor;
  zero_transition(t);
  t->factor = factor;
}

// The multipliers and the sun's colour move by w of their deltas.
void blend_scattering_colours(ScatteringParameters& cur, const ScatteringParameters& delta, float w) {
  for (int i = 0; i < 5; ++i) cur.values[SCATTER_MULTIPLIERS + i] += w * delta.values[SCATTER_MULTIPLIERS + i];
  for (int i = 0; i < 3; ++i) cur.values[SCATTER_SUN_COLOUR + i] += w * delta.values[SCATTER_SUN_COLOUR + i];
}

// The sun's direction moves by the whole step and not by the weighted w, so the sun keeps to the
// schedule even while rain takes a share of the colours.
void blend_scattering(ScatteringParameters& cur, const ScatteringParameters& delta, float w, float step) {
  blend_scattering_colours(cur, delta, w);
  for (int i = 0; i < 3; ++i) cur.values[SCATTER_SUN_DIRECTION + i] += step * delta.values[SCATTER_SUN_DIRECTION + i];
}

bool read_file(const char* path, std::string* out, std::string* error) {
  out->clear();
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *error = std::string(path) + ": cannot be opened";
    return false;
  }
  const DWORD size = GetFileSize(h, nullptr);
  // INVALID_FILE_SIZE is the largest DWORD, so a failed size query ends in the same refusal as a
  // file above the limit.
  if (size == INVALID_FILE_SIZE || size > static_cast<DWORD>(kMaxSkyFile)) {
    CloseHandle(h);
    *error = std::string(path) + ": size " + std::to_string(size) + " is not that of a sky file";
    return false;
  }
  out->resize(size);
  DWORD got = 0;
  // An empty file passes without a read, since there is no buffer to fill; the parser then refuses
  // it at its first missing field. A short read counts as a failure.
  const bool ok = size == 0 || (ReadFile(h, &(*out)[0], size, &got, nullptr) && got == size);
  CloseHandle(h);
  if (!ok) *error = std::string(path) + ": read failed";
  return ok;
}

// The path is relative, so it depends on the working directory of the process.
std::string sky_path(const char* name, const char* extension) {
  return std::string("Assets\\Ardune\\Sky\\") + name + extension;
}

}  // namespace

// The light file states both counts, and the scattering file has none of its own: it must hold one
// record per set, in the same order. Text after the last record is not looked at.
bool sky_read_sets(const char* lgt_name, const char* lgt, int lgt_size, const char* sca_name, const char* sca,
                   int sca_size, bool special, SkySets* out, std::string* error) {
  out->sets.clear();
  SkyReader r(lgt_name, lgt, lgt_size, error);
  long per_set = 0, count = 0;
  // The upper limits matter beyond plausibility: lights are stored in a fixed array of
  // LIGHTSYS_MAX_LIGHTS entries inside each set.
  if (!r.integer(special ? "special lights per set" : "lights per set", 0, LIGHTSYS_MAX_LIGHTS, &per_set) ||
      !r.integer(special ? "special set count" : "set count", 0, LIGHTSYS_MAX_SETS, &count))
    return false;
  out->lights_per_set = static_cast<int16_t>(per_set);
  out->sets.resize(static_cast<size_t>(count));
  for (LightSet& set : out->sets) {
    std::memset(&set, 0, sizeof set);
    set.light_count = static_cast<int16_t>(per_set);
    for (long j = 0; j < per_set; ++j)
      if (!read_light(r, special, &set, &set.lights[j])) return false;
  }
  // A second reader gives the scattering text its own line count and file name in errors.
  SkyReader s(sca_name, sca, sca_size, error);
  for (LightSet& set : out->sets)
    if (!read_scattering(s, &set.scattering)) return false;
  return true;
}

// Reads the header and then the slots, turning set names into 1-based indices, so the sets must
// have been parsed first. The slots keep the order of the file. That order has to be ascending by
// start, because update_step takes the next slot's start as the end of the one before.
bool sky_read_day(const char* name, const char* text, int size, const std::vector<LightSet>& sets, SkyDay* out,
                  std::string* error) {
  out->slots.clear();
  SkyReader r(name, text, size, error);
  long count = 0;
  float pct = 0.0f;
  if (!r.integer("slot count", 1, LIGHTSYS_MAX_SLOTS, &count) || !r.real("day value", &out->day_value) ||
      !r.real("rain weight", &pct))
    return false;
  if (pct < 0.0f || pct > 100.0f) return r.fail("rain weight", "out of range");
  // The file holds a percentage: 40 becomes a weight of 0.4.
  out->rain_weight = pct / 100.0f;
  // Five tokens stand before the mesh name, which is the rest of that line.
  if (!r.skip_tokens(5, "sky mesh") || !r.line(out->sky_mesh)) return false;
  if (!r.rest_of_line("second name", out->name_2) || !r.rest_of_line("third name", out->name_3)) return false;
  out->slots.resize(static_cast<size_t>(count));
  for (DaySlot& slot : out->slots) {
    char set_name[LIGHTSYS_NAME + 1];
    if (!r.rest_of_line("slot set", set_name)) return false;
    // Zero means not found yet and also ends the loop at the first match, so of two sets with the
    // same name the earlier one is used. Case is ignored.
    int index = 0;
    for (size_t i = 0; i < sets.size() && !index; ++i)
      if (_stricmp(sets[i].name, set_name) == 0) index = static_cast<int>(i) + 1;
    // The temporary string lives until the end of this full expression, and fail copies it into
    // the message before that.
    if (!index) return r.fail("slot set", (std::string("names no light set: ") + set_name).c_str());
    slot.set = static_cast<int16_t>(index);
    if (!r.real("slot start", &slot.start)) return false;
    // A day has 1440 minutes; both ends of the range are accepted.
    if (slot.start < 0.0f || slot.start > 1440.0f) return r.fail("slot start", "out of range");
    if (!r.real("slot duration", &slot.duration)) return false;
    if (slot.duration < 0.0f || slot.duration > 1440.0f) return r.fail("slot duration", "out of range");
  }
  return true;
}

LightSys::LightSys() {
  ScatteringParameters::set_defaults(&current.scattering);
  zero_transition(&transition);
  zero_transition(&special_transition);
}

// Defined here because the header only declares Billboard, and destroying the moon pointer needs
// the complete type.
LightSys::~LightSys() = default;

LightSys& LightSys::get() { return light_sys; }

// Empties the sets, slots, rain and blends but leaves the current set, the mesh name and the other
// names as they were. Readers must therefore test set_count before using them, as scattering and
// scattering_sky_mesh do.
void LightSys::clear_all() {
  sets.clear();
  set_count = 0;
  special_sets.clear();
  special_count = 0;
  slots.clear();
  slot_count = 0;
  current_slot = 0;
  lights_per_set = 0;
  rain_start = rain_left = 0.0f;
  flare.clear();
  zero_transition(&transition);
  zero_transition(&special_transition);
  weather.release(0);
  if (moon) {
    moon->release(0);
    moon.reset();
  }
}

bool LightSys::load_day(const char* day_name) {
  // A map without a sky name has no day cycle: nothing to read and nothing to report.
  if (!day_name || !*day_name) {
    clear_all();
    last_error.clear();
    return false;
  }
  std::string texts[5];
  std::string error;
  const std::string paths[5] = {sky_path("common", ".lgt"), sky_path("common", ".sca"), sky_path("special", ".lgt"),
                                sky_path("special", ".sca"), sky_path(day_name ? day_name : "", ".day")};
  // All five texts are in memory before parsing starts, and the first file that fails ends the
  // load with the present sky untouched. The index order must match the arguments passed below.
  for (int i = 0; i < 5; ++i) {
    if (!read_file(paths[i].c_str(), &texts[i], &error)) {
      last_error = error;
      ErrorHandler::message_box("%s", error.c_str());
      return false;
    }
  }
  return load_from_texts(texts[0], texts[1], texts[2], texts[3], day_name, texts[4]);
}

bool LightSys::load_from_texts(const std::string& common_lgt, const std::string& common_sca,
                               const std::string& special_lgt, const std::string& special_sca, const char* day_name,
                               const std::string& day) {
  SkySets common, special;
  SkyDay schedule;
  std::string error;
  const std::string day_file = sky_path(day_name ? day_name : "", ".day");
  // The chain stops at the first refusal, so error describes that one. The day comes last because
  // its slots are looked up in the common sets.
  const bool ok =
      sky_read_sets("common.lgt", common_lgt.data(), static_cast<int>(common_lgt.size()), "common.sca",
                    common_sca.data(), static_cast<int>(common_sca.size()), false, &common, &error) &&
      sky_read_sets("special.lgt", special_lgt.data(), static_cast<int>(special_lgt.size()), "special.sca",
                    special_sca.data(), static_cast<int>(special_sca.size()), true, &special, &error) &&
      sky_read_day(day_file.c_str(), day.data(), static_cast<int>(day.size()), common.sets, &schedule, &error);
  if (!ok) {
    last_error = error;
    ErrorHandler::message_box("%s", error.c_str());
    return false;
  }
  // Only a sky whose five files all read replaces the one in use.
  clear_all();
  last_error.clear();
  sets = std::move(common.sets);
  set_count = static_cast<int16_t>(sets.size());
  lights_per_set = common.lights_per_set;
  special_sets = std::move(special.sets);
  special_count = static_cast<int16_t>(special_sets.size());
  slots = std::move(schedule.slots);
  slot_count = static_cast<int16_t>(slots.size());
  day_value = schedule.day_value;
  rain_weight = schedule.rain_weight;
  copy_name(sky_mesh, schedule.sky_mesh);
  copy_name(name_2, schedule.name_2);
  copy_name(name_3, schedule.name_3);
  // Needs the sets, the slots and both counts in place, so it follows the moves above.
  select_current();

  const int16_t w = static_cast<int16_t>(current_display_mode.width),
                h = static_cast<int16_t>(current_display_mode.height);
  flare.init(100, 0.0f, 1.0f, static_cast<int16_t>(w / 2), static_cast<int16_t>(h / 2));
  // Direct3D colours are laid out as alpha, red, green, blue: alpha is 0x55, one third, over a
  // light grey.
  constexpr D3DCOLOR kFlareColour = 0x55AAAAAA;
  flare.add(kFlareColour, 220, 1.0f, "sun01a");
  flare.add(kFlareColour, 198, 0.62f, "len03a");
  flare.add(kFlareColour, 352, 0.37f, "len02a");
  flare.add(kFlareColour, 462, 0.11f, "len03a");
  flare.add(kFlareColour, 330, -0.2f, "len01a");
  // Starts the elapsed time at the moment of loading, so the first update does not count time from
  // before this sky.
  last_time = day_clock.time;
  return true;
}

// Jumps to the slot for the present time without blending. With starts at 0, 360 and 1080 and the
// clock at 400, the loop passes slots 1 and 2 and stays at 2. Before the first start, slot 1 is
// used.
void LightSys::select_current() {
  current_slot = 1;
  for (int i = 1; i <= slot_count; ++i)
    if (slots[static_cast<size_t>(i - 1)].start <= day_clock.time) current_slot = static_cast<int16_t>(i);
  if (slot_count > 0) set_current(slots[static_cast<size_t>(current_slot - 1)].set);
}

// Copies the whole set, name included. An index out of range changes nothing, and a running
// transition is not stopped.
void LightSys::set_current(int set_index) {
  if (set_index < 1 || set_index > set_count) return;
  current = sets[static_cast<size_t>(set_index - 1)];
}

// Gives the 1-based index of the first set with this name, ignoring case, or 0 when there is none
// or the name is null.
int LightSys::find_set(const char* name) const {
  for (int i = 0; name && i < set_count; ++i)
    if (_stricmp(sets[static_cast<size_t>(i)].name, name) == 0) return i + 1;
  return 0;
}

int LightSys::find_special_set(const char* name) const {
  for (int i = 0; name && i < special_count; ++i)
    if (_stricmp(special_sets[static_cast<size_t>(i)].name, name) == 0) return i + 1;
  return 0;
}

// Prepares the change to set k from whatever the current set holds now, so a blend may start in
// the middle of another without a jump. Deltas are per minute: red going from 100 to 160 over 30
// minutes gives 2. A bad index leaves the transition idle.
void LightSys::begin_transition(int k, float d) {
  zero_transition(&transition);
  if (k < 1 || k > set_count) return;
  const LightSet& target = sets[static_cast<size_t>(k - 1)];
  // The schedule gets what the rain leaves: with a rain weight of 0.4 it moves colours by 0.6 of
  // the difference.
  transition.factor = 1.0f - special_transition.factor;
  copy_name(transition.name, target.name);
  transition.light_count = target.light_count;
  // This branch also keeps zero out of the divisions below. It takes the target's values whole,
  // without weighing them by the factor.
  if (d <= 0.0f) {
    // Nothing to blend over: the target applies at once.
    for (int j = 0; j < target.light_count; ++j) current.lights[j] = target.lights[j];
    current.light_count = target.light_count;
    for (int i = 0; i < 5; ++i)
      current.scattering.values[SCATTER_MULTIPLIERS + i] = target.scattering.values[SCATTER_MULTIPLIERS + i];
    for (int i = 0; i < 3; ++i) {
      current.scattering.values[SCATTER_SUN_COLOUR + i] = target.scattering.values[SCATTER_SUN_COLOUR + i];
      current.scattering.values[SCATTER_SUN_DIRECTION + i] = target.scattering.values[SCATTER_SUN_DIRECTION + i];
    }
    transition.remaining = 0.0f;
    return;
  }
  transition.remaining = d;
  for (int j = 0; j < target.light_count; ++j) {
    const LightSetLight& t = target.lights[j];
    const LightSetLight& c = current.lights[j];
    LightSetLight& delta = transition.lights[j];
    // The enabled flag is the target's own value and not a delta; update_step copies it with its
    // first step.
    delta.enabled = t.enabled;
    delta.type = t.type;
    delta.red = (t.red - c.red) / d;
    delta.green = (t.green - c.green) / d;
    delta.blue = (t.blue - c.blue) / d;
    delta.alpha = (t.alpha - c.alpha) / d;
    delta.angle_a = (t.angle_a - c.angle_a) / d;
    delta.angle_b = (t.angle_b - c.angle_b) / d;
  }
  // This range covers entries 12 to 17, direction and colour, and the next one 19 to 23, the
  // multipliers. Intensity and sun angle lie between and after them and are not blended.
  for (int i = SCATTER_SUN_DIRECTION; i < SCATTER_SUN_INTENSITY; ++i)
    transition.scattering.values[i] = (target.scattering.values[i] - current.scattering.values[i]) / d;
  for (int i = SCATTER_MULTIPLIERS; i < SCATTER_SUN_ANGLE; ++i)
    transition.scattering.values[i] = (target.scattering.values[i] - current.scattering.values[i]) / d;
}

// Blends the colours and multipliers part of the way, by w, towards a special set; lights and sun
// direction are left to the schedule. Both factors are set before the index is checked, so they
// add up to 1 even when the index is refused.
void LightSys::begin_special_transition(int k, float d, float w) {
  zero_transition(&special_transition);
  special_transition.factor = w;
  transition.factor = 1.0f - w;
  if (k < 1 || k > special_count) return;
  const LightSet& target = special_sets[static_cast<size_t>(k - 1)];
  if (d <= 0.0f) {
    // Moves w of the way at once: from 100 towards 50 with w at 0.4 gives 80. The timed blend
    // arrives at the same 80 if nothing else changes the value meanwhile.
    for (int i = SCATTER_SUN_COLOUR; i < SCATTER_SUN_INTENSITY; ++i)
      current.scattering.values[i] += w * (target.scattering.values[i] - current.scattering.values[i]);
    for (int i = SCATTER_MULTIPLIERS; i < SCATTER_SUN_ANGLE; ++i)
      current.scattering.values[i] += w * (target.scattering.values[i] - current.scattering.values[i]);
    return;
  }
  special_transition.remaining = d;
  for (int i = SCATTER_SUN_COLOUR; i < SCATTER_SUN_INTENSITY; ++i)
    special_transition.scattering.values[i] = (target.scattering.values[i] - current.scattering.values[i]) / d;
  for (int i = SCATTER_MULTIPLIERS; i < SCATTER_SUN_ANGLE; ++i)
    special_transition.scattering.values[i] = (target.scattering.values[i] - current.scattering.values[i]) / d;
}

// Runs the two blends first, then looks for a new slot, then handles rain. A transition begun here
// therefore takes its first step on the next update.
void LightSys::update_step() {
  const float now = day_clock.time;
  const float dt = day_clock.elapsed_since(last_time);

  if (transition.remaining <= 0.0f) {
    end_transition(&transition);
  } else {
    // The step is cut to the time left so the blend cannot overshoot. With 2 minutes left and 5
    // elapsed it moves by 2, remaining drops to -3, and the next update clears the transition.
    const float step = std::fmin(dt, transition.remaining);
    const float w = step * transition.factor;
    for (int j = 0; j < transition.light_count; ++j) {
      LightSetLight& c = current.lights[j];
      const LightSetLight& d = transition.lights[j];
      c.red += w * d.red;
      c.green += w * d.green;
      c.blue += w * d.blue;
      c.alpha += w * d.alpha;
      c.angle_a += step * d.angle_a;
      c.angle_b += step * d.angle_b;
      c.enabled = d.enabled;
    }
    blend_scattering(current.scattering, transition.scattering, w, step);
    transition.remaining -= dt;
  }

  if (special_transition.remaining <= 0.0f) {
    end_transition(&special_transition);
  } else {
    const float step = std::fmin(dt, special_transition.remaining);
    blend_scattering_colours(current.scattering, special_transition.scattering, step * special_transition.factor);
    special_transition.remaining -= dt;
  }

  last_time = now;

  for (int i = 1; i <= slot_count; ++i) {
    const DaySlot& s = slots[static_cast<size_t>(i - 1)];
    // A slot lasts until the next one starts, and the last until the end of the day. A time before
    // the first start matches no slot and leaves the current one in force.
    const float end = i < slot_count ? slots[static_cast<size_t>(i)].start : day_clock.day_length;
    if (now >= s.start && now <= end && current_slot != i) {
      // At a shared boundary the later slot comes next in this loop and wins.
      begin_transition(s.set, s.duration);
      current_slot = static_cast<int16_t>(i);
    }
  }

  // Zero means that no rain is due; other values are the minute it starts.
  if (rain_start != 0.0f && now >= rain_start) {
    const int rain = find_special_set("RAIN");
    if (!weather.raining() && rain_left <= 0.0f && rain) {
      begin_special_transition(rain, 60.0f, rain_weight);
      // Counts down by the elapsed time in the lines below, beginning with this same update.
      rain_left = 400.0f + static_cast<float>(util.random(180));
      weather.start();
      weather.set_raining(true);
    } else {
      // Drops the request once it has been served or cannot be. After a start, this happens on the
      // next update, when it is already raining.
      rain_start = 0.0f;
    }
  }

  if (rain_left > 0.0f) rain_left -= dt;

  if (weather.raining() && rain_left <= 0.0f) {
    weather.set_raining(false);
    weather.stop(1);
    // Must come before begin_transition: with the special factor at 0 the schedule gets a factor
    // of 1 and can take the rain's tint fully out again.
    zero_transition(&special_transition);
    // Unlike the schedule loop above, this one does not test current_slot: the slot may be
    // unchanged, yet its set must be blended in again.
    for (int i = 1; i <= slot_count; ++i) {
      const DaySlot& s = slots[static_cast<size_t>(i - 1)];
      const float end = i < slot_count ? slots[static_cast<size_t>(i)].start : day_clock.day_length;
      if (now >= s.start && now <= end) {
        begin_transition(s.set, s.duration);
        current_slot = static_cast<int16_t>(i);
      }
    }
  }
}

// The sun is placed against the light's direction and the moon along it, both relative to the
// camera, so walking does not bring them nearer.
int LightSys::draw_sky_objects(View* view) {
  if (!view || !view->camera_frame) return 0;
  const D3DMATRIX& m = *view->get_camera_matrix();
  const D3DVECTOR p{m._41, m._42, m._43};
  const float* sd = &current.scattering.values[SCATTER_SUN_DIRECTION];
  float len = std::sqrt(sd[0] * sd[0] + sd[1] * sd[1] + sd[2] * sd[2]);
  // A zero direction would divide by zero; with length 1 it stays zero.
  if (len == 0.0f) len = 1.0f;
  const D3DVECTOR d{sd[0] / len, sd[1] / len, sd[2] / len};
  // Half the far distance keeps the sun's point inside the view's depth: a far plane at 2000 puts
  // it 1000 away.
  const float half_far = view->far_plane / 2.0f;
  D3DVECTOR sun{p.x - half_far * d.x, p.y - half_far * d.y, p.z - half_far * d.z};
  const D3DVECTOR moon_at{p.x + 1500.0f * d.x, p.y + 1500.0f * d.y, p.z + 1500.0f * d.z};
  int vx = 0, vy = 0;
  // Starts above 1, so the flare test below fails if the projection does not set a depth.
  float depth = 2.0f;
  // Off the viewport still gives the pixel: the flare fades over its band outside the screen.
  view->project_point(&sun, &vx, &vy, &depth);
  // Light travelling level or upwards means that the sun is on or below the horizon. The moon is
  // built on the first such draw, kept while night lasts and released on the first daytime draw.
  if (sd[2] >= 0.0f) {
    if (!moon) {
      moon.reset(new Billboard());
      moon->build(moon_at, 100.0f, 100.0f, "moon01", 0, ColorRGBA{0xFF, 0xFF, 0xFF, 0xFF}, 0.0f, 0.0f, 0.0f, 0.0f, 8,
                  0x20002, 1);
    }
    moon->set_position(moon_at.x, moon_at.y, moon_at.z);
    if (Plane* plane = moon->get_plane()) {
      moon->orient(view);
      plane->draw(view, 2);
    }
    return 0;
  }
  int drawn = 0;
  if (depth < 1.0f && !weather.raining()) {
    int x = 0, y = 0;
    view->viewport_to_screen(vx, vy, &x, &y);
    // The flare takes 16-bit pixels; a point far off the screen is only ever faded out.
    x = x < INT16_MIN ? INT16_MIN : (x > INT16_MAX ? INT16_MAX : x);
    y = y < INT16_MIN ? INT16_MIN : (y > INT16_MAX ? INT16_MAX : y);
    drawn = flare.draw(static_cast<int16_t>(x), static_cast<int16_t>(y), 1.0f);
  }
  if (moon) {
    moon->release(0);
    moon.reset();
  }
  return drawn;
}

void LightSys::load(const char* day_name, Scene*) { light_sys.load_day(day_name); }

void LightSys::clear() { light_sys.clear_all(); }

void LightSys::update() { light_sys.update_step(); }

// The pointer leads into the live current set, so its values change with later updates.
const ScatteringParameters* LightSys::scattering() {
  return light_sys.set_count > 0 ? &light_sys.current.scattering : nullptr;
}

const char* LightSys::scattering_sky_mesh() {
  const LightSys& s = light_sys;
  return s.scattering_sky && s.set_count > 0 && s.sky_mesh[0] ? s.sky_mesh : nullptr;
}
