/*
 * Draws a lens flare: a row of sprites on the line through a light's screen position and a centre
 * point. init takes a share in one texture common to the flares, add appends sprites, draw fades
 * and places them, and clear drops both the sprites and the share. The table of named texture
 * cells is filled on first use.
 */
#include "Engine/uti3d/LFlare.h"

#include <algorithm>

#include "Engine/ar2d/ImageRegionSet.h"
#include "Engine/ar2d/ScreenView.h"
#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/TextureManager.h"

namespace {

TextureBase* shared_texture = nullptr;
int32_t shared_users = 0;

// The shared texture is a 2 x 2 grid of cells: the sun disc and the three ring shapes.
struct Cell {
  const char* name;
  int16_t column, row;
};
constexpr Cell kCells[] = {{"sun01a", 0, 0}, {"len01a", 1, 0}, {"len02a", 0, 1}, {"len03a", 1, 1}};

ImageRegionSet& region_table() {
  static ImageRegionSet set;
  if (!set.is_loaded()) {
    for (const Cell& c : kCells) {
      const int16_t l = static_cast<int16_t>(c.column * LFLARE_CELL), t = static_cast<int16_t>(c.row * LFLARE_CELL);
      set.add(c.name, LFLARE_TEXTURE, l, t, static_cast<int16_t>(l + LFLARE_CELL - 1),
              static_cast<int16_t>(t + LFLARE_CELL - 1), 0);
    }
    set.loaded = 1;
  }
  return set;
}

// Clamps instead of wrapping: 40000 becomes 32767, where a plain cast would give a negative
// coordinate.
int16_t narrow(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

const ImageRegionSet& LFlare::regions() { return region_table(); }

int32_t LFlare::texture_users() { return shared_users; }

void LFlare::init(int16_t fade, float a_min, float a_max, int16_t cx, int16_t cy) {
  // A repeated init only changes the parameters; a flare counts as one user until clear.
  if (!holds_texture) {
    if (shared_users == 0) {
      // The flare bitmaps are drawn at screen size: one level is all they need.
      const int32_t levels = TextureManager::get_mip_levels();
      TextureManager::set_mip_levels(1);
      shared_texture = TextureManager::load(LFLARE_TEXTURE, TEXTURE_LOAD_2D, 0);
      TextureManager::set_mip_levels(levels);
    }
    ++shared_users;
    holds_texture = true;
  }
  fade_distance = fade;
  alpha_min = a_min;
  alpha_max = a_max;
  centre_x = cx;
  centre_y = cy;
}

void LFlare::add(D3DCOLOR colour, int16_t size, float position, const char* name) {
  if (count == INT16_MAX) return;
  LFlareElement e{colour, size, position, FixedString(name ? name : "")};
  elements.push_back(e);
  count = static_cast<int16_t>(elements.size());
}

void LFlare::clear() {
  // The flag keeps a second clear from giving up another flare's share.
  if (holds_texture) {
    holds_texture = false;
    if (--shared_users == 0 && shared_texture) {
      TextureManager::release(shared_texture);
      shared_texture = nullptr;
    }
  }
  elements.clear();
  elements.shrink_to_fit();
  count = 0;
}

// The fade follows the light's distance off screen, the larger of the two axes. With fade_distance
// 128, alpha_min 0 and alpha_max 1, a point 32 pixels outside gives t = 0.25 and k = 0.75, so a
// colour alpha of 200 at intensity 1 becomes 150. A non-null `drawn` needs room for as many
// entries as there are elements.
int LFlare::draw(int16_t x, int16_t y, float intensity, LFlareDrawn* drawn) {
  const int32_t w = current_display_mode.width, h = current_display_mode.height;
  const int32_t dx = x < 0 ? -x : (x > w ? x - w : 0);
  const int32_t dy = y < 0 ? -y : (y > h ? y - h : 0);
  const int32_t d = std::max(dx, dy);
  float t;
  if (fade_distance > 0)
    t = std::min((alpha_max - alpha_min) / static_cast<float>(fade_distance) * static_cast<float>(d) + alpha_min,
                 alpha_max);
  else  // no fade band: full fade as soon as the point leaves the screen
    t = d > 0 ? alpha_max : alpha_min;
  const float k = 1.0f - t;
  const ImageRegionSet& set = region_table();
  int touched = 0;
  for (const LFlareElement& e : elements) {
    const float base = static_cast<float>(e.colour >> 24);
    const float af = std::clamp(base * k * intensity, 0.0f, 255.0f);
    const uint8_t alpha = static_cast<uint8_t>(af);
    // Position 1 lies on the light, 0 on the centre and negative values beyond it: centre 320, x
    // 420 and position -0.5 give 270. A size of 32 then spans 254 to 285, both included.
    const int32_t px = static_cast<int32_t>(static_cast<float>(x - centre_x) * e.position) + centre_x;
    const int32_t py = static_cast<int32_t>(static_cast<float>(y - centre_y) * e.position) + centre_y;
    const int32_t left = px - e.size / 2, top = py - e.size / 2;
    const int32_t right = left + e.size - 1, bottom = top + e.size - 1;
    if (!(left < w && top < h && right >= 0 && bottom >= 0)) continue;
    if (drawn) drawn[touched] = LFlareDrawn{left, top, right, bottom, alpha};
    ++touched;
    ColorRGBA c(e.colour);
    c.alpha = alpha;
    screen_view.draw_region(narrow(left), narrow(top), 9, e.name.text, &set, c, 8, 0, 0, 0, -1, -1, -1, -1, 0,
                            narrow(right), narrow(bottom));
  }
  return touched;
}
