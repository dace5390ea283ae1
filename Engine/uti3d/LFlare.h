// A lens flare: square screen bitmaps placed on the line from a bright point through the
// screen centre, fading as the point leaves the screen. Every flare draws its bitmaps from the
// one shared texture "LFlare", cut into named regions.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/ilib/FixedString.h"
#include "Platform/d3d9/D3D9Types.h"

class ImageRegionSet;
class TextureBase;

struct LFlareElement {
  D3DCOLOR colour;  // colour and base alpha
  int16_t size;     // width and height in pixels
  float position;   // 1.0 at the point, 0.0 at the centre, negative beyond it
  FixedString name;
};

// What one element drew: the rectangle (inclusive pixels) and its alpha.
struct LFlareDrawn {
  int32_t left, top, right, bottom;
  uint8_t alpha;
};

class LFlare {
public:
  std::vector<LFlareElement> elements;
  int16_t count = 0;
  int16_t fade_distance = 0;
  float alpha_min = 0.0f;
  float alpha_max = 0.0f;
  int16_t centre_x = 0, centre_y = 0;
  bool holds_texture = false;

  LFlare() = default;
  ~LFlare() { clear(); }
  LFlare(const LFlare&) = delete;
  LFlare& operator=(const LFlare&) = delete;

  void init(int16_t fade, float a_min, float a_max, int16_t cx, int16_t cy);
  void add(D3DCOLOR colour, int16_t size, float position, const char* name);
  void clear();
  // Queues the elements on the engine's screen view for a point at (x, y) in screen pixels.
  // With `drawn` (room for count records) each element's placement is reported too; the return
  // is the number of elements that touched the screen.
  int draw(int16_t x, int16_t y, float intensity, LFlareDrawn* drawn = nullptr);

  // The regions of the shared texture, by bitmap name.
  static const ImageRegionSet& regions();
  static int32_t texture_users();
};

// The texture every flare draws from and the size of each of its four cells.
constexpr const char* LFLARE_TEXTURE = "LFlare";
constexpr int LFLARE_CELL = 128;
