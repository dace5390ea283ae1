/*
 * Turns animation sets into processed copies, either from loose files found by a pattern or from
 * the entries of two resource libraries. Both ways fill an AnimDef, pass it to
 * write_processed_animation for the byte layout and store the result through write_file. Loose
 * files are rewritten only when the copy is missing or older than a source, while library entries
 * are written on every run. animation_tool_main picks one of the two ways from the command line.
 */
#include "tools/animconv/AnimConv.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "Engine/ar3d/AnimDef.h"
#include "Engine/ar3d/AnimFile.h"
#include "Engine/ar3d/BoneTree.h"
#include "Engine/ilib/File.h"
#include "Engine/ilib/FileMem.h"
#include "Engine/ilib/ResLx.h"
#include "Platform/win32/LittleEndian.h"
#include "Platform/win32/Win32File.h"

namespace {

const char USAGE[] =
    "usage: animconv [-s] [pattern]            rebuild the .AMT of every .AM2 the pattern finds\n"
    "                                          (default *.AM2; -s also searches sub-folders)\n"
    "       animconv -L am2_library am3_library rebuild the .AMT of every entry of the libraries\n"
    "                                          beside the .AM2 library\n"
    "options -d<n>, -q<n> and -t<n> are accepted and change nothing\n";

// Writes a fixed-width field: "walk" in a field of 8 becomes four letters and four zeros. A text
// that fills the field gets no closing zero, and a longer one is cut.
void put_text(std::vector<uint8_t>& o, const char* text, size_t field) {
  const size_t n = strnlen(text, field);
  o.insert(o.end(), text, text + n);
  o.insert(o.end(), field - n, 0);
}

// The search handle only proves that something matches and has to be closed again.
bool exists(const std::string& path) {
  _finddata_t found;
  const intptr_t h = _findfirst(path.c_str(), &found);
  if (h == -1) return false;
  _findclose(h);
  return true;
}

// Last write time of a file, -1 when it is not there.
long long write_time(const std::string& path) {
  _finddata_t found;
  const intptr_t h = _findfirst(path.c_str(), &found);
  if (h == -1) return -1;
  _findclose(h);
  return static_cast<long long>(found.time_write);
}

// The drive and folder part of a path, separator included ("" for a bare name).
std::string folder_of(const std::string& path) {
  // The colon counts as a separator too, so "C:walk.AM2" gives "C:" and "anim\walk.AM2" gives
  // "anim\".
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// A path of exactly ANIM_TOOL_PATH_MAX characters still passes.
bool too_long(const std::string& path) {
  if (path.size() <= ANIM_TOOL_PATH_MAX) return false;
  std::fprintf(stderr, "path too long (more than %zu characters): %s\n", ANIM_TOOL_PATH_MAX, path.c_str());
  return true;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  File f;
  if (!f.create(path.c_str(), 0)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  const bool ok = f.write(bytes.data(), static_cast<int>(bytes.size())) != 0;
  f.close();
  if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return ok;
}

// Adds the line end that the loader's log lines are printed with.
void report_to_stderr(const char* line) { std::fprintf(stderr, "%s\n", line); }

}  // namespace

// Lays out four header numbers, the actions, the tracks and then tagged sections: 1 for material
// tracks and markers, 2 for bone masks, 0 for the end. A section with nothing to say is left out,
// but the closing 0 is always written.
std::vector<uint8_t> write_processed_animation(const AnimDef& set) {
  std::vector<uint8_t> o;
  append_le32(o, static_cast<int32_t>(set.tracks.size()));
  append_le32(o, static_cast<int32_t>(set.actions.size()));
  append_le32(o, static_cast<int32_t>(set.header_value1));
  append_le32(o, static_cast<int32_t>(set.header_value2));
  bool masked = false;
  for (const AnimAction& a : set.actions) {
    put_text(o, a.action_id, ANIM_ACTION_ID_MAX);
    append_le32(o, a.value);
    append_le_f32(o, a.start_time);
    append_le_f32(o, a.end_time);
    // One masked action is enough to bring in the mask section for the whole set.
    masked = masked || a.masked;
  }
  for (const AnimTrack& track : set.tracks) {
    append_le32(o, track.key_count());
    for (const AnimKey& k : track.keys) {
      D3DMATRIX m;
      k.to_matrix(m);
      append_le_f32(o, k.time);
      // Stores the first three columns of the matrix, column by column, and leaves out the fourth.
      // With the time, a key takes 4 + 12 * 4 = 52 bytes.
      for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r) append_le_f32(o, m.m[r][c]);
    }
  }
  if (set.material_track_count > 0 || !set.markers.empty()) {
    append_le32(o, 1);
    append_le32(o, set.material_track_count);
    for (int32_t i = 0; i < set.material_track_count; ++i) {
      const size_t n = static_cast<size_t>(i);
      // The track lists may be shorter than material_track_count. A missing track is written as a
      // key count of 0, so that the reader still finds one colour and one alpha count for each
      // material.
      if (n < set.colour_tracks.size()) {
        append_le32(o, static_cast<int32_t>(set.colour_tracks[n].keys.size()));
        for (const ColorKey& k : set.colour_tracks[n].keys)
          for (float f : {k.time, k.red, k.green, k.blue}) append_le_f32(o, f);
      } else {
        append_le32(o, 0);
      }
      if (n < set.alpha_tracks.size()) {
        append_le32(o, static_cast<int32_t>(set.alpha_tracks[n].keys.size()));
        for (const AlphaKey& k : set.alpha_tracks[n].keys) {
          append_le_f32(o, k.time);
          append_le_f32(o, k.alpha);
        }
      } else {
        append_le32(o, 0);
      }
    }
    append_le32(o, static_cast<int32_t>(set.markers.size()));
    for (const AnimEffectMarker& m : set.markers) {
      append_le_f32(o, m.time);
      // The in-memory mark for "no bone" is stored as -1.
      append_le32(o, m.track == BONE_NONE ? -1 : m.track);
      put_text(o, m.script, ANIM_SCRIPT_NAME_MAX);
      o.push_back(m.mode);
    }
  }
  if (masked) {
    append_le32(o, 2);
    // The masks carry no action name and are matched by position, so an unmasked action must still
    // leave a length of 0 in its place.
    for (const AnimAction& a : set.actions) {
      if (!a.masked) {
        append_le32(o, 0);
        continue;
      }
      append_le32(o, ANIM_MASK_BYTES);
      o.insert(o.end(), a.bone_mask, a.bone_mask + ANIM_MASK_BYTES);
    }
  }
  append_le32(o, 0);
  return o;
}

// Returns 0 when the AM2 bytes are missing or cannot be parsed. The bone data is optional: if it
// is absent or unreadable the set still loads and 1 is returned.
int load_animation_from_memory(AnimDef* set, const uint8_t* am2, int am2_size, const uint8_t* am3, int am3_size) {
  set->unload();
  if (!am2 || am2_size <= 0) return 0;
  FileMem f;
  if (!f.open_memory(am2, am2_size, 0)) return 0;
  if (!set->parse_source(&f)) return 0;
  set->sort_actions();
  set->state = 2;
  // Without a bone tree the tracks stay as they were stored.
  if (am3 && am3_size > 0) {
    FileMem b;
    std::unique_ptr<BoneTree> tree(new BoneTree);
    if (b.open_memory(am3, am3_size, 0) && tree->read(&b)) {
      // The tree is handed to the set before make_relative is called, and only after it has been
      // read in full.
      set->bone_tree = std::move(tree);
      set->make_relative();
    }
  }
  return 1;
}

namespace {

// Loads folder + name (".AM2" with its ".AM3") and writes the processed copy when it is
// missing or older than a source. True when the set loaded.
bool convert_one(const std::string& folder, const std::string& name) {
  const std::string base = folder + name;
  const std::string am2 = base + ".AM2", am3 = base + ".AM3", amt = base + ".AMT";
  // The three names have the same length, so checking one covers them all.
  if (too_long(amt)) return false;
  AnimDef set;
  if (!set.load(folder.c_str(), name.c_str())) return false;
  const long long made = write_time(amt);
  // A missing source has time -1 and so never forces a rewrite. With a copy made at 100, an AM2 at
  // 90 and an AM3 at 120, the copy is rebuilt; equal times leave it alone. A failed write is
  // reported by write_file but does not change the result.
  if (made < 0 || made < write_time(am2) || made < write_time(am3)) write_file(amt, write_processed_animation(set));
  set.unload();
  return true;
}

}  // namespace

// Returns how many sets loaded, including those whose copy was already up to date. A pattern that
// matches nothing here does not stop the search of the sub-folders.
int convert_animation_folder(const char* pattern, int recurse) {
  const std::string pat = pattern ? pattern : "*.AM2";
  if (too_long(pat)) return 0;
  const std::string folder = folder_of(pat);
  const std::string file_pattern = pat.substr(folder.size());
  int converted = 0;

  _finddata_t found;
  intptr_t h = _findfirst(pat.c_str(), &found);
  if (h != -1) {
    do {
      // In a do-while, continue jumps to the condition, so _findnext still moves on to the next
      // match.
      if (found.attrib & _A_SUBDIR) continue;
      std::string name = found.name;
      // The extension is dropped because convert_one adds its own three.
      const size_t dot = name.find_last_of('.');
      if (dot != std::string::npos) name.resize(dot);
      if (convert_one(folder, name)) ++converted;
    } while (_findnext(h, &found) == 0);
    _findclose(h);
  }

  if (!recurse) return converted;
  // A second search with "*" is needed because a pattern such as "*.AM2" would not normally match
  // folder names.
  h = _findfirst((folder + "*").c_str(), &found);
  if (h == -1) return converted;
  do {
    if (!(found.attrib & _A_SUBDIR)) continue;
    // Following these two entries would recurse into the same folder or back up to its parent
    // without end.
    if (!std::strcmp(found.name, ".") || !std::strcmp(found.name, "..")) continue;
    // A sub-folder whose pattern would not fit is left out, not cut short.
    const std::string sub = folder + found.name + "\\" + file_pattern;
    if (too_long(sub)) continue;
    // Each call has its own handle and find data, so this search goes on undisturbed after the
    // recursion. From "anim\*.AM2", a sub-folder "walk" is searched as "anim\walk\*.AM2".
    converted += convert_animation_folder(sub.c_str(), recurse);
  } while (_findnext(h, &found) == 0);
  _findclose(h);
  return converted;
}

// Returns -1 when a library cannot be used, otherwise the number of files written. An entry that
// fails is skipped and the rest still go through.
int convert_animation_libraries(const char* am2_library, const char* am3_library, const char* output_folder) {
  if (!am2_library || !am3_library) return -1;
  const std::string out = output_folder ? output_folder : folder_of(am2_library);
  // Opening a missing library would end the program: it is looked for first.
  for (const char* library : {am2_library, am3_library}) {
    if (!exists(library)) {
      std::fprintf(stderr, "cannot open resource library %s\n", library);
      return -1;
    }
  }
  ResLx am2, am3;
  if (!am2.init(am2_library, 1, 0) || !am3.init(am3_library, 1, 0)) {
    std::fprintf(stderr, "cannot read resource libraries %s and %s\n", am2_library, am3_library);
    return -1;
  }
  int converted = 0;
  // Entries are numbered from 1, which leaves 0 free as the "not found" answer of find below.
  for (int i = 1; i <= am2.count; ++i) {
    const char* name = am2.entry_name(i);
    if (!name || !name[0]) continue;
    const std::string amt = out + name + ".AMT";
    if (too_long(amt)) continue;
    const uint8_t* a2 = am2.read(i);
    const int a2_size = static_cast<int>(am2.size(i));
    // An entry the bone library lacks keeps its tracks as stored.
    const int j = am3.find(name);
    const uint8_t* a3 = j ? am3.read(j) : nullptr;
    const int a3_size = a3 ? static_cast<int>(am3.size(j)) : 0;
    AnimDef set;
    if (!load_animation_from_memory(&set, a2, a2_size, a3, a3_size)) {
      std::fprintf(stderr, "Error loading Animation : %s\n", name);
      continue;
    }
    if (write_file(amt, write_processed_animation(set))) ++converted;
    set.unload();
  }
  am2.deinit();
  am3.deinit();
  return converted;
}

// Options and paths may come in any order, and paths beyond the second are ignored. The exit code
// is 1 for an overlong path, missing library names or unusable libraries; the folder conversion
// gives 0 even if nothing was converted.
int animation_tool_main(int argc, char** argv) {
  // Set before any conversion starts, so that messages logged during loading reach the user.
  anim_file::log_output = report_to_stderr;
  bool library = false;
  int recurse = 0;
  const char* plain[2] = {nullptr, nullptr};
  int plain_count = 0;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!a) continue;
    if (a[0] == '-') {
      // "-d", "-q" and "-t" carry a number directly after the letter; no letter changes the
      // conversion besides "-L" and "-s".
      if (a[1] == 'L') library = true;
      if (a[1] == 's') recurse = 1;
      continue;
    }
    if (std::strlen(a) > ANIM_TOOL_PATH_MAX) {
      std::fprintf(stderr, "path too long (more than %zu characters): %.40s...\n%s", ANIM_TOOL_PATH_MAX, a, USAGE);
      return 1;
    }
    if (plain_count < 2) plain[plain_count] = a;
    ++plain_count;
  }
  if (library) {
    if (!plain[0] || !plain[1]) {
      std::fprintf(stderr, "please specify am2 and am3 resource files\n%s", USAGE);
      return 1;
    }
    return convert_animation_libraries(plain[0], plain[1], nullptr) < 0 ? 1 : 0;
  }
  convert_animation_folder(plain[0] ? plain[0] : "*.AM2", recurse);
  return 0;
}
