/*
 * Turns the stored video options into values for the renderer and chooses a quality tier from the
 * graphics adapter. While the settings are read, DetectAdapterIfDue may rate the adapter by its
 * pixel-shader version and name. The rating becomes a tier, and SetGraphicQuality passes that
 * tier's preset row through the ordinary setters, so the values coupled to them follow too.
 */
#include "Game/Settings/cVideoSettings.h"

#include <cctype>
#include <cstring>
#include <string>

#include "Engine/ar3d/HdrBloom.h"
#include "Engine/ar3d/RenderDeviceNeeds.h"
#include "Engine/ar3d/ShadowMap.h"
#include "Engine/ar3d/View.h"
#include "Platform/win32/AsciiCase.h"

// Rows go by tier and columns by the field order of GraphicQualityPreset; the two highest tiers
// differ only in shadow level.
const GraphicQualityPreset kGraphicQualityPresets[4] = {
    {0, 2, 0, 0, 0, 0, 0},
    {1, 1, 1, 0, 4, 0, 0},
    {2, 0, 2, 1, 4, 1, 0},
    {3, 0, 2, 1, 4, 1, 0},
};

void SetHDRDefaults(HDRSettings& record) {
  record.enable = 0;
  record.bloom = 0;
  record.threshold = 1.2f;
  record.gaussian_multiplier = 0.6f;
  record.exposure = 0.35f;
  record.intensity = record.exposure;
  record.second_intensity = 1.0f;
}

cVideoSettings* cVideoSettings::GetInstance() { return Instance(true); }

void cVideoSettings::DestroyInstance() { DestroyOne(); }

cVideoSettings::cVideoSettings() {
  SetHDRDefaults(m_HDR);
  Open();
  cTerrainTextureDetail::Register(this);
}

cVideoSettings::~cVideoSettings() { cTerrainTextureDetail::Unregister(this); }

namespace {

float Clamp(float v, float low, float high) { return v < low ? low : (v > high ? high : v); }

}  // namespace

float cVideoSettings::GetGammaValue() const {
  // GammaB shifts the scaled Gamma and the clamp holds the sum within 0 to 1, so the result stays
  // within 0.5 to 2.0. Gamma 82 with GammaB 1.0 gives about 0.98.
  const float t = Clamp(static_cast<float>(m_Gamma) / 255.0f + m_GammaB - 1.0f, 0.0f, 1.0f);
  return 0.5f + (2.0f - 0.5f) * t;
}

float cVideoSettings::GetContrastValue() const {
  return 0.5f + (2.0f - 0.5f) * static_cast<float>(m_Contrast) / 255.0f;
}

float cVideoSettings::GetBrightnessValue() const {
  return -0.5f + (1.0f - -0.5f) * static_cast<float>(m_Brightness) / 255.0f;
}

void cVideoSettings::ComputeGamma() const { RenderDevice::set_gamma(GetGammaValue()); }

void cVideoSettings::SetShadows(int32_t v) {
  m_Shadows = v;
  m_ShadowMode = v != 0 ? 2 : 0;
}

void cVideoSettings::SetShaderQuality(int32_t v) {
  m_ShaderQuality = v;
  m_HemisphericLighting = v >= 2 ? 1 : 0;
}

void cVideoSettings::SetLodRangeModifier(float x) {
  if (x >= 0.25f && x <= 4.0f) m_LodRangeModifier = x;
}

void cVideoSettings::SetLodLevel(int32_t v) {
  m_LodLevel = v;
  if (v == 0)
    SetLodRangeModifier(0.7f);
  else if (v == 1)
    SetLodRangeModifier(1.0f);
  else if (v == 2)
    SetLodRangeModifier(1.5f);
}

void cVideoSettings::SetHDRSettings(const HDRSettings& record) {
  m_HDR = record;
  // With intensity 0.35 and second intensity 1.0 the sum less 1 is 0.35, which the clamp raises to
  // 0.5.
  m_HDR.exposure = Clamp(m_HDR.intensity + m_HDR.second_intensity - 1.0f, 0.5f, 2.5f);
}

void cVideoSettings::SetGraphicQuality(int32_t tier) {
  // Tier 4 fails this test, so choosing custom keeps the individual settings.
  if (tier != m_GraphicQuality && tier >= 0 && tier < 4) {
    const GraphicQualityPreset& preset = kGraphicQualityPresets[tier];
    // Kept from before the setter so that the shadow map is rebuilt only when the level really
    // changes.
    const int32_t oldShadows = m_Shadows;
    SetShadows(preset.shadows);
    const bool shadowsChanged = m_Shadows != oldShadows;
    SetDetailedTextures(preset.detailedTextures);
    SetLodLevel(preset.lodLevel);
    SetBump(preset.bump);
    SetShaderQuality(preset.shaderQuality);
    SetAntiAliasing(preset.antiAliasing);
    if (shadowsChanged) {
      ShadowMap::release();
      ShadowMap::init();
    }
    HdrBloom* bloom = RenderDevice::hdr_bloom;
    switch (preset.hdrMode) {
      case 0:
        m_HDR.enable = 0;
        m_HDR.bloom = 0;
        break;
      case 1:
        // Targets left from an earlier HDR run would show for a frame.
        if (!m_HDR.enable && bloom) bloom->clear_targets();
        m_HDR.enable = 1;
        m_HDR.bloom = 0;
        break;
      default:
        // Bloom may have been off while HDR was already on, so either switch being off calls for
        // clearing.
        if ((!m_HDR.enable || !m_HDR.bloom) && bloom) bloom->clear_targets();
        m_HDR.enable = 1;
        m_HDR.bloom = 1;
        break;
    }
    SetHDRSettings(m_HDR);
  }
  m_GraphicQuality = tier;
}

void cVideoSettings::DetectAdapterIfDue() {
  if (m_AutoDetectCount <= 0 && RenderDevice::device) {
    ApplyAdapterRating(RateAdapter());
    // A count of 0 becomes 1 and ends the detection; a negative count becomes 0, which leaves it
    // due once more. Without a device nothing is counted and it stays due.
    m_AutoDetectCount = m_AutoDetectCount < 0 ? 0 : m_AutoDetectCount + 1;
  }
}

// --- Adapter rating -------------------------------------------------------------------------

namespace {

// Blanks, then decimal digits up to the first other character. With stopAtX, an "x" there
// (the X-series names) reads as 10000.
int32_t ReadModelNumber(const char* text, bool stopAtX) {
  while (*text == ' ' || *text == '\t') ++text;
  int32_t n = 0;
  for (; *text; ++text) {
    if (stopAtX && *text == 'x') return 10000;
    if (*text < '0' || *text > '9') break;
    // Past six digits no model number exists; the rating is settled long before.
    if (n < 1000000) n = n * 10 + (*text - '0');
  }
  return n;
}

}  // namespace

int32_t RateAdapterDescription(const char* description, int32_t ps) {
  if (ps <= 11) return 0;
  if (ps <= 13) return 10;
  if (ps >= 30) return 80;
  std::string lower = description ? description : "";
  // The name searches and the x test compare lower-case letters. A null description is empty text
  // by now and rates 50.
  lower = win32::LowerAscii(lower);
  const char* text = lower.c_str();
  if (const char* geforce = std::strstr(text, "geforce")) {
    const char* fx = std::strstr(text, "fx");
    const int32_t n = ReadModelNumber(fx ? fx + 2 : geforce + 7, false);
    if (n <= 5200) return 25;
    // Integer steps: an FX 5700 gives 500 * 25 / 600 + 25 = 45, which is tier 1.
    if (n < 5800) return (n - 5200) * 25 / 600 + 25;
    if (n <= 6000) return (n - 5800) * 25 / 200 + 50;
    return 80;
  }
  if (const char* radeon = std::strstr(text, "radeon")) {
    const int32_t n = ReadModelNumber(radeon + 6, true);
    if (n < 8500) return 0;
    if (n < 9500) return (n - 8500) * 25 / 1000 + 25;
    if (n < 9800) return (n - 9500) * 25 / 300 + 25;
    return 80;
  }
  return 50;
}

int32_t TierOfAdapterRating(int32_t rating) {
  // Whole tens decide: 29 is still tier 0, 30 to 59 is tier 1, 60 to 79 tier 2, and 80 tier 3.
  const int32_t tenths = rating < 0 ? 0 : rating / 10;
  if (tenths <= 2) return 0;
  if (tenths <= 5) return 1;
  if (tenths <= 7) return 2;
  return 3;
}

int32_t cVideoSettings::RateAdapter() {
  IDirect3D9* d3d = RenderDevice::d3d;
  IDirect3DDevice9* device = RenderDevice::device;
  if (!d3d || !device) return 0;
  D3DDEVICE_CREATION_PARAMETERS creation;
  std::memset(&creation, 0, sizeof(creation));
  D3DADAPTER_IDENTIFIER9 identifier;
  // Zeroed so that a failed query leaves an empty description, which is rated like an unknown
  // name.
  std::memset(&identifier, 0, sizeof(identifier));
  D3DCAPS9 caps;
  std::memset(&caps, 0, sizeof(caps));
  if (device->GetCreationParameters(&creation) == D3D_OK)
    d3d->GetAdapterIdentifier(creation.AdapterOrdinal, 0, &identifier);
  device->GetDeviceCaps(&caps);
  identifier.Description[sizeof(identifier.Description) - 1] = '\0';
  const DWORD version = caps.PixelShaderVersion;
  // The major version is in the second byte and the minor in the lowest: version 2.0 gives 20.
  const int32_t ps = static_cast<int32_t>((version >> 8) & 0xFF) * 10 + static_cast<int32_t>(version & 0xFF);
  m_AdapterRating = RateAdapterDescription(identifier.Description, ps);
  return m_AdapterRating;
}

void cVideoSettings::ApplyAdapterRating(int32_t rating) {
  m_AdapterRating = rating < 0 ? 0 : rating;
  SetGraphicQuality(TierOfAdapterRating(m_AdapterRating));
}
