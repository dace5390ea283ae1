// The editor's export of the running map as an object scene: the view part from the main view
// and the map's environment, then one actor line per object, attachment and feature, and one
// particle line per live terrain particle effect.
#include <algorithm>
#include <string>

#include "Engine/ParticleEffect.h"
#include "Engine/ar3d/Actor.h"
#include "Framework/Base/cFile.h"
#include "Game/Map/cEnvironmentSettings.h"
#include "Game/MapDrawing/cObjectScene.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cFeatureInstance.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Displays/cMapObjectDisplay.h"
#include "Game/Objects/cTerrainParticleInstanceManager.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cSide.h"
#include "Game/Scenario/GameMode.h"

namespace {

const int32_t kNoSideColour = 8;

D3DCOLOR ColourOf(const float (&rgb)[3]) {
  auto byte = [](float v) { return static_cast<uint32_t>(std::min(std::max(v, 0.0f), 1.0f) * 255.0f); };
  return 0xFF000000u | (byte(rgb[0]) << 16) | (byte(rgb[1]) << 8) | byte(rgb[2]);
}

// The owner side's colour as the side records give it; 8 for a side without a record or with a
// colour outside the nine.
int32_t SideColour(int16_t side) {
  if (side < 0 || side >= kNoSideColour) return kNoSideColour;
  const cScenarioData* data = nullptr;
  if (cGameMode::Get().IsGame())
    data = cGameScenarioData::InGame();
  else if (cEditorScenarioData::HasInstance())  // the front end's scenes have no scenario
    data = cEditorScenarioData::GetInstance();
  const cSide* record = data ? data->GetSide(side) : nullptr;
  if (!record || record->m_colour < 0 || record->m_colour > kNoSideColour) return kNoSideColour;
  return record->m_colour;
}

// The object-scene animation the editor gave the object replaces the definition's.
void SetPlayAnim(SceneActor& a, const char* animation, const cString& override) {
  a.play_anim = override.IsEmpty() ? TextOf(animation) : override.GetText();
}

void TakeAngles(SceneActor& a, const Actor* actor) {
  if (!actor) return;
  a.pitch = actor->get_pitch();
  a.roll = actor->get_roll();
}

}  // namespace

bool cObjectScene::Save(const char* path) {
  cFile file;
  if (!path || !file.Open(path, 2)) return false;

  if (!camera_set) SetCamera(&main_view);
  // The front end's scenes are written with no level, and so no environment, behind them.
  if (cEnvironmentSettings::HasInstance()) {
    const cEnvironmentSettings* env = cEnvironmentSettings::GetInstance();
    fog_on = env->m_fogEnabled;
    fog_colour = ColourOf(env->m_fogColor);
    fog_near = env->m_fogNear;
    fog_far = env->m_fogFar;
    lights.ambient = ColourOf(env->m_ambientColor);
    lights.directional = ColourOf(env->m_directionalColor);
    lights.brightness = env->m_directionalBrightness;
    lights.heading = env->m_directionalHeading;
    lights.pitch = env->m_directionalPitch;
    sky_box.name = env->GetSkyName();
  }

  std::string out = "<ObjectScene>\r\n";
  WriteViewPart(out);
  WriteActors(out);
  WriteParticles(out);
  out += "</ObjectScene>\r\n";
  return WriteFile(file, out);
}

void cObjectScene::WriteActors(std::string& out) const {
  // The front end's scenes are written with no level behind them.
  if (cActiveObjectInstanceManager::HasInstance()) {
    const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    for (InstanceId id = 0; id < kMaxInstances; ++id) {
      const cMapObjectActiveInstance* object = table->GetObject(id);
      if (!object || object->m_gridPos.x == -1 || object->m_gridPos.y == -1 || !object->m_display) continue;
      const cMapObjectDisplay* display = object->m_display;
      const int32_t side = SideColour(object->m_side);

      SceneActor own;
      own.path = TextOf(display->m_folder.GetText());
      std::string name = TextOf(display->GetModelName());
      std::string animdef = TextOf(display->m_animFile.GetText());
      if (object->m_activeKind == KIND_BUILDING) {
        name += "_idle";
        animdef += "_idle";
      }
      own.name = name.c_str();
      own.animdef = animdef.c_str();
      SetPlayAnim(own, display->GetAnimationName(0), object->m_sceneAnimation);
      own.position = {object->m_position[0], object->m_position[1], object->m_position[2]};
      own.heading = object->m_heading;
      TakeAngles(own, object->m_actor);
      own.scale = object->m_scale;
      own.side_color = side;
      WriteActorLine(out, own);

      // The object's own extra animations carry no model of their own here: they animate the
      // object's actor, which the line above already places.

      const int32_t slots = std::min<int32_t>(static_cast<int32_t>(display->m_attachments.size()),
                                              static_cast<int32_t>(object->m_actorList.size()));
      for (int32_t i = 0; i < slots; ++i) {
        const DisplayAttachment& def = display->m_attachments[static_cast<size_t>(i)];
        const Actor* actor = object->m_actorList[i].actor;
        if (!actor) continue;
        SceneActor attached;
        attached.path = TextOf(def.folder.GetText());
        attached.name = TextOf(def.model.GetText());
        attached.animdef = TextOf(def.animFile.GetText());
        SetPlayAnim(attached, def.idleAnim.GetText(), object->m_sceneAnimation);
        actor->get_position(&attached.position);
        actor->get_heading_pitch_roll(&attached.heading, &attached.pitch, &attached.roll);
        attached.scale = object->m_scale;
        attached.side_color = side;
        WriteActorLine(out, attached);
      }
    }
  }

  // As for the objects: a front end's scene has no level's features.
  if (!cFeatureInstanceManager::HasInstance()) return;
  for (const cFeatureInstance* feature = cFeatureInstanceManager::GetInstance()->m_head; feature;
       feature = feature->m_next) {
    const cMapObjectDisplay* display = feature->m_display;
    if (!display) continue;
    SceneActor a;
    a.path = TextOf(display->m_folder.GetText());
    a.name = TextOf(display->GetModelName());
    a.animdef = TextOf(display->m_animFile.GetText());
    a.play_anim = TextOf(display->GetAnimationName(0));
    a.position = {feature->m_position[0], feature->m_position[1], feature->m_position[2]};
    a.heading = feature->m_heading;
    TakeAngles(a, feature->m_actor);
    a.scale = feature->m_scale;
    WriteActorLine(out, a);
  }
}

void cObjectScene::WriteParticles(std::string& out) const {
  // A front end's scene has no level's emitters.
  if (!cTerrainParticleInstanceManager::HasInstance()) return;
  const cTerrainParticleInstanceManager* particles = cTerrainParticleInstanceManager::GetInstance();
  const int32_t count = particles->GetCount();
  for (int32_t i = 0; i < count; ++i) {
    const ParticleEffect* effect = particles->GetEffectAt(i);
    if (!effect) continue;
    SceneParticle p;
    p.name = effect->emitter.name;
    p.position = effect->emitter.position;
    p.heading = effect->heading;
    WriteParticleLine(out, p);
  }
}
