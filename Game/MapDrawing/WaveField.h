// The statistical wave field that moves the map's water: a wind-shaped spectrum of random
// waves, advanced in time and turned into a periodic 32 x 32 tile of wave heights and slopes.
// One field serves every water surface on the map.
#pragma once

#include <cstdint>

struct WaveComplex {
  float re;
  float im;
};

class WaveField {
public:
  enum { kSize = 32, kSpectrumSize = kSize + 1, kHalf = kSize / 2 };

  // Builds the initial spectrum for the wind (direction in degrees) and the per-entry angular
  // frequencies, so that Advance does no more than one complex evaluation per entry.
  void Seed(uint32_t seed, float windDirection, float windSpeed, float amplitude);
  // The heights (real part of GetHeights) and the slopes (GetSlopes: real d/dx, imaginary
  // d/dy) at `seconds`. Allocates nothing.
  void Advance(double seconds);
  // In place, 32 points: direction 1 forward (scaled by 1/32), -1 inverse (unscaled).
  static void FFT(int direction, float* re, float* im);

  // Entry (n, m), n and m from -16 to 16.
  const WaveComplex& GetInitial(int n, int m) const { return m_h0[(n + kHalf) * kSpectrumSize + (m + kHalf)]; }
  // Row-major 32 x 32 tiles.
  const WaveComplex* GetHeights() const { return m_heights; }
  const WaveComplex* GetSlopes() const { return m_slopes; }

private:
  void InverseRowsAndColumns(WaveComplex* field);

  WaveComplex m_h0[kSpectrumSize * kSpectrumSize] = {};
  WaveComplex m_heights[kSize * kSize] = {};
  WaveComplex m_slopes[kSize * kSize] = {};
  float m_omega[kSize * kSize] = {};
  float m_windCos = 0.0f, m_windSin = 0.0f;
  float m_windSpeed = 0.0f;
  float m_amplitude = 0.0f;
  float m_largestWave = 0.0f;
};

// The program's one wave field.
WaveField& GetWaveField();
