// The map's environment: its ambient light, its sun (one directional light), fog, sky and
// looping environment sound. Writers only change values and raise dirty flags; Apply alone
// carries what is pending to the main scene, the main view, the sky and the sound.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"

class cFile;

class cEnvironmentSettings {
public:
  enum {
    // The first file version with an environment block, the first with brightness values, and
    // the versions whose block ends with a display HDR record that is read and dropped.
    kFirstVersion = 3,
    kBrightnessVersion = 10,
    kFirstHdrVersion = 32,
    kLastHdrVersion = 71,
    kNameField = 260,
    kHdrRecordSize = 22,
    // What a block written now holds.
    kBlockSize = 581,
  };
  static constexpr const char* kDefaultSoundFile = "Assets\\Sounds\\Ambient\\Grasslands.wav";
  // The sky when the game data offers no preset.
  static constexpr const char* kFallbackSkyName = "Clear";
  static constexpr const char* kSoundAssetTag = "snd_envsound";

  static cEnvironmentSettings* GetInstance();
  static bool HasInstance();
  static void DestroyInstance();

  cEnvironmentSettings();
  ~cEnvironmentSettings();
  cEnvironmentSettings(const cEnvironmentSettings&) = delete;
  cEnvironmentSettings& operator=(const cEnvironmentSettings&) = delete;

  // Every value back to its default, every part pending.
  void SetDefaults();
  void Apply();
  void ApplyLights();
  void ApplyFog();
  void ApplySky();
  void ApplySound();
  // The sun of the sky's scattering from the elevation the sky gives and this heading.
  void UpdateSunDirection();
  // Stops the environment sound at once and forgets its file.
  void StopSound();

  // The environment block of a scenario body. Save gives 0, or -1 when the stream took fewer
  // bytes; for versions 32 to 71 it ends with a default display record, which Load skips. Load gives 0, or -1 when the block is cut short or names a file outside the game
  // folder: then an error names the field and its offset, and nothing changes. Below version 3
  // neither touches the stream.
  int Save(cFile& stream, int32_t version) const;
  int Load(cFile& stream, int32_t version);

  // Never null: an empty name gives "".
  const char* GetSkyName() const { return m_skyName.GetText() ? m_skyName.GetText() : ""; }
  const char* GetSoundFile() const { return m_soundFile.GetText() ? m_soundFile.GetText() : ""; }

  float m_ambientColor[3];
  float m_directionalColor[3];
  float m_directionalHeading;
  float m_directionalPitch;
  uint8_t m_fogEnabled;
  float m_fogColor[3];
  float m_fogNear;
  float m_fogFar;
  cString m_skyName;
  cString m_soundFile;
  float m_directionalBrightness;
  float m_ambientBrightness;
  uint8_t m_ambientDirty = 0;
  uint8_t m_directionalDirty = 0;
  uint8_t m_fogDirty = 0;
  uint8_t m_skyDirty = 0;
  uint8_t m_soundDirty = 0;
};

// A colour component as the engine and the files take it: times 255, truncated, low 8 bits.
uint8_t EnvironmentColourByte(float component);
