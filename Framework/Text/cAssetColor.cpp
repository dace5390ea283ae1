/*
 * Keeps a tagged colour as integers and as floats. Init fills both together without clamping, so
 * 51 is also held as 0.2.
 */
#include "Framework/Text/cAssetColor.h"

cAssetColor::cAssetColor()
    : m_Red(0), m_Green(0), m_Blue(0), m_Alpha(255), m_R(0.0f), m_G(0.0f), m_B(0.0f), m_A(1.0f) {}

void cAssetColor::Init(const char* tag, int32_t red, int32_t green, int32_t blue, int32_t alpha) {
  cAsset::Init(tag, kAssetColor);
  m_Red = red;
  m_Green = green;
  m_Blue = blue;
  m_Alpha = alpha;
  m_R = static_cast<float>(red) / 255.0f;
  m_G = static_cast<float>(green) / 255.0f;
  m_B = static_cast<float>(blue) / 255.0f;
  m_A = static_cast<float>(alpha) / 255.0f;
}
