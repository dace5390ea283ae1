#include "Framework/Text/AssetNeeds.h"

// Minimal bodies until the framework textures (cVorlTexture) and fonts (cFont) are in this
// tree: no texture and no font is made, so bitmaps draw nothing and font assets hold no font.
// The texture and font code replaces each body with the call its declaration names.
namespace AssetNeeds {

cVorlTexture* TextureLoad(const char*) { return nullptr; }
void TextureDelete(cVorlTexture*) {}
int16_t TextureCreateDeviceTexture(cVorlTexture*) { return 0; }
int16_t TextureDraw(cVorlTexture*, int16_t, int16_t, int16_t, int16_t, float, float, int16_t, int16_t) { return 0; }
int16_t TextureDrawTinted(cVorlTexture*, int16_t, int16_t, int16_t, int16_t, float, float, int16_t, int16_t,
                          D3DCOLOR) {
  return 0;
}
cFont* FontCreate(int16_t) { return nullptr; }
void FontDelete(cFont*) {}

}  // namespace AssetNeeds
