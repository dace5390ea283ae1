// The display and rendering options in the registry section "VideoSettings": screen, anti-
// aliasing, texture detail, shadows, reflections, bump and shader quality, gamma, level of
// detail, the HDR post effect and the graphic quality tier with its automatic detection.
// Some setters couple values (shader quality and hemispheric lighting, level of detail and
// the range modifier, HDR intensities and exposure) and the tier applies a preset.
#pragma once

#include <cstdint>

#include "Engine/ar3d/GameNeeds.h"
#include "Game/Map/cTerrainTextureDetail.h"
#include "Game/Settings/Settings.h"
#include "Game/Settings/SettingsFields.h"

// One row of the graphic quality presets, by tier 0 to 3.
struct GraphicQualityPreset {
  int32_t shadows;
  int32_t detailedTextures;
  int32_t lodLevel;
  int32_t bump;
  int32_t shaderQuality;
  int32_t hdrMode;  // 0 off, 1 on without bloom, 2 on with bloom
  int32_t antiAliasing;
};
extern const GraphicQualityPreset kGraphicQualityPresets[4];

// The HDR record's defaults: off, threshold 1.2, gaussian multiplier 0.6, exposure and
// intensity 0.35, second intensity 1.0.
void SetHDRDefaults(HDRSettings& record);

// The adapter's rating, 0 to 80, from its pixel-shader version (major x 10 + minor) and the
// description text the device reports.
int32_t RateAdapterDescription(const char* description, int32_t pixelShaderVersion);
// The tier 0 to 3 that a rating chooses.
int32_t TierOfAdapterRating(int32_t rating);

// The terrain catalogue reads the texture detail through cTerrainTextureDetail while the settings
// exist.
class cVideoSettings : public SettingsImp<cVideoSettings, RegistryStoragePolicy<cVideoSettings>, SaveOnCommand>,
                       public cTerrainTextureDetail {
public:
  static cVideoSettings* GetInstance();
  static void DestroyInstance();
  static const char* SectionName() { return "VideoSettings"; }

  void Save() override { SaveSettingsFields(*this); }
  void Load() override { LoadSettingsFields(*this); }
  // Values with a stated range are taken only within it: a resolution index past the mode
  // table, say, would otherwise end the program at the first mode change.
  template <class F>
  void Fields(F& f) {
    f.IntIn("Resolution", m_Resolution, 0, 5, 4);
    f.Int("Fullscreen", m_Fullscreen, 1);
    f.IntIn("DetailedTextures", m_DetailedTextures, 0, 2, 0);
    f.Int("Bitdepth", m_Bitdepth, 1);
    // A stored shadow level sets the shadow mode with it; a missing one leaves the mode.
    if (F::kReading && !f.Has("Shadows")) {
      m_Shadows = 2;
    } else {
      f.IntIn("Shadows", m_Shadows, 0, 3, 2);
      if (F::kReading) m_ShadowMode = m_Shadows != 0 ? 2 : 0;
    }
    f.Int("Blood", m_Blood, 1);
    f.Int("Cursor", m_Cursor, 1);
    f.Int("Sceneglow", m_Sceneglow, 1);
    f.Int("NoTwoSidedStencil", m_NoTwoSidedStencil, 0);
    f.Int("DebugShadowVolume", m_DebugShadowVolume, 0);
    f.IntIn("Reflection", m_Reflection, 0, 2, 1);
    f.IntIn("Bump", m_Bump, 0, 2, 2);
    f.Int("ShaderQuality", m_ShaderQuality, 1);
    f.IntIn("Gamma", m_Gamma, 0, 255, 82);
    f.Float("GammaB", m_GammaB, 1.0f);
    f.Percent("LodRangeModifier", m_LodRangeModifier, 100);
    if (F::kReading && !f.Has("HDR-enable")) {
      SetHDRDefaults(m_HDR);
    } else {
      f.Switch("HDR-enable", m_HDR.enable);
      f.Switch("HDR-bloom", m_HDR.bloom);
      f.Float("HDR-threshold", m_HDR.threshold);
      f.Float("HDR-exposure", m_HDR.exposure);
      f.Float("HDR-gaussian_multi", m_HDR.gaussian_multiplier);
      f.Float("HDR-intensity", m_HDR.intensity, m_HDR.exposure);
      if (F::kReading && !f.Has("HDR-intensityB")) {
        // Written before the intensities existed: start them afresh.
        m_HDR.exposure = 0.35f;
        m_HDR.intensity = 0.35f;
        m_HDR.second_intensity = 1.0f;
      } else {
        f.Float("HDR-intensityB", m_HDR.second_intensity);
      }
    }
    f.IntIn("GraphicQuality", m_GraphicQuality, 0, 4, 1);  // 4: custom, no preset
    f.IntIn("LodLevel", m_LodLevel, 0, 2, 1);
    f.Int("HemisphericLighting", m_HemisphericLighting, 1);
    f.Int("AutoDetectCount", m_AutoDetectCount, 0);
    if (F::kReading) DetectAdapterIfDue();
    // After the detection: the player's own choices win over the preset's.
    f.IntIn("AntiAliasing", m_AntiAliasing, 0, 3, 0);
    f.IntIn("Contrast", m_Contrast, 0, 255, 82);
    f.IntIn("Brightness", m_Brightness, 0, 255, 82);
    f.KeepInt("dynamic_grass_density", m_dynamic_grass_density);
  }

  int32_t GetResolution() const { return m_Resolution; }
  int32_t GetFullscreen() const { return m_Fullscreen; }
  int32_t GetAntiAliasing() const { return m_AntiAliasing; }
  int32_t GetDetailedTextures() const { return m_DetailedTextures; }
  int32_t GetTerrainTextureDetail() const override { return m_DetailedTextures; }
  int32_t GetBitdepth() const { return m_Bitdepth; }
  int32_t GetShadows() const { return m_Shadows; }
  int32_t GetBlood() const { return m_Blood; }
  int32_t GetCursor() const { return m_Cursor; }
  int32_t GetSceneglow() const { return m_Sceneglow; }
  int32_t GetNoTwoSidedStencil() const { return m_NoTwoSidedStencil; }
  int32_t GetReflection() const { return m_Reflection; }
  int32_t GetBump() const { return m_Bump; }
  int32_t GetShaderQuality() const { return m_ShaderQuality; }
  int32_t GetGraphicQuality() const { return m_GraphicQuality; }
  int32_t GetShadowMode() const { return m_ShadowMode; }
  int32_t GetGamma() const { return m_Gamma; }
  float GetGammaB() const { return m_GammaB; }
  int32_t GetContrast() const { return m_Contrast; }
  int32_t GetBrightness() const { return m_Brightness; }
  float GetLodRangeModifier() const { return m_LodRangeModifier; }
  int32_t GetLodLevel() const { return m_LodLevel; }
  HDRSettings GetHDRSettings() const { return m_HDR; }
  int32_t GetHemisphericLighting() const { return m_HemisphericLighting; }
  int32_t GetAutoDetectCount() const { return m_AutoDetectCount; }
  int32_t GetDynamicGrassDensity() const { return m_dynamic_grass_density; }
  int32_t GetAdapterRating() const { return m_AdapterRating; }

  // What the device's gamma ramp is made from.
  float GetGammaValue() const;
  float GetContrastValue() const;
  float GetBrightnessValue() const;
  // Hands the gamma value of "Gamma" and "GammaB" to the render device; the caller applies
  // the ramp.
  void ComputeGamma() const;

  void SetResolution(int32_t v) { m_Resolution = v; }
  void SetFullscreen(int32_t v) { m_Fullscreen = v; }
  void SetAntiAliasing(int32_t v) { m_AntiAliasing = v; }
  void SetDetailedTextures(int32_t v) { m_DetailedTextures = v; }
  void SetBitdepth(int32_t v) { m_Bitdepth = v; }
  void SetBlood(int32_t v) { m_Blood = v; }
  void SetCursor(int32_t v) { m_Cursor = v; }
  void SetSceneglow(int32_t v) { m_Sceneglow = v; }
  void SetNoTwoSidedStencil(int32_t v) { m_NoTwoSidedStencil = v; }
  void SetReflection(int32_t v) { m_Reflection = v; }
  void SetBump(int32_t v) { m_Bump = v; }
  void SetGamma(int32_t v) { m_Gamma = v; }
  void SetGammaB(float v) { m_GammaB = v; }
  void SetContrast(int32_t v) { m_Contrast = v; }
  void SetBrightness(int32_t v) { m_Brightness = v; }
  void SetHemisphericLighting(int32_t v) { m_HemisphericLighting = v; }
  void SetAutoDetectCount(int32_t v) { m_AutoDetectCount = v; }
  void SetDynamicGrassDensity(int32_t v) { m_dynamic_grass_density = v; }

  // Also the shadow mode: 2 with shadows, 0 without.
  void SetShadows(int32_t v);
  // Hemispheric lighting comes with shader quality 2 and above.
  void SetShaderQuality(int32_t v);
  // Kept only within 0.25 to 4.0.
  void SetLodRangeModifier(float x);
  // Levels 0, 1, 2 set the range modifier to 0.7, 1.0, 1.5.
  void SetLodLevel(int32_t v);
  // The exposure follows the two intensities (their sum less 1, within 0.5 to 2.5).
  void SetHDRSettings(const HDRSettings& record);
  // Applies the tier's preset when it differs from the current one; stores the tier always.
  void SetGraphicQuality(int32_t tier);

  // The adapter of the render device, rated 0 to 80; 0 without a device.
  int32_t RateAdapter();
  void ApplyAdapterRating(int32_t rating);

  int32_t m_Resolution = 4;  // 0 640x480 ... 5 1600x1200
  int32_t m_Fullscreen = 1;
  int32_t m_AntiAliasing = 0;
  int32_t m_DetailedTextures = 0;
  int32_t m_Bitdepth = 0;  // 0 16-bit, otherwise 32-bit
  int32_t m_Shadows = 0;
  int32_t m_Blood = 0;
  int32_t m_Cursor = 0;
  int32_t m_Sceneglow = 0;
  int32_t m_NoTwoSidedStencil = 0;
  int32_t m_DebugShadowVolume = 0;
  int32_t m_Reflection = 1;
  int32_t m_Bump = 1;
  int32_t m_ShaderQuality = 1;
  int32_t m_ShadowMode = 0;
  int32_t m_Gamma = 1;
  float m_GammaB = 1.0f;
  int32_t m_Contrast = 1;
  int32_t m_Brightness = 0;
  float m_LodRangeModifier = 1.0f;
  int32_t m_LodLevel = 1;
  HDRSettings m_HDR;
  int32_t m_GraphicQuality = 2;
  int32_t m_HemisphericLighting = 0;
  int32_t m_AutoDetectCount = 0;
  int32_t m_AdapterRating = 0;
  int32_t m_dynamic_grass_density = 25;

private:
  // Rates the adapter and applies its tier while the stored count asks for it.
  void DetectAdapterIfDue();
  friend class SettingsImp<cVideoSettings, RegistryStoragePolicy<cVideoSettings>, SaveOnCommand>;
  cVideoSettings();
  ~cVideoSettings() override;
};
