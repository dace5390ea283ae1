#include "Engine/ar3d/PlaneNeeds.h"

// Stand-ins: the skin data of the actors' models fills SkinMesh, the shader system the
// constant table.

int32_t SkinMesh::vertex_count() const { return 0; }
const SkinVertex* SkinMesh::vertex(int32_t) const { return nullptr; }
int32_t SkinMesh::add_tangent_vertices(int32_t) { return -1; }
int32_t SkinMesh::add_binormal_vertices(int32_t) { return -1; }
void SkinMesh::add_tangent_bone(int32_t, int32_t, const D3DVECTOR&, const D3DVECTOR&, float) {}
void SkinMesh::add_binormal_bone(int32_t, int32_t, const D3DVECTOR&, const D3DVECTOR&, float) {}
bool SkinMesh::deform(Plane*) { return false; }

// No actor exists yet to give a model part its mark.
int32_t Actor::get_stencil_mark() const { return 0; }

// No actor has bounds until actors are built, so a model part is drawn at full detail.
bool Actor::get_bounding_sphere(BoundingSphere*) const { return false; }

bool vertex_shader_constant_info(int32_t, int16_t*, int16_t*) { return false; }
