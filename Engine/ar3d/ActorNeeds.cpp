#include "Engine/ar3d/ActorNeeds.h"

#include <cstring>

// Morphs are not built: a morph loads no data and changes no vertex. Its name is kept, as the
// actor finds morphs by name.
int MorphAnimation::load(const char*, const char*, Morph*) { return 0; }

Morph::Morph(const char* morph_name) : name{} {
  if (morph_name) std::strncpy(name, morph_name, MORPH_NAME_MAX);
}
Morph::~Morph() { delete animation; }
int Morph::load(const char*, const char*, const D3DMATRIX*) { return 0; }
void Morph::copy_from(const Morph*, const D3DMATRIX*) {}
void Morph::set_target(const char*) {}
void Morph::blend_to(const char*, int32_t) {}
void Morph::blend_to_at(const char*, int32_t, int32_t) {}
void Morph::apply(Plane*, SkinMesh*) {}
