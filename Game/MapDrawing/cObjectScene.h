// A small 3D scene kept in an XML text file (".osc"): camera, fog, two lights, a sky box, placed
// actors (optionally hung on a bone of the actor before them) and particle effects. The front
// end shows one behind its menus; the editor exports the running map as one. The singleton
// holds the scene last read and, while active, owns the engine's main scene and main view.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/ar3d/View.h"
#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"
#include "Platform/d3d9/D3D9Types.h"

class Actor;
class ActorDef;
class AnimDef;
class Light;
class ParticleEmitter;
struct Plane;
class cXMLFile;
struct XmlElement;

// Attach codes of an actor record: none, its parent's scene object only, then three bones.
enum {
  SCENE_ATTACH_NONE = -1,
  SCENE_ATTACH_OBJECT = 0,
  SCENE_ATTACH_RIGHT_HAND = 1,
  SCENE_ATTACH_LEFT_HAND = 2,
  SCENE_ATTACH_HEAD = 3
};

struct SceneLights {
  D3DCOLOR ambient = 0xFF000000u;
  D3DCOLOR directional = 0xFFF0F0F0u;
  float brightness = 1.0f;
  float heading = 0.0f;
  float pitch = 1.5707964f;
  Light* ambient_light = nullptr;      // owned by the main scene while active
  Light* directional_light = nullptr;  // likewise

  void create();
  void remove();
};

struct SceneSkyBox {
  cString name;
  Plane* sky = nullptr;  // the main scene's sky while active

  void create();
  void remove();
};

struct SceneActor {
  cString path;
  cString name;
  cString animdef;
  cString play_anim;
  D3DVECTOR position = {0, 0, 0};
  float heading = 0.0f, pitch = 0.0f, roll = 0.0f;
  float scale = 0.0f;  // an element without "scale" leaves 0
  int32_t side_color = 0;
  float motion_speed = 1.0f;
  int32_t attach = SCENE_ATTACH_NONE;

  // Owned once active: the definition and set only by the first actor of a model.
  std::unique_ptr<ActorDef> def;
  std::unique_ptr<AnimDef> anim;
  std::unique_ptr<Actor> actor;

  SceneActor();
  ~SceneActor();
  SceneActor(const SceneActor&) = delete;
  SceneActor& operator=(const SceneActor&) = delete;

  // d and a are a sharing record's definition and set, or null; parent the last root record.
  void create(ActorDef* d, AnimDef* a, SceneActor* parent);
  void release();
};

struct SceneParticle {
  cString name;
  D3DVECTOR position = {0, 0, 0};
  float heading = 0.0f, pitch = 0.0f, roll = 0.0f;

  std::unique_ptr<ParticleEmitter> emitter;  // owned by the first particle of a script
  int32_t effect = 0;                        // 0: no effect

  SceneParticle();
  ~SceneParticle();
  SceneParticle(const SceneParticle&) = delete;
  SceneParticle& operator=(const SceneParticle&) = delete;

  void create(ParticleEmitter* e);
  void release();
};

// Text for an attribute value: the five XML special characters as entities, all else copied.
std::string EscapeXmlText(const char* text);

class cObjectScene : public SingletonBase<cObjectScene> {
public:
  cObjectScene();
  ~cObjectScene();
  cObjectScene(const cObjectScene&) = delete;
  cObjectScene& operator=(const cObjectScene&) = delete;

  // Writes the view part and the records held now; false when the file cannot be made.
  bool Write(const char* path) const;
  // Writes the running map as a scene: the camera of the main view unless one is set, the
  // environment's fog, lights and sky (kept in the view part afterwards), every object on the
  // map with its attachments, every feature and every live terrain particle. False, changing
  // nothing, when the file cannot be made.
  bool Save(const char* path);
  // True when a scene was read; the previous actors and particles are gone either way.
  bool Load(const char* path);
  void Clear();
  void SetCamera(View* view);
  // Null when no camera was set.
  CameraParams* GetCamera(CameraParams* out) const;

  void Activate();
  void Deactivate();
  bool IsActive() const { return active != 0; }
  void ApplyView(View* view);

  CameraParams camera;
  uint8_t camera_set = 0;
  uint8_t fog_on = 0;
  float fog_near = 0.0f, fog_far = 0.0f;
  D3DCOLOR fog_colour = 0xFF000000u;
  SceneLights lights;
  SceneSkyBox sky_box;
  std::vector<std::unique_ptr<SceneActor>> actors;
  std::vector<std::unique_ptr<SceneParticle>> particles;
  uint8_t active = 0;

  // The box the last activation gave the main scene.
  BoundingBox bounds;

private:
  void WriteViewPart(std::string& out) const;
  static void WriteActorLine(std::string& out, const SceneActor& a);
  static void WriteParticleLine(std::string& out, const SceneParticle& p);
  static bool WriteFile(class cFile& file, const std::string& text);
  void WriteActors(std::string& out) const;
  void WriteParticles(std::string& out) const;
  bool ReadElement(cXMLFile& xml, XmlElement* element);
  bool ReadChildren(cXMLFile& xml, XmlElement* parent);
  void ActivateParticles();
};
