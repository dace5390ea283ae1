// What actors take from pieces not built yet: morph controllers and their animations.
// Each body in ActorNeeds.cpp stands in honestly until its piece lands and replaces it: a
// morph loads nothing.
#pragma once

#include "Platform/d3d9/D3D9Types.h"

#include <cstdint>

class SkinMesh;
struct Plane;

constexpr int MORPH_NAME_MAX = 63;

class MorphAnimation {
public:
  // Loads folder + file + ".MA"; 0 while morph animations are not built.
  int load(const char* folder, const char* file, class Morph* morph);
};

// A controller over a plane's vertices, named.
class Morph {
public:
  explicit Morph(const char* morph_name);
  ~Morph();
  Morph(const Morph&) = delete;
  Morph& operator=(const Morph&) = delete;

  // Loads folder + file + ".MDA"; 0 while morphs are not built.
  int load(const char* folder, const char* file, const D3DMATRIX* m);
  void copy_from(const Morph* source, const D3DMATRIX* m);
  void set_target(const char* target);
  void blend_to(const char* target, int32_t ms);
  void blend_to_at(const char* target, int32_t start, int32_t ms);
  void apply(Plane* plane, SkinMesh* skin);

  char name[MORPH_NAME_MAX + 1];
  uint8_t playing = 0;
  uint32_t start_time = 0;
  MorphAnimation* animation = nullptr;  // owned
};
