/*
 * Checks the video settings: the values for an empty store, what Save and Load do to each kind of
 * value, the display numbers derived from the sliders, and the presets behind each quality tier.
 * Loading and setting follow different rules, so a value written raw can end up where the setter
 * would not let it. The fixture also records neighbour calls, which lets the last test prove that
 * nothing was triggered.
 */
#include "tests/Game/Settings/SettingsFixture.h"

#include <cmath>
#include <vector>

#include "Engine/ar3d/HdrBloom.h"
#include "Engine/ar3d/NeighbourCalls.h"
#include "Engine/ar3d/RenderDeviceNeeds.h"
#include "Engine/ar3d/ShadowMap.h"
#include "Platform/d3d9/D3D9.h"
#include "Platform/d3d9/D3D9Backend.h"
#include "Platform/d3d9/NullD3D9.h"

namespace QM_FILE_LOCAL {

class VideoSettingsTest : public SettingsFixture {
protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    neighbour_calls_trace(true);
  }
  // QualityPresets points hdr_bloom at a local object that is gone by now, so the pointer must be
  // cleared before another test can follow it.
  void TearDown() override {
    RenderDevice::hdr_bloom = nullptr;
    neighbour_calls_trace(false);
    neighbour_calls_clear();
    SettingsFixture::TearDown();
  }

  // Copies the trace into strings, so the result stays valid after the trace is cleared.
  static std::vector<std::string> Calls() {
    std::vector<std::string> out;
    for (int i = 0; i < neighbour_call_count(); ++i) out.push_back(neighbour_call_at(i));
    return out;
  }
};

TEST_F(VideoSettingsTest, AnEmptyStoreWithoutADeviceGivesTheMissingValues) {
  cVideoSettings* v = cVideoSettings::GetInstance();
  EXPECT_EQ(v->GetResolution(), 4);
  EXPECT_EQ(v->GetFullscreen(), 1);
  EXPECT_EQ(v->GetBitdepth(), 1);
  EXPECT_EQ(v->GetShadows(), 2);
  // A missing Shadows value gives 2 without touching the mode. A stored non-zero value does set
  // it: a stored 1 gives mode 2 in the test of old records.
  EXPECT_EQ(v->GetShadowMode(), 0);  // left as the constructor set it
  EXPECT_EQ(v->GetBump(), 2);
  EXPECT_EQ(v->GetGamma(), 82);
  EXPECT_EQ(v->GetContrast(), 82);
  EXPECT_EQ(v->GetBrightness(), 82);
  EXPECT_EQ(v->GetGraphicQuality(), 1);
  EXPECT_EQ(v->GetLodLevel(), 1);
  EXPECT_EQ(v->GetHemisphericLighting(), 1);
  EXPECT_FLOAT_EQ(v->GetLodRangeModifier(), 1.0f);
  EXPECT_EQ(v->GetDynamicGrassDensity(), 25);
  EXPECT_EQ(v->GetAutoDetectCount(), 0);  // no device: no detection
  const HDRSettings hdr = v->GetHDRSettings();
  EXPECT_EQ(hdr.enable, 0);
  EXPECT_EQ(hdr.bloom, 0);
  EXPECT_FLOAT_EQ(hdr.threshold, 1.2f);
  EXPECT_FLOAT_EQ(hdr.gaussian_multiplier, 0.6f);
  EXPECT_FLOAT_EQ(hdr.exposure, 0.35f);
  EXPECT_FLOAT_EQ(hdr.intensity, 0.35f);
  EXPECT_FLOAT_EQ(hdr.second_intensity, 1.0f);
}

TEST_F(VideoSettingsTest, SaveAndLoadRoundTrip) {
  cVideoSettings* v = cVideoSettings::GetInstance();
  v->SetResolution(1);
  v->SetShadows(0);
  v->SetGammaB(0.75f);
  v->SetContrast(200);
  v->SetLodRangeModifier(0.994f);
  HDRSettings hdr = v->GetHDRSettings();
  hdr.enable = 1;
  hdr.intensity = 1.0f;
  hdr.second_intensity = 1.25f;
  v->SetHDRSettings(hdr);
  v->Save();
  // The store holds whole hundredths, rounded to the nearest: 0.994 becomes 99 and 0.995 becomes
  // 100.
  EXPECT_EQ(RawInt("VideoSettings", "LodRangeModifier"), 99);
  v->SetLodRangeModifier(0.995f);
  v->Save();
  EXPECT_EQ(RawInt("VideoSettings", "LodRangeModifier"), 100);
  EXPECT_EQ(RawType("VideoSettings", "GammaB"), REG_BINARY);
  cVideoSettings::DestroyInstance();
  v = cVideoSettings::GetInstance();
  EXPECT_EQ(v->GetResolution(), 1);
  EXPECT_EQ(v->GetShadows(), 0);
  EXPECT_EQ(v->GetShadowMode(), 0);
  EXPECT_FLOAT_EQ(v->GetGammaB(), 0.75f);
  EXPECT_EQ(v->GetContrast(), 200);
  EXPECT_EQ(v->GetHDRSettings().enable, 1);
  // The exposure does not come back as it was handed in: 0.35 went in with the record, and 1.25
  // comes out, the number set as second_intensity.
  EXPECT_FLOAT_EQ(v->GetHDRSettings().exposure, 1.25f);
  EXPECT_FLOAT_EQ(v->GetHDRSettings().second_intensity, 1.25f);
}

TEST_F(VideoSettingsTest, StoredValuesOutsideTheSettersRulesAndOldHdrRecords) {
  const int32_t five_hundred = 500, one = 1;
  const float stale = 2.0f;
  WriteRaw("VideoSettings", "LodRangeModifier", REG_BINARY, &five_hundred, 4);
  WriteRaw("VideoSettings", "HDR-enable", REG_BINARY, &one, 4);
  WriteRaw("VideoSettings", "HDR-exposure", REG_BINARY, &stale, 4);
  WriteRaw("VideoSettings", "HDR-intensity", REG_BINARY, &stale, 4);
  WriteRaw("VideoSettings", "Shadows", REG_BINARY, &one, 4);
  cVideoSettings* v = cVideoSettings::GetInstance();
  EXPECT_FLOAT_EQ(v->GetLodRangeModifier(), 5.0f);  // loaded unclamped
  EXPECT_EQ(v->GetShadowMode(), 2);
  // This record has only an enable flag, an exposure and an intensity. The flag is kept, but both
  // 2.0 values give way to the defaults. The absent threshold becomes 0, where a wholly empty
  // store gives 1.2.
  const HDRSettings hdr = v->GetHDRSettings();
  EXPECT_EQ(hdr.enable, 1);
  EXPECT_FLOAT_EQ(hdr.threshold, 0.0f);  // read without a presence test
  EXPECT_FLOAT_EQ(hdr.exposure, 0.35f);
  EXPECT_FLOAT_EQ(hdr.intensity, 0.35f);
  EXPECT_FLOAT_EQ(hdr.second_intensity, 1.0f);

  // The setter ignores a value out of range and does not clamp it: after 0.5, the 5.0 changes
  // nothing, although loading accepted the same number.
  v->SetLodRangeModifier(0.5f);
  v->SetLodRangeModifier(5.0f);
  EXPECT_FLOAT_EQ(v->GetLodRangeModifier(), 0.5f);
  HDRSettings defaults;
  SetHDRDefaults(defaults);
  v->SetHDRSettings(defaults);
  EXPECT_FLOAT_EQ(v->GetHDRSettings().exposure, 0.5f);  // 0.35 raised to the lower bound
}

TEST_F(VideoSettingsTest, StoredFloatsThatAreNoNumbersReadAsMissing) {
  const float notANumber = std::nanf(""), infinite = HUGE_VALF;
  WriteRaw("VideoSettings", "GammaB", REG_BINARY, &notANumber, 4);
  cVideoSettings* v = cVideoSettings::GetInstance();
  EXPECT_FLOAT_EQ(v->GetGammaB(), 0.0f);
  // A NaN left in GammaB would carry through the arithmetic into the display gamma.
  EXPECT_TRUE(std::isfinite(v->GetGammaValue()));
  v->SetGammaB(infinite);
  v->Save();
  v->Load();
  EXPECT_FLOAT_EQ(v->GetGammaB(), 0.0f);
}

TEST_F(VideoSettingsTest, DerivedDisplayValues) {
  // The rows fit these sums: contrast is 0.5 + c / 170, brightness is b / 170 - 0.5, and gamma is
  // 0.5 + 1.5 * t, where t is gamma / 255 + gammaB - 1 held between 0 and 1. For 51 and 1.2, t is
  // 0.2 + 0.2 = 0.4, which gives 1.1. For 255 and 1.5, t would be 1.5 and is held at 1, which
  // gives 2.0.
  struct Case {
    int32_t gamma;
    float gammaB;
    int32_t contrast, brightness;
    float gammaValue, contrastValue, brightnessValue;
  } cases[] = {
      {255, 1.0f, 255, 255, 2.0f, 2.0f, 1.0f}, {0, 0.5f, 0, 0, 0.5f, 0.5f, -0.5f},
      {0, 1.0f, 85, 85, 0.5f, 1.0f, 0.0f},     {51, 1.2f, 170, 170, 1.1f, 1.5f, 0.5f},
      {255, 1.5f, 0, 0, 2.0f, 0.5f, -0.5f},  // the gamma term is clamped
  };
  cVideoSettings* v = cVideoSettings::GetInstance();
  for (const Case& c : cases) {
    v->SetGamma(c.gamma);
    v->SetGammaB(c.gammaB);
    v->SetContrast(c.contrast);
    v->SetBrightness(c.brightness);
    EXPECT_NEAR(v->GetGammaValue(), c.gammaValue, 1e-5f) << c.gamma << " " << c.gammaB;
    EXPECT_NEAR(v->GetContrastValue(), c.contrastValue, 1e-5f) << c.contrast;
    EXPECT_NEAR(v->GetBrightnessValue(), c.brightnessValue, 1e-5f) << c.brightness;
  }
}

TEST_F(VideoSettingsTest, QualityPresets) {
  // from differs from tier in each row, because setting the current tier again applies nothing.
  // Tiers 2 and 3 differ only in their shadows.
  struct Case {
    int32_t from, tier;
    int32_t shadows, textures, lod, bump, shader, hemi, enable;
    float range;
  } cases[] = {
      {1, 0, 0, 2, 0, 0, 0, 0, 0, 0.7f},
      {0, 1, 1, 1, 1, 0, 4, 1, 0, 1.0f},
      {1, 2, 2, 0, 2, 1, 4, 1, 1, 1.5f},
      {1, 3, 3, 0, 2, 1, 4, 1, 1, 1.5f},
  };
  HdrBloom bloom;
  RenderDevice::hdr_bloom = &bloom;
  // A shader model 2 card: the shadow maps' set-up made again gives them a size.
  const DWORD ps = RenderDevice::caps.PixelShaderVersion, vs = RenderDevice::caps.VertexShaderVersion;
  RenderDevice::caps.PixelShaderVersion = D3DPS_VERSION(2, 0);
  RenderDevice::caps.VertexShaderVersion = D3DVS_VERSION(2, 0);
  cVideoSettings* v = cVideoSettings::GetInstance();
  for (const Case& c : cases) {
    ShadowMap::size = 0;
    // The field is written directly so that the preset of the starting tier is not applied.
    // Shadows and anti-aliasing then start at values the preset must change, and a zero map size
    // shows whether the set-up ran.
    v->m_GraphicQuality = c.from;
    v->SetShadows(c.tier == 0 ? 2 : 0);
    v->SetAntiAliasing(3);
    HDRSettings hdr = v->GetHDRSettings();
    hdr.enable = 0;
    v->SetHDRSettings(hdr);
    neighbour_calls_clear();
    v->SetGraphicQuality(c.tier);
    EXPECT_EQ(v->GetGraphicQuality(), c.tier);
    EXPECT_EQ(v->GetShadows(), c.shadows) << c.tier;
    EXPECT_EQ(v->GetShadowMode(), c.shadows ? 2 : 0) << c.tier;
    EXPECT_EQ(v->GetDetailedTextures(), c.textures) << c.tier;
    EXPECT_EQ(v->GetLodLevel(), c.lod) << c.tier;
    EXPECT_FLOAT_EQ(v->GetLodRangeModifier(), c.range) << c.tier;
    EXPECT_EQ(v->GetBump(), c.bump) << c.tier;
    EXPECT_EQ(v->GetShaderQuality(), c.shader) << c.tier;
    EXPECT_EQ(v->GetHemisphericLighting(), c.hemi) << c.tier;
    EXPECT_EQ(v->GetAntiAliasing(), 0) << c.tier;
    EXPECT_EQ(v->GetHDRSettings().enable, c.enable) << c.tier;
    EXPECT_EQ(v->GetHDRSettings().bloom, 0) << c.tier;
    EXPECT_NE(ShadowMap::size, 0) << c.tier << ": the shadow maps were set up again";
  }
  // The caps are shared with other tests. The checks above are EXPECT, which carry on after a
  // failure, so this restore is reached.
  RenderDevice::caps.PixelShaderVersion = ps;
  RenderDevice::caps.VertexShaderVersion = vs;
  // The same tier changes nothing else; a tier outside the table is only stored.
  v->SetShadows(0);
  // Cleared after SetShadows, so the empty trace at the end speaks only for the two tier changes
  // below. Shadows at 0 would become 3 if the preset of tier 3 were applied again.
  neighbour_calls_clear();
  v->SetGraphicQuality(3);
  EXPECT_EQ(v->GetShadows(), 0);
  v->SetGraphicQuality(7);
  EXPECT_EQ(v->GetGraphicQuality(), 7);
  EXPECT_EQ(v->GetShadows(), 0);
  EXPECT_TRUE(Calls().empty());
}

}  // namespace QM_FILE_LOCAL
