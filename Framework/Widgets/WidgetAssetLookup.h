// The widgets name their pictures and fonts by asset tag; these turn a tag into an asset of
// the kind the widget needs, and draw what may be missing.
#pragma once

#include <cstdint>

#include "Framework/Text/cAsset.h"
#include "Framework/Text/cAssetFont.h"

// Null for a null or unknown tag, and for an asset of another kind: a widget never draws a
// sound or a colour as if it were a picture.
cGraphicAsset* FindGraphicAsset(const char* tag);
cAssetFont* FindFontAsset(const char* tag);

// Widgets pass 0 as the third value; a missing graphic is skipped.
void DrawGraphic(cGraphicAsset* graphic, int x, int y, int width, int height);
// At full opacity in the font's own colour; nothing without a font.
void DrawFontTextBox(cAssetFont* font, int x, int y, int width, int height, const char* text, uint32_t flags);
