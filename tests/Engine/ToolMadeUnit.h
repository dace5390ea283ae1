// The model tool's walking soldier written into a folder as the game reads a unit: "unit.AM1"
// and "unit.AM3" (the model and its bone tree), "unit_anims.AM2" and "unit_anims.AM3" (its
// animation set); and two frames of it moving compared.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/d3d9/D3D9Types.h"
#include "tools/modeltool/SkinnedModel.h"

namespace toolmadeunit {

inline bool save(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// False with the reason in *error when a file could not be made or written.
inline bool write_walking_unit(const std::string& folder, std::string* error) {
  using namespace modeltool;
  std::vector<uint8_t> model, anims;
  if (!write_skinned_section(build_figure(Figure::Soldier, {0.9f, 0.8f, 0.2f}, 0, ""), 500, &model, error))
    return false;
  if (!write_anim_set(animate_figure(Figure::Soldier), &anims, error)) return false;
  const std::vector<uint8_t> bones = write_bone_tree(figure_skeleton());
  for (const auto& [name, bytes] : {std::pair<const char*, const std::vector<uint8_t>*>{"unit.AM1", &model},
                                    {"unit.AM3", &bones},
                                    {"unit_anims.AM2", &anims},
                                    {"unit_anims.AM3", &bones}}) {
    if (!save(folder + name, *bytes)) {
      *error = "cannot write " + folder + name;
      return false;
    }
  }
  return true;
}

// Two frames of the unit on a plain background, compared pixel by pixel (colours without alpha).
struct FrameChange {
  int covered = 0;           // pixels of the first frame that are not background
  int changed = 0;           // pixels that differ between the frames
  int changed_off_unit = 0;  // of those, pixels where neither frame shows the unit
};

inline FrameChange compare_frames(const std::vector<D3DCOLOR>& a, const std::vector<D3DCOLOR>& b, D3DCOLOR background) {
  FrameChange change;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const bool on_a = (a[i] & 0xFFFFFF) != (background & 0xFFFFFF), on_b = (b[i] & 0xFFFFFF) != (background & 0xFFFFFF);
    change.covered += on_a;
    if (a[i] != b[i]) {
      ++change.changed;
      change.changed_off_unit += !on_a && !on_b;
    }
  }
  return change;
}

}  // namespace toolmadeunit
