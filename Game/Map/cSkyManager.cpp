/*
 * Turns the Sky elements of a game data document into a list of presets and copies one of them
 * into the environment settings on request. The constructor fills the list and each later Load
 * replaces it whole, so an index is good only until the next Load.
 */
#include "Game/Map/cSkyManager.h"

#include <cstring>

#include "Framework/Base/cXMLFile.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/GameData/cGameDataDocument.h"
#include "Game/Map/GameFolderName.h"
#include "Game/Map/cEnvSoundManager.h"
#include "Game/Map/cEnvironmentSettings.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

// Scales a colour channel from the file's 0 to 255 down to 0 to 1, so 51 becomes 0.2.
float Channel(cXMLFile& xml, XmlElement* e, const char* name) {
  return static_cast<float>(xml.GetAttributeFloat(e, name)) / 255.0f;
}

// A missing attribute becomes an empty string, so cString is never built from a null pointer here.
cString Text(cXMLFile& xml, XmlElement* e, const char* name) {
  const char* text = xml.GetAttribute(e, name);
  return cString(text ? text : "");
}

}  // namespace

cSkyManager::cSkyManager() { Load(nullptr); }
cSkyManager::~cSkyManager() = default;

void cSkyManager::Load(const char* path) {
  while (!m_presets.empty()) m_presets.pop_back();
  const EnvironmentElements found = ReadEnvironmentElements(path, "Sky");
  if (!found.xml) return;
  cXMLFile& xml = *found.xml;
  for (XmlElement* e : found.elements) {
    SkyPreset p;
    const char* fog = xml.GetAttribute(e, "fog");
    // Only the exact lower-case word "on" enables fog; a missing attribute or another spelling
    // gives 0.
    p.fogEnabled = fog && std::strcmp(fog, "on") == 0 ? 1 : 0;
    const char* text = xml.GetAttribute(e, "text");
    // An element without a text shows its sky name in the editor's list.
    p.sound = Text(xml, e, "sound");
    p.file = Text(xml, e, "file");
    p.text = text ? cTextLibrary::GetInstance()->GetText(text) : p.file.GetText();
    // A skipped element leaves no gap: if the second of three is dropped, the third becomes index
    // 1, so indexes follow m_presets and not the file.
    if (!IsGameFolderName(p.file.GetText())) continue;
    const char* ambient[3] = {"ambient_red", "ambient_green", "ambient_blue"};
    const char* directional[3] = {"dir_red", "dir_green", "dir_blue"};
    const char* fogColour[3] = {"fog_red", "fog_green", "fog_blue"};
    for (int i = 0; i < 3; ++i) {
      p.ambientColor[i] = Channel(xml, e, ambient[i]);
      p.directionalColor[i] = Channel(xml, e, directional[i]);
      p.fogColor[i] = Channel(xml, e, fogColour[i]);
    }
    p.directionalHeading = static_cast<float>(xml.GetAttributeFloat(e, "dir_h")) * kRadiansPerDegree;
    p.directionalPitch = static_cast<float>(xml.GetAttributeFloat(e, "dir_v")) * kRadiansPerDegree;
    p.fogNear = static_cast<float>(xml.GetAttributeFloat(e, "fog_near"));
    p.fogFar = static_cast<float>(xml.GetAttributeFloat(e, "fog_far"));
    m_presets.push_back(p);
  }
}

bool cSkyManager::ApplyPreset(int16_t index) {
  if (index < 0 || static_cast<size_t>(index) >= m_presets.size()) return false;
  cEnvironmentSettings* s = cEnvironmentSettings::GetInstance();
  s->TakePreset(m_presets[static_cast<size_t>(index)]);
  s->Apply();
  return true;
}
