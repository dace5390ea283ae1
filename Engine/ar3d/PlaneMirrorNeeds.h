// What scenes and views take from plane features not built yet: planar mirrors and reflection
// textures. The bodies in PlaneMirrorNeeds.cpp are stand-ins: no
// reflection texture is rendered, and no mirror image is drawn.
#pragma once

#include "Platform/d3d9/D3D9Types.h"

struct Plane;
class TextureBase;
class View;

// Renders the reflection of the plane's material into the render-target texture; not 0 when it
// did, with the matrix that projects the plane onto it.
int plane_render_reflection_texture(Plane* plane, int material, View* view, TextureBase* target, D3DMATRIX* out);
// The reflection matrix and texture slot a material's draw uses.
void plane_set_reflection(Plane* plane, int material, const D3DMATRIX& matrix, int slot);
// Draws the plane's mirror image through the view.
void plane_render_mirror(Plane* plane, View* view);
