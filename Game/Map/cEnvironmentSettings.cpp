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
#include "Framework/Base/Singleton.h"
#include "Framework/Base/cFile.h"
#include "Framework/Services/cSoundSystem.h"
#include "Framework/Text/cAssetSound.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Game/Map/GameFolderName.h"
#include "Game/Map/cSkyManager.h"
#include "Game/Session/StartupLogLine.h"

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

// --- The block's fields, little-endian -------------------------------------------------------
class BlockWriter {
public:
  explicit BlockWriter(cFile& s) : m_stream(s) {}
  void Float(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    const uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                          static_cast<uint8_t>(u >> 24)};
    Bytes(b, 4);
  }
  void Byte(uint8_t v) { Bytes(&v, 1); }
  // At most 259 characters and the terminator; the rest of the field is zero, never whatever
  // memory held.
  void Name(const cString& name) {
    uint8_t field[cEnvironmentSettings::kNameField] = {};
    const char* text = name.GetText();
    if (text) {
      size_t n = std::strlen(text);
      if (n > cEnvironmentSettings::kNameField - 1) n = cEnvironmentSettings::kNameField - 1;
      std::memcpy(field, text, n);
    }
    Bytes(field, sizeof field);
  }
  bool Ok() const { return m_ok; }

private:
  void Bytes(const void* p, int32_t n) {
    if (m_ok && m_stream.Write(p, n) != n) m_ok = false;
  }
  cFile& m_stream;
  bool m_ok = true;
};

class BlockReader {
public:
  explicit BlockReader(cFile& s) : m_stream(s) {}
  bool Float(float* v, const char* field) {
    uint8_t b[4];
    if (!Bytes(b, 4, field)) return false;
    const uint32_t u = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    std::memcpy(v, &u, 4);
    return true;
  }
  bool Byte(uint8_t* v, const char* field) { return Bytes(v, 1, field); }
  bool Colour(float* rgb, const char* field) {
    return Float(&rgb[0], field) && Float(&rgb[1], field) && Float(&rgb[2], field);
  }
  // The text up to the first NUL; a field without one gives its first 259 characters.
  bool Name(cString* out, const char* field) {
    char text[cEnvironmentSettings::kNameField];
    const int32_t at = m_offset;
    if (!Bytes(text, sizeof text, field)) return false;
    text[sizeof text - 1] = '\0';
    if (!IsGameFolderName(text)) return Refuse(field, at, "names a file outside the game folder");
    out->Assign(text);
    return true;
  }
  bool Skip(int32_t n, const char* field) {
    uint8_t scratch[cEnvironmentSettings::kHdrRecordSize];
    return Bytes(scratch, n, field);
  }

private:
  bool Bytes(void* p, int32_t n, const char* field) {
    if (m_stream.Read(p, n) != n) return Refuse(field, m_offset, "the block ends inside it");
    m_offset += n;
    return true;
  }
  bool Refuse(const char* field, int32_t offset, const char* reason) {
    const char* name = m_stream.GetName();
    StartupLogLine("ERROR: couldn't load the environment of %s: field %s at block offset %d %s\n",
                   name && *name ? name : "(stream)", field, offset, reason);
    return false;
  }
  cFile& m_stream;
  int32_t m_offset = 0;
};

}  // namespace

uint8_t EnvironmentColourByte(float component) {
  const float scaled = component * 255.0f;
  // Truncated toward zero; only the low eight bits are kept, and a value no integer holds
  // keeps none.
  if (!(scaled > -2147483520.0f && scaled < 2147483520.0f)) return 0;
  return static_cast<uint8_t>(static_cast<int32_t>(scaled));
}

cEnvironmentSettings* cEnvironmentSettings::GetInstance() { return Singleton<cEnvironmentSettings>::Get(); }
bool cEnvironmentSettings::HasInstance() { return Singleton<cEnvironmentSettings>::Has(); }
void cEnvironmentSettings::DestroyInstance() { Singleton<cEnvironmentSettings>::Destroy(); }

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
  const cSkyManager* skies = cSkyManager::GetInstance();
  m_skyName.Assign(skies->m_presets.size() > 0 ? skies->m_presets[0].file.GetText() : kFallbackSkyName);
  m_soundFile.Assign(kDefaultSoundFile);
  m_directionalBrightness = 1.0f;
  m_ambientBrightness = 1.0f;
  m_ambientDirty = m_directionalDirty = m_fogDirty = m_skyDirty = m_soundDirty = 1;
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

void cEnvironmentSettings::ApplyLights() {
  main_scene.remove_all_lights();
  UpdateSunDirection();

  Light* ambient = main_scene.add_light();
  ambient->init(LIGHT_AMBIENT);
  ambient->position = kLightPosition;
  ambient->reference_position = kLightPosition;
  ambient->brightness = m_ambientBrightness;
  ambient->set_cast_shadow(0);
  ambient->shadow_level = 0;
  for (int i = 0; i < 3; ++i) ambient->colour[i] = EnvironmentColourByte(m_ambientColor[i]);
  ambient->set_dirty();

  Light* sun = main_scene.add_light();
  sun->init(LIGHT_DIRECTIONAL);
  sun->position = kLightPosition;
  sun->reference_position = kLightPosition;
  sun->brightness = m_directionalBrightness;
  sun->set_cast_shadow(1);
  sun->shadow_level = 1;
  for (int i = 0; i < 3; ++i) sun->colour[i] = EnvironmentColourByte(m_directionalColor[i]);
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
  if (!cVorlAssetSystem::HasInstance()) return;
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
  if (cSoundSystem::HasInstance()) cSoundSystem::GetInstance()->StopAtmosphere(0, 0);
  m_soundFile.Assign("");
}

int cEnvironmentSettings::Save(cFile& stream, int32_t version) const {
  if (version < kFirstVersion) return 0;
  BlockWriter w(stream);
  for (float c : m_ambientColor) w.Float(c);
  for (float c : m_directionalColor) w.Float(c);
  w.Float(m_directionalHeading);
  w.Float(m_directionalPitch);
  w.Byte(m_fogEnabled);
  for (float c : m_fogColor) w.Float(c);
  w.Float(m_fogNear);
  w.Float(m_fogFar);
  w.Name(m_skyName);
  w.Name(m_soundFile);
  if (version >= kBrightnessVersion) {
    w.Float(m_ambientBrightness);
    w.Float(m_directionalBrightness);
  }
  if (version >= kFirstHdrVersion && version <= kLastHdrVersion) {
    // The readers of these versions expect the display record the block once carried: the
    // video settings' defaults keep such a block readable.
    w.Byte(0);
    w.Byte(0);
    for (float v : {1.2f, 0.6f, 0.35f, 0.35f, 1.0f}) w.Float(v);
  }
  return w.Ok() ? 0 : -1;
}

int cEnvironmentSettings::Load(cFile& stream, int32_t version) {
  if (version < kFirstVersion) return 0;
  // Read whole into a copy first, so that a refused block changes nothing.
  struct Block {
    float ambient[3], directional[3], heading, pitch;
    uint8_t fogOn;
    float fog[3], fogNear, fogFar;
    cString sky, sound;
    float ambientBrightness = 1.0f, directionalBrightness = 1.0f;
  } b;
  BlockReader r(stream);
  if (!r.Colour(b.ambient, "ambient colour") || !r.Colour(b.directional, "directional colour") ||
      !r.Float(&b.heading, "directional heading") || !r.Float(&b.pitch, "directional pitch") ||
      !r.Byte(&b.fogOn, "fog on") || !r.Colour(b.fog, "fog colour") || !r.Float(&b.fogNear, "fog near") ||
      !r.Float(&b.fogFar, "fog far") || !r.Name(&b.sky, "sky name") || !r.Name(&b.sound, "sound file"))
    return -1;
  if (version >= kBrightnessVersion && (!r.Float(&b.ambientBrightness, "ambient brightness") ||
                                        !r.Float(&b.directionalBrightness, "directional brightness")))
    return -1;
  if (version >= kFirstHdrVersion && version <= kLastHdrVersion && !r.Skip(kHdrRecordSize, "display HDR settings"))
    return -1;

  for (int i = 0; i < 3; ++i) {
    m_ambientColor[i] = b.ambient[i];
    m_directionalColor[i] = b.directional[i];
    m_fogColor[i] = b.fog[i];
  }
  m_directionalHeading = b.heading;
  m_directionalPitch = b.pitch;
  m_fogEnabled = b.fogOn;
  m_fogNear = b.fogNear;
  m_fogFar = b.fogFar;
  m_skyName = b.sky;
  m_soundFile = b.sound;
  m_ambientBrightness = b.ambientBrightness;
  m_directionalBrightness = b.directionalBrightness;
  m_ambientDirty = m_directionalDirty = m_fogDirty = m_skyDirty = m_soundDirty = 1;
  return 0;
}
