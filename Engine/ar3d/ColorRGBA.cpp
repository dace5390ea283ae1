#include "Engine/ar3d/ColorRGBA.h"

#include <cmath>

namespace {

uint8_t wrap(int v) { return static_cast<uint8_t>(v & 0xFF); }

uint8_t wrap_scaled(int k, uint8_t channel) { return wrap(static_cast<int16_t>(k) * static_cast<int>(channel)); }

// k x channel truncated toward zero, then reduced modulo 256; fmod keeps products beyond the
// range of int well defined.
uint8_t wrap_scaled(float k, uint8_t channel) {
  const float product = k * static_cast<float>(channel);
  if (!std::isfinite(product)) return 0;
  double r = std::fmod(std::trunc(static_cast<double>(product)), 256.0);
  if (r < 0.0) r += 256.0;
  return static_cast<uint8_t>(static_cast<int>(r) & 0xFF);
}

D3DCOLORVALUE& bytes_to_value(D3DCOLORVALUE& out, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  out.r = r * COLOR_BYTE_TO_FLOAT;
  out.g = g * COLOR_BYTE_TO_FLOAT;
  out.b = b * COLOR_BYTE_TO_FLOAT;
  out.a = a * COLOR_BYTE_TO_FLOAT;
  return out;
}

D3DCOLORVALUE& bytes_to_value_scaled(D3DCOLORVALUE& out, uint8_t r, uint8_t g, uint8_t b, uint8_t a, float intensity) {
  const float k = intensity * COLOR_BYTE_TO_FLOAT;
  out.r = r * k;
  out.g = g * k;
  out.b = b * k;
  out.a = a * COLOR_BYTE_TO_FLOAT;
  return out;
}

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
  Color r;
  r.red = wrap_scaled(k, c.red);
  r.green = wrap_scaled(k, c.green);
  r.blue = wrap_scaled(k, c.blue);
  r.alpha = wrap_scaled(k, c.alpha);
  return r;
}

uint8_t add(uint8_t a, uint8_t b) { return wrap(a + b); }
uint8_t subtract(uint8_t a, uint8_t b) { return wrap(a - b); }

}  // namespace

D3DCOLORVALUE& ColorRGBA::to_colorvalue(D3DCOLORVALUE& out) const {
  return bytes_to_value(out, red, green, blue, alpha);
}

D3DCOLORVALUE& ColorRGBA::to_colorvalue_scaled(D3DCOLORVALUE& out, float intensity) const {
  return bytes_to_value_scaled(out, red, green, blue, alpha, intensity);
}

D3DCOLOR ColorRGBA::to_color() const {
  return static_cast<D3DCOLOR>(alpha) << 24 | static_cast<D3DCOLOR>(red) << 16 | static_cast<D3DCOLOR>(green) << 8 |
         static_cast<D3DCOLOR>(blue);
}

ColorRGBA& ColorRGBA::set_from_color(const ColorBGRA& c) {
  red = c.red;
  green = c.green;
  blue = c.blue;
  alpha = c.alpha;
  return *this;
}

ColorRGBA& ColorRGBA::set_from_rgb(uint8_t r, uint8_t g, uint8_t b) {
  red = r;
  green = g;
  blue = b;
  alpha = 255;
  return *this;
}

ColorRGBA& ColorRGBA::set_from_value(D3DCOLOR value) {
  red = static_cast<uint8_t>(value >> 16);
  green = static_cast<uint8_t>(value >> 8);
  blue = static_cast<uint8_t>(value);
  alpha = static_cast<uint8_t>(value >> 24);
  return *this;
}

D3DCOLORVALUE& color_to_colorvalue(const ColorBGRA& c, D3DCOLORVALUE& out) {
  return bytes_to_value(out, c.red, c.green, c.blue, c.alpha);
}

D3DCOLORVALUE& color_to_colorvalue_scaled(const ColorBGRA& c, D3DCOLORVALUE& out, float intensity) {
  return bytes_to_value_scaled(out, c.red, c.green, c.blue, c.alpha, intensity);
}

D3DCOLOR color_get_value(const ColorBGRA& c) { return ColorRGBA(c.red, c.green, c.blue, c.alpha).to_color(); }

ColorBGRA& color_set_value(ColorBGRA& c, D3DCOLOR value) {
  c.blue = static_cast<uint8_t>(value);
  c.green = static_cast<uint8_t>(value >> 8);
  c.red = static_cast<uint8_t>(value >> 16);
  c.alpha = static_cast<uint8_t>(value >> 24);
  return c;
}

ColorBGRA& color_from_rgba(ColorBGRA& out, const ColorRGBA& c) {
  out.blue = c.blue;
  out.green = c.green;
  out.red = c.red;
  out.alpha = c.alpha;
  return out;
}

ColorBGRA& color_from_rgb(ColorBGRA& out, uint8_t r, uint8_t g, uint8_t b) {
  out.blue = b;
  out.green = g;
  out.red = r;
  out.alpha = 255;
  return out;
}

ColorRGBA color_add(const ColorRGBA& a, const ColorRGBA& b) { return per_channel(a, b, add); }
ColorRGBA color_subtract(const ColorRGBA& a, const ColorRGBA& b) { return per_channel(a, b, subtract); }
ColorRGBA color_scale(int k, const ColorRGBA& c) { return scaled(c, k); }
ColorRGBA color_scale(const ColorRGBA& c, int k) { return scaled(c, k); }
ColorRGBA color_scale(float k, const ColorRGBA& c) { return scaled(c, k); }
ColorRGBA color_scale(const ColorRGBA& c, float k) { return scaled(c, k); }

ColorBGRA color_add(const ColorBGRA& a, const ColorBGRA& b) { return per_channel(a, b, add); }
ColorBGRA color_subtract(const ColorBGRA& a, const ColorBGRA& b) { return per_channel(a, b, subtract); }
ColorBGRA color_scale(int k, const ColorBGRA& c) { return scaled(c, k); }
ColorBGRA color_scale(const ColorBGRA& c, int k) { return scaled(c, k); }
ColorBGRA color_scale(float k, const ColorBGRA& c) { return scaled(c, k); }
ColorBGRA color_scale(const ColorBGRA& c, float k) { return scaled(c, k); }
