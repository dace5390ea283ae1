// What scenes and view rendering take from the actors, effects and environment subsystem,
// which is not built yet: billboards, texture projectors, the light glows, the sky lighting's
// scattering block and the object glow's render. The bodies in SceneEffectsNeeds.cpp are
// stand-ins: a billboard has no plane until billboards are built, a projector gives no texture
// matrix, no glow is drawn and the sky lighting has no scattering block.
#pragma once

#include <cstdint>

#include "Platform/d3d9/D3D9Types.h"

struct Plane;
class Scene;
class TextureBase;
class View;
struct ScatteringParameters;

// What the scene reads of a billboard.
class Billboard {
public:
  Plane* plane = nullptr;
  D3DVECTOR centre{};  // for the view of the last update
  float width = 0.0f;
  float height = 0.0f;
  Scene* scene = nullptr;
};

// Faces the billboard to the view.
void billboard_update(Billboard* billboard, View* view);
// Clears the billboard's scene and deletes it.
void billboard_detach_and_delete(Billboard* billboard);

// What a scene object reads of a texture projector.
class TextureProjector {
public:
  TextureBase* texture = nullptr;
};
// The projector's texture matrix for an inverse view matrix; false when it has none.
bool projector_texture_matrix(TextureProjector* projector, const D3DMATRIX& inverse_view, D3DMATRIX* out);
void projector_delete(TextureProjector* projector);

// Draws the light glows of the view.
void light_glows_draw(View* view);
// The sky lighting's current scattering block, or null when there is none.
const ScatteringParameters* sky_scattering_block();
