// The map's environment: its ambient light, its sun (one directional light), fog, sky and
// looping environment sound. Writers only change values and raise dirty flags; Apply alone
// carries what is pending to the main scene, the main view, the sky and the sound.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"
#include "Game/Map/GameFolderName.h"
#include "Game/Scenario/StoredFields.h"

class cFile;
struct EnvironmentBlock;
struct SkyPreset;

class cEnvironmentSettings : public SingletonBase<cEnvironmentSettings> {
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

  cEnvironmentSettings();
  ~cEnvironmentSettings();
  cEnvironmentSettings(const cEnvironmentSettings&) = delete;
  cEnvironmentSettings& operator=(const cEnvironmentSettings&) = delete;

  // Every value back to its default, every part pending. A new map is lit as the first sky of the
  // game data's list shows it; only without one do the built-in values stand.
  void SetDefaults();
  // The preset's sky, lights, fog and (when the game data knows it) sound, each part pending;
  // the brightness values stay, as presets carry none.
  void TakePreset(const SkyPreset& preset);
  void Apply();
  void ApplyLights();
  void ApplyFog();
  void ApplySky();
  void ApplySound();
  // The sun of the sky's scattering from the elevation the sky gives and this heading.
  void UpdateSunDirection();
  // Stops the environment sound at once and forgets its file.
  void StopSound();

  // The environment block of a scenario body (EnvironmentBlock). A block cut short or naming
  // a file outside the game folder is refused with an error giving its offset, and nothing
  // changes.
  int16_t Save(cFile& stream, const StoredContext& at) const;
  int16_t Load(cFile& stream, const StoredContext& at);
  // The values as the block stores them.
  EnvironmentBlock Block() const;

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

// The environment block as files store it, from version 3: the lights, the fog, the sky and
// sound names in fixed fields, the brightness values from version 10. Versions 32 to 71 end
// with a display record the block once carried: written with the video settings' defaults, so
// that their readers still take the block, and read and dropped.
struct EnvironmentBlock {
  float ambientColor[3] = {};
  float directionalColor[3] = {};
  float directionalHeading = 0.0f;
  float directionalPitch = 0.0f;
  uint8_t fogEnabled = 0;
  float fogColor[3] = {};
  float fogNear = 0.0f;
  float fogFar = 0.0f;
  char skyName[cEnvironmentSettings::kNameField] = {};
  char soundFile[cEnvironmentSettings::kNameField] = {};
  float ambientBrightness = 1.0f;
  float directionalBrightness = 1.0f;

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    if (at.version < cEnvironmentSettings::kFirstVersion) return;
    f("ambientColor", ambientColor);
    f("directionalColor", directionalColor);
    f("directionalHeading", directionalHeading);
    f("directionalPitch", directionalPitch);
    f("fogEnabled", fogEnabled);
    f("fogColor", fogColor);
    f("fogNear", fogNear);
    f("fogFar", fogFar);
    // A name field without a terminator gives its first 259 characters.
    f("skyName", skyName);
    f.Check(IsGameFolderName(skyName));
    f("soundFile", soundFile);
    f.Check(IsGameFolderName(soundFile));
    if (at.version >= cEnvironmentSettings::kBrightnessVersion) {
      f("ambientBrightness", ambientBrightness);
      f("directionalBrightness", directionalBrightness);
    }
    if (at.version >= cEnvironmentSettings::kFirstHdrVersion && at.version <= cEnvironmentSettings::kLastHdrVersion) {
      uint8_t hdrEnabled = 0, bloomEnabled = 0;
      float display[5] = {1.2f, 0.6f, 0.35f, 0.35f, 1.0f};
      f("hdrEnabled", hdrEnabled);
      f("bloomEnabled", bloomEnabled);
      f("display", display);
    }
  }
};
