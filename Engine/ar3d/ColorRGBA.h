// The engine's two four-byte colour layouts and their conversions. ColorRGBA keeps red, green,
// blue, alpha in that byte order; ColorBGRA holds a D3DCOLOR as it lies in memory (blue, green,
// red, alpha), the layout of fog, clear and vertex colours. Byte arithmetic on either wraps
// modulo 256 per channel; nothing saturates.
#pragma once

#include <cstdint>
#include <type_traits>

#include "Platform/d3d9/D3D9Types.h"

// The single-precision float nearest 1/255, so that 255 converts to exactly 1.0.
const float COLOR_BYTE_TO_FLOAT = 0.003921569f;

struct ColorBGRA;

struct ColorRGBA {
  uint8_t red, green, blue, alpha;

  ColorRGBA() = default;
  ColorRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) : red(r), green(g), blue(b), alpha(a) {}
  explicit ColorRGBA(D3DCOLOR value) { set_from_value(value); }
  ColorRGBA& operator=(D3DCOLOR value) { return set_from_value(value); }

  D3DCOLORVALUE& to_colorvalue(D3DCOLORVALUE& out) const;
  // Red, green and blue scaled by intensity; alpha is not.
  D3DCOLORVALUE& to_colorvalue_scaled(D3DCOLORVALUE& out, float intensity) const;
  D3DCOLOR to_color() const;
  ColorRGBA& set_from_color(const ColorBGRA& c);
  ColorRGBA& set_from_rgb(uint8_t r, uint8_t g, uint8_t b);
  ColorRGBA& set_from_value(D3DCOLOR value);
};

// A D3DCOLOR record: its bytes in memory order.
struct ColorBGRA {
  uint8_t blue, green, red, alpha;
};

static_assert(sizeof(ColorRGBA) == 4 && sizeof(ColorBGRA) == 4, "colours are four bytes");

D3DCOLORVALUE& color_to_colorvalue(const ColorBGRA& c, D3DCOLORVALUE& out);
D3DCOLORVALUE& color_to_colorvalue_scaled(const ColorBGRA& c, D3DCOLORVALUE& out, float intensity);
D3DCOLOR color_get_value(const ColorBGRA& c);
ColorBGRA& color_set_value(ColorBGRA& c, D3DCOLOR value);
ColorBGRA& color_from_rgba(ColorBGRA& out, const ColorRGBA& c);
ColorBGRA& color_from_rgb(ColorBGRA& out, uint8_t r, uint8_t g, uint8_t b);

namespace color_detail {

// A channel times k, reduced modulo 256: the integer factor as the engine's signed 16-bit one,
// the float product truncated toward zero.
uint8_t wrap_scaled(int k, uint8_t channel);
uint8_t wrap_scaled(float k, uint8_t channel);

template <class Color>
using IfColor = typename std::enable_if<std::is_same<Color, ColorRGBA>::value || std::is_same<Color, ColorBGRA>::value,
                                        Color>::type;

template <class Color, class Op>
Color per_channel(const Color& a, const Color& b, Op op) {
  Color r;
  r.red = op(a.red, b.red);
  r.green = op(a.green, b.green);
  r.blue = op(a.blue, b.blue);
  r.alpha = op(a.alpha, b.alpha);
  return r;
}

template <class Color, class K>
Color scaled(const Color& c, K k) {
  return per_channel(c, c, [k](uint8_t channel, uint8_t) { return wrap_scaled(k, channel); });
}

}  // namespace color_detail

// Channel arithmetic on either layout, each channel reduced modulo 256.
template <class Color>
color_detail::IfColor<Color> color_add(const Color& a, const Color& b) {
  return color_detail::per_channel(a, b, [](uint8_t x, uint8_t y) { return static_cast<uint8_t>((x + y) & 0xFF); });
}
template <class Color>
color_detail::IfColor<Color> color_subtract(const Color& a, const Color& b) {
  return color_detail::per_channel(a, b, [](uint8_t x, uint8_t y) { return static_cast<uint8_t>((x - y) & 0xFF); });
}
// k x each channel, in either order: an integer factor as the engine's signed 16-bit one, a
// float product truncated toward zero.
template <class Color, class K>
color_detail::IfColor<Color> color_scale(K k, const Color& c) {
  return color_detail::scaled(c, k);
}
template <class Color, class K>
color_detail::IfColor<Color> color_scale(const Color& c, K k) {
  return color_detail::scaled(c, k);
}
