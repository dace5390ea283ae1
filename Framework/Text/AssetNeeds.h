// The one seam between the asset kinds and the framework textures and fonts, which are being
// built beside them. Bitmaps and fonts reach cVorlTexture and cFont only through these calls,
// each named after the operation it stands for; the bodies in AssetNeeds.cpp are minimal
// until cVorlTexture and cFont are in this tree, and then become those direct calls.
#pragma once

#include <cstdint>

#include "Platform/d3d9/D3D9.h"

class cVorlTexture;
class cFont;

namespace AssetNeeds {

// new cVorlTexture, then cVorlTexture::Load (path, 1 mip level, not created now).
cVorlTexture* TextureLoad(const char* path);
void TextureDelete(cVorlTexture* texture);
// cVorlTexture::CreateDeviceTexture.
int16_t TextureCreateDeviceTexture(cVorlTexture* texture);
// cVorlTexture::Draw without rotation.
int16_t TextureDraw(cVorlTexture* texture, int16_t sx, int16_t sy, int16_t sw, int16_t sh, float dx, float dy,
                    int16_t dw, int16_t dh);
// cVorlTexture::DrawTinted, angle 0, no centre.
int16_t TextureDrawTinted(cVorlTexture* texture, int16_t sx, int16_t sy, int16_t sw, int16_t sh, float dx, float dy,
                          int16_t dw, int16_t dh, D3DCOLOR colour);
// new cFont (font index); delete.
cFont* FontCreate(int16_t index);
void FontDelete(cFont* font);

}  // namespace AssetNeeds
