#include "Game/Map/cEnvironmentSettings.h"
#include "Game/Map/cMapListener.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "Engine/LightSys.h"
#include "Engine/ar3d/ColorRGBA.h"
#include "Engine/ar3d/Fog.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/View.h"
#include "Framework/Base/cFile.h"
#include "Framework/Services/cSoundSystem.h"
#include "Framework/Text/cAssetSound.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Game/Map/GameFolderName.h"
#include "Game/Map/cEnvSoundManager.h"
#include "Game/Map/cSkyManager.h"
#include "Game/Scenario/StartupLogLine.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDefaultAngle = 0.8726646f;  // 50 degrees
constexpr float kFogOffNear = 59000.0f;
constexpr float kFogOffFar = 60000.0f;
const D3DVECTOR kLightPosition = {60.0f, 60.0f, 360.0f};

// The sample slot that a fading environment sound keeps while the asset takes the next file.
// Made once, beside the asset library, so that its index is one no asset uses.
std::unique_ptr<cAssetSound>& SpareSound() {
  static std::unique_ptr<cAssetSound> spare;
  return spare;
}

// A name as the block's field holds it: at most 259 characters and the terminator; the rest of
// the field is zero, never whatever memory held.
void NameField(char (&field)[cEnvironmentSettings::kNameField], const cString& name) {
  std::memset(field, 0, sizeof field);
  if (const char* text = name.GetText()) {
    size_t n = std::strlen(text);
    if (n > sizeof field - 1) n = sizeof field - 1;
    std::memcpy(field, text, n);
  }
}

// The light and fog a sky's preset and a stored block both carry, under the same names.
template <typename Light>
void TakeLight(cEnvironmentSettings& to, const Light& from) {
  for (int i = 0; i < 3; ++i) {
    to.m_ambientColor[i] = from.ambientColor[i];
    to.m_directionalColor[i] = from.directionalColor[i];
    to.m_fogColor[i] = from.fogColor[i];
  }
  to.m_directionalHeading = from.directionalHeading;
  to.m_directionalPitch = from.directionalPitch;
  to.m_fogEnabled = from.fogEnabled;
  to.m_fogNear = from.fogNear;
  to.m_fogFar = from.fogFar;
}

}  // namespace

uint8_t EnvironmentColourByte(float component) {
  const float scaled = component * 255.0f;
  // Truncated toward zero; only the low eight bits are kept, and a value no integer holds
  // keeps none.
  if (!(scaled > -2147483520.0f && scaled < 2147483520.0f)) return 0;
  return static_cast<uint8_t>(static_cast<int32_t>(scaled));
}

cEnvironmentSettings::cEnvironmentSettings() { SetDefaults(); }

cEnvironmentSettings::~cEnvironmentSettings() {
  StopSound();
  SpareSound().reset();
}

void cEnvironmentSettings::SetDefaults() {
  const float ambient[3] = {0.85f, 0.75f, 0.65f};
  const float directional[3] = {0.6f, 0.55f, 0.5f};
  for (int i = 0; i < 3; ++i) {
    m_ambientColor[i] = ambient[i];
    m_directionalColor[i] = directional[i];
    m_fogColor[i] = 0.25f;
  }
  m_directionalHeading = kDefaultAngle;
  m_directionalPitch = kDefaultAngle;
  m_fogEnabled = 0;
  m_fogNear = kFogOffNear;
  m_fogFar = kFogOffFar;
  m_skyName.Assign(kFallbackSkyName);
  m_soundFile.Assign(kDefaultSoundFile);
  m_directionalBrightness = 1.0f;
  m_ambientBrightness = 1.0f;
  m_ambientDirty = m_directionalDirty = m_fogDirty = m_skyDirty = m_soundDirty = 1;
  const cSkyManager* skies = cSkyManager::GetInstance();
  if (!skies->m_presets.empty()) TakePreset(skies->m_presets[0]);
}

void cEnvironmentSettings::TakePreset(const SkyPreset& p) {
  m_skyName = p.file;
  TakeLight(*this, p);
  m_ambientDirty = m_directionalDirty = m_fogDirty = m_skyDirty = 1;
  const cEnvSoundManager* sounds = cEnvSoundManager::GetInstance();
  const int16_t sound = sounds->FindByTag(p.sound);
  if (sound >= 0) {
    m_soundFile = sounds->m_entries[static_cast<size_t>(sound)].file;
    m_soundDirty = 1;
  }
}

void cEnvironmentSettings::Apply() {
  if (m_ambientDirty || m_directionalDirty) {
    ApplyLights();
    m_ambientDirty = m_directionalDirty = 0;
  }
  if (m_fogDirty) {
    ApplyFog();
    m_fogDirty = 0;
  }
  if (m_skyDirty) {
    ApplySky();
    m_skyDirty = 0;
  }
  if (m_soundDirty) {
    ApplySound();
    m_soundDirty = 0;
  }
}

namespace {
// One of the map's two lights, at the position both stand at; `shadows` both casts them and
// sets their level.
Light* AddMapLight(int32_t kind, float brightness, const float (&colour)[3], int32_t shadows) {
  Light* light = main_scene.add_light();
  light->init(kind);
  light->position = kLightPosition;
  light->reference_position = kLightPosition;
  light->brightness = brightness;
  light->set_cast_shadow(shadows);
  light->shadow_level = shadows;
  for (int i = 0; i < 3; ++i) light->colour[i] = EnvironmentColourByte(colour[i]);
  return light;
}
}  // namespace

void cEnvironmentSettings::ApplyLights() {
  main_scene.remove_all_lights();
  UpdateSunDirection();

  AddMapLight(LIGHT_AMBIENT, m_ambientBrightness, m_ambientColor, 0)->set_dirty();

  // The sun alone casts shadows.
  Light* sun = AddMapLight(LIGHT_DIRECTIONAL, m_directionalBrightness, m_directionalColor, 1);
  sun->heading = m_directionalHeading;
  sun->pitch = m_directionalPitch;
  sun->set_dirty();

  main_scene.set_shadow_volumes(0);
  RenderDevice::apply_video_gamma();
}

void cEnvironmentSettings::UpdateSunDirection() {
  if (!LightSys::scattering()) return;
  ScatteringParameters& s = light_sys.current.scattering;
  const float a = (90.0f - s.values[SCATTER_SUN_ANGLE]) * kRadiansPerDegree;
  const float h = m_directionalHeading;
  s.values[SCATTER_SUN_DIRECTION + 0] = std::cos(a) * std::cos(h);
  s.values[SCATTER_SUN_DIRECTION + 1] = std::cos(a) * std::sin(h);
  s.values[SCATTER_SUN_DIRECTION + 2] = -std::sin(a);
}

void cEnvironmentSettings::ApplyFog() {
  // Fog "off" is a white fog too far away to be seen: the view keeps fog on either way.
  if (m_fogEnabled) {
    const ColorRGBA colour(EnvironmentColourByte(m_fogColor[0]), EnvironmentColourByte(m_fogColor[1]),
                           EnvironmentColourByte(m_fogColor[2]), 255);
    main_view.set_fog_color(&colour);
    main_view.set_fog_mode(FOG_DEVICE);
    main_view.set_fog_range(m_fogNear, m_fogFar);
  } else {
    const ColorRGBA white(255, 255, 255, 255);
    main_view.set_fog_color(&white);
    main_view.set_fog_mode(FOG_DEVICE);
    main_view.set_fog_range(kFogOffNear, kFogOffFar);
  }
  main_view.enable_fog(true);
}

void cEnvironmentSettings::ApplySky() { cMapListeners::SkyChanged(); }

void cEnvironmentSettings::ApplySound() {
  cAsset* asset = cVorlAssetSystem::GetInstance()->FindAsset(kSoundAssetTag);
  if (!asset || asset->GetKind() != kAssetSound) return;
  cAssetSound* sound = static_cast<cAssetSound*>(asset);
  cSoundSystem* system = cSoundSystem::GetInstance();
  const bool looping = sound->m_Category == kSoundAtmosphere && system->IsAtmospherePlaying();
  if (looping && sound->m_Path.Compare(m_soundFile, false) == 0) {
    // The same sound keeps playing: taking its file again would cut it off.
    sound->Play();
    return;
  }
  if (looping && sound->m_Fade > 0) {
    // The playing sound fades out in the spare slot while the asset's slot takes the new file;
    // the sound system starts that one when the fade ends.
    std::unique_ptr<cAssetSound>& spare = SpareSound();
    if (!spare) {
      spare = std::make_unique<cAssetSound>();
      spare->Init(kSoundAssetTag, "", false, sound->m_Category, sound->m_CacheMode, sound->m_Priority, sound->m_Fade);
    }
    std::swap(sound->m_Sample, spare->m_Sample);
  }
  sound->SetFile(GetSoundFile(), false);
  sound->Play();
}

void cEnvironmentSettings::StopSound() {
  // The data tools build environments with no sound system.
  if (cSoundSystem::HasInstance()) cSoundSystem::GetInstance()->StopAtmosphere(0, 0);
  m_soundFile.Assign("");
}

EnvironmentBlock cEnvironmentSettings::Block() const {
  EnvironmentBlock b;
  for (int i = 0; i < 3; ++i) {
    b.ambientColor[i] = m_ambientColor[i];
    b.directionalColor[i] = m_directionalColor[i];
    b.fogColor[i] = m_fogColor[i];
  }
  b.directionalHeading = m_directionalHeading;
  b.directionalPitch = m_directionalPitch;
  b.fogEnabled = m_fogEnabled;
  b.fogNear = m_fogNear;
  b.fogFar = m_fogFar;
  NameField(b.skyName, m_skyName);
  NameField(b.soundFile, m_soundFile);
  b.ambientBrightness = m_ambientBrightness;
  b.directionalBrightness = m_directionalBrightness;
  return b;
}

int16_t cEnvironmentSettings::Save(cFile& stream, const StoredContext& at) const {
  return WriteRecord(stream, Block(), at);
}

int16_t cEnvironmentSettings::Load(cFile& stream, const StoredContext& at) {
  // Read whole into a copy first, so that a refused block changes nothing. The brightness
  // values of blocks too old to hold them are 1.
  EnvironmentBlock b = Block();
  b.ambientBrightness = b.directionalBrightness = 1.0f;
  const int32_t start = stream.Seek(0, 1);
  const int16_t status = ReadRecord(stream, b, at);
  if (status != kStoredOk) {
    const char* name = stream.GetName();
    StartupLogLine("ERROR: couldn't load the environment of %s: at block offset %d %s\n",
                   name && *name ? name : "(stream)", stream.Seek(0, 1) - start,
                   status == kStoredBadValue ? "a name names a file outside the game folder" : "the block ends early");
    return status;
  }
  if (at.version < kFirstVersion) return kStoredOk;
  TakeLight(*this, b);
  m_skyName.Assign(b.skyName);
  m_soundFile.Assign(b.soundFile);
  m_ambientBrightness = b.ambientBrightness;
  m_directionalBrightness = b.directionalBrightness;
  m_ambientDirty = m_directionalDirty = m_fogDirty = m_skyDirty = m_soundDirty = 1;
  return kStoredOk;
}
