// The engine's two four-byte colour layouts and their conversions. ColorRGBA keeps red, green,
// blue, alpha in that byte order; ColorBGRA holds a D3DCOLOR as it lies in memory (blue, green,
// red, alpha), the layout of fog, clear and vertex colours. Byte arithmetic on either wraps
// modulo 256 per channel; nothing saturates.
#pragma once

#include <cstdint>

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

// Channel arithmetic, each channel reduced modulo 256. The integer factor is the engine's
// signed 16-bit one (taken as int so that literals pick it over the float form).
ColorRGBA color_add(const ColorRGBA& a, const ColorRGBA& b);
ColorRGBA color_subtract(const ColorRGBA& a, const ColorRGBA& b);
ColorRGBA color_scale(int k, const ColorRGBA& c);
ColorRGBA color_scale(const ColorRGBA& c, int k);
// k x channel truncated toward zero.
ColorRGBA color_scale(float k, const ColorRGBA& c);
ColorRGBA color_scale(const ColorRGBA& c, float k);

ColorBGRA color_add(const ColorBGRA& a, const ColorBGRA& b);
ColorBGRA color_subtract(const ColorBGRA& a, const ColorBGRA& b);
ColorBGRA color_scale(int k, const ColorBGRA& c);
ColorBGRA color_scale(const ColorBGRA& c, int k);
ColorBGRA color_scale(float k, const ColorBGRA& c);
ColorBGRA color_scale(const ColorBGRA& c, float k);
