/*
 * Converts colours between the two byte layouts, packed D3DCOLOR values and float D3DCOLORVALUE
 * records. Channels are copied by name, so the differing byte orders of the structs do not matter,
 * and both layouts share the same float helpers. Packed values are built and split by shifts, with
 * alpha in the top byte. The setters and converters return the object they filled, so calls can be
 * chained. The wrap_scaled pair does the arithmetic behind the header's color_scale templates.
 */
#include "Engine/ar3d/ColorRGBA.h"

#include <cmath>

namespace {

D3DCOLORVALUE& bytes_to_value(D3DCOLORVALUE& out, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  out.r = r * COLOR_BYTE_TO_FLOAT;
  out.g = g * COLOR_BYTE_TO_FLOAT;
  out.b = b * COLOR_BYTE_TO_FLOAT;
  out.a = a * COLOR_BYTE_TO_FLOAT;
  return out;
}

D3DCOLORVALUE& bytes_to_value_scaled(D3DCOLORVALUE& out, uint8_t r, uint8_t g, uint8_t b, uint8_t a, float intensity) {
  // Nothing is clamped: an intensity above 1 can push red, green and blue past 1.0.
  const float k = intensity * COLOR_BYTE_TO_FLOAT;
  out.r = r * k;
  out.g = g * k;
  out.b = b * k;
  out.a = a * COLOR_BYTE_TO_FLOAT;
  return out;
}

}  // namespace

D3DCOLORVALUE& ColorRGBA::to_colorvalue(D3DCOLORVALUE& out) const {
  return bytes_to_value(out, red, green, blue, alpha);
}

D3DCOLORVALUE& ColorRGBA::to_colorvalue_scaled(D3DCOLORVALUE& out, float intensity) const {
  return bytes_to_value_scaled(out, red, green, blue, alpha, intensity);
}

D3DCOLOR ColorRGBA::to_color() const {
  // The casts come before the shifts because a uint8_t promotes to signed int, where an alpha of
  // 128 or more would run into the sign bit. Red 0x12, green 0x34, blue 0x56 and alpha 0xFF give
  // 0xFF123456.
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

// Goes through ColorRGBA so that the packing order is written in one place.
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

namespace color_detail {

uint8_t wrap_scaled(int k, uint8_t channel) {
  // Cutting k to 16 bits keeps the product well inside int and leaves its low byte unchanged. 2
  // times 200 is 400, which wraps to 144; -1 times 1 wraps to 255.
  return static_cast<uint8_t>((static_cast<int16_t>(k) * static_cast<int>(channel)) & 0xFF);
}

// fmod keeps products beyond the range of int well defined.
uint8_t wrap_scaled(float k, uint8_t channel) {
  const float product = k * static_cast<float>(channel);
  // Infinity and NaN have no remainder, so they give 0. A finite -4.5 truncates to -4 and wraps to
  // 252.
  if (!std::isfinite(product)) return 0;
  double r = std::fmod(std::trunc(static_cast<double>(product)), 256.0);
  if (r < 0.0) r += 256.0;
  return static_cast<uint8_t>(static_cast<int>(r) & 0xFF);
}

}  // namespace color_detail
