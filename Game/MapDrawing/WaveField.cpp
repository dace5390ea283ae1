/*
 * Simulates water as a sum of waves on a 32 x 32 grid of wave numbers. Seed must run first: it
 * fills the random starting spectrum and the angular frequency of each entry from the wind.
 * Advance then turns each entry's phase to the given time, writes a height and a slope spectrum,
 * and transforms both in place into the tiles that the getters return. Each call starts from the
 * seeded spectrum rather than from the last result, so times may be passed in any order.
 */
#include "Game/MapDrawing/WaveField.h"

#include <cmath>

namespace {

constexpr float kGravity = 9.81f;
constexpr float kWaveTwoPi = 6.2831854820251465f;
constexpr float kDegreesToRadians = 0.017453292f;
// Stands in for a wave number of zero, which would otherwise be divided by.
constexpr float kMinWaveNumber = 1e-8f;

// Uniform integers 0 to 32767 from the seed; the field keeps its own stream so seeding it
// leaves everyone else's random numbers alone.
struct Uniform {
  uint32_t state;
  int Next() {
    // Arithmetic wraps at 32 bits by design. Next returns bits 16 to 30, as the low bits of such a
    // generator repeat with short periods.
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
};

// A standard normal number by the polar method.
float Gaussian(Uniform& random) {
  // Points outside the unit circle are drawn again, and so is the centre, where the logarithm has
  // no value. The number of draws therefore varies.
  float u, v, s;
  do {
    u = static_cast<float>(random.Next()) / 32767.0f * 2.0f - 1.0f;
    v = static_cast<float>(random.Next()) / 32767.0f * 2.0f - 1.0f;
    s = u * u + v * v;
  } while (s >= 1.0f || s == 0.0f);
  return u * std::sqrt(-2.0f * std::log(s) / s);
}

// Puts negative wave numbers in the upper half, where the transform expects them: -1 becomes 31
// and -16 becomes 16. It works because kSize is a power of two.
int Wrap(int i) { return i & (WaveField::kSize - 1); }

}  // namespace

WaveField& GetWaveField() {
  static WaveField field;
  return field;
}

void WaveField::Seed(uint32_t seed, float windDirection, float windSpeed, float amplitude) {
  m_windCos = std::cos(windDirection * kDegreesToRadians);
  m_windSin = std::sin(windDirection * kDegreesToRadians);
  m_windSpeed = windSpeed;
  m_amplitude = amplitude;
  m_largestWave = windSpeed * windSpeed / kGravity;

  Uniform random{seed};
  // Both ends are included, 33 entries a side, so that Advance finds the opposite entry (16) for
  // -16 as well.
  for (int n = -kHalf; n <= kHalf; ++n) {
    for (int m = -kHalf; m <= kHalf; ++m) {
      const float g1 = Gaussian(random);
      const float g2 = Gaussian(random);
      const float kx = kWaveTwoPi * static_cast<float>(n), ky = kWaveTwoPi * static_cast<float>(m);
      const float length = std::sqrt(kx * kx + ky * ky);
      const float k = length < kMinWaveNumber ? kMinWaveNumber : length;
      // At k = 0 the direction is 0, and so is the entry.
      const float hx = length < kMinWaveNumber ? 0.0f : kx / k;
      const float hy = length < kMinWaveNumber ? 0.0f : ky / k;
      const double kl = static_cast<double>(k) * m_largestWave;
      // n is the row index, which Advance pairs with y. So the sine weighs y and the cosine x, as
      // usual for an angle measured from the x axis.
      const double along = hx * m_windSin + hy * m_windCos;
      const double k2 = static_cast<double>(k) * k;
      // The Phillips spectrum: waves across the wind vanish through `along`, and those much longer
      // than m_largestWave through the exponential.
      const double p = m_amplitude * std::exp(-1.0 / (kl * kl)) * along * along / (k2 * k2);
      const float scale = static_cast<float>(std::sqrt(p)) * 0.70710677f;
      m_h0[(n + kHalf) * kSpectrumSize + (m + kHalf)] = {g2 * scale, g1 * scale};
    }
  }
  for (int n = -kHalf; n < kHalf; ++n) {
    for (int m = -kHalf; m < kHalf; ++m) {
      const float kx = kWaveTwoPi * static_cast<float>(n), ky = kWaveTwoPi * static_cast<float>(m);
      float k = std::sqrt(kx * kx + ky * ky);
      if (k < kMinWaveNumber) k = kMinWaveNumber;
      // Deep-water dispersion: the angular frequency is the square root of gravity times wave
      // number.
      m_omega[Wrap(n) * kSize + Wrap(m)] = std::sqrt(k * kGravity);
    }
  }
}

void WaveField::Advance(double seconds) {
  for (int q = -kHalf; q < kHalf; ++q) {
    for (int p = -kHalf; p < kHalf; ++p) {
      const int at = Wrap(q) * kSize + Wrap(p);
      const float kx = kWaveTwoPi * static_cast<float>(p), ky = kWaveTwoPi * static_cast<float>(q);
      // The phase is reduced in double: the clock's seconds grow past float precision.
      const float phi = static_cast<float>(std::fmod(static_cast<double>(m_omega[at]) * seconds, 6.2831854820251465));
      const float c = std::cos(phi), s = std::sin(phi);
      const WaveComplex& a = GetInitial(q, p);
      const WaveComplex& b = GetInitial(-q, -p);
      // This is a * e^(i phi) plus the conjugate of b * e^(i phi). Adding the opposite wave's
      // conjugate is what makes the transformed heights come out real.
      const WaveComplex h = {(a.re + b.re) * c - (a.im + b.im) * s, (a.re - b.re) * s + (a.im - b.im) * c};
      m_heights[at] = h;
      // Packs both slopes into one transform: i * kx * h for x, plus i times i * ky * h for y.
      // After the inverse, x is the real part and y the imaginary part.
      m_slopes[at] = {-kx * h.im - ky * h.re, kx * h.re - ky * h.im};
    }
  }
  InverseRowsAndColumns(m_heights);
  InverseRowsAndColumns(m_slopes);
}

void WaveField::InverseRowsAndColumns(WaveComplex* field) {
  float re[kSize], im[kSize];
  for (int r = 0; r < kSize; ++r) {
    WaveComplex* row = field + r * kSize;
    for (int i = 0; i < kSize; ++i) re[i] = row[i].re, im[i] = row[i].im;
    FFT(-1, re, im);
    for (int i = 0; i < kSize; ++i) row[i] = {re[i], im[i]};
  }
  for (int c = 0; c < kSize; ++c) {
    for (int i = 0; i < kSize; ++i) re[i] = field[i * kSize + c].re, im[i] = field[i * kSize + c].im;
    FFT(-1, re, im);
    for (int i = 0; i < kSize; ++i) field[i * kSize + c] = {re[i], im[i]};
  }
}

void WaveField::FFT(int direction, float* re, float* im) {
  constexpr int n = kSize, stages = 5;
  // Bit-reversal reordering.
  for (int i = 0, j = 0; i < n - 1; ++i) {
    // Swapping when i < j handles each pair once; a second swap would undo the first.
    if (i < j) {
      const float tr = re[i], ti = im[i];
      re[i] = re[j], im[i] = im[j];
      re[j] = tr, im[j] = ti;
    }
    // Adds one to j from the top bit down. From j = 16, the 16 is cleared and 8 added, so index 2
    // pairs with 8.
    int k = n >> 1;
    while (k <= j) {
      j -= k;
      k >>= 1;
    }
    j += k;
  }
  // Butterflies; the twiddle factors come from the half-angle recurrence.
  float c1 = -1.0f, c2 = 0.0f;
  for (int stage = 0, span = 1; stage < stages; ++stage, span <<= 1) {
    float u1 = 1.0f, u2 = 0.0f;
    for (int j = 0; j < span; ++j) {
      for (int i = j; i < n; i += span << 1) {
        const int i1 = i + span;
        const float t1 = u1 * re[i1] - u2 * im[i1];
        const float t2 = u1 * im[i1] + u2 * re[i1];
        re[i1] = re[i] - t1;
        im[i1] = im[i] - t2;
        re[i] += t1;
        im[i] += t2;
      }
      const float z = u1 * c1 - u2 * c2;
      u2 = u1 * c2 + u2 * c1;
      u1 = z;
    }
    // c2 must be computed before c1 is overwritten, as both use the old c1.
    c2 = std::sqrt((1.0f - c1) / 2.0f);
    if (direction == 1) c2 = -c2;
    c1 = std::sqrt((1.0f + c1) / 2.0f);
  }
  if (direction == 1) {
    for (int i = 0; i < n; ++i) {
      re[i] /= static_cast<float>(n);
      im[i] /= static_cast<float>(n);
    }
  }
}
