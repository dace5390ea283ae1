// Building an object scene in the engine's main scene and view, and taking it down again.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/LightSys.h"
#include "Engine/ParticleEffect.h"
#include "Engine/ParticleEmitter.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/AnimDef.h"
#include "Engine/ar3d/BoneTree.h"
#include "Engine/ar3d/ColorRGBA.h"
#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/Model.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/StillBackdrop.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ilib/FileTxt.h"
#include "Game/Map/SkyPlane.h"
#include "Game/MapDrawing/cObjectScene.h"
#include "Game/Scenario/cGameTimer.h"
#include "Platform/win32/CRuntime.h"
#include "Platform/win32/Win32File.h"

namespace {

bool SameText(const cString& a, const cString& b) { return std::strcmp(TextOf(a), TextOf(b)) == 0; }

// Activate's box starts at 0 to 1000 on each axis and gets the margin on both ends, so a scene
// without actors spans -1000 to 2000.
constexpr float kBoundsStart = 1000.0f;
constexpr float kBoundsMargin = 1000.0f;
constexpr const char* kParticleFolder = "Assets\\Particle";

const BoneNameEntry kSceneBones[] = {
    {1, "Bip01 head"}, {2, "Bip01 R Hand"}, {3, "Bip01 L Hand"}, {4, "Bip01 Pelvis"}, {5, "cannon"},
    {6, "box07"},      {7, "cylinder01"},   {8, "box04"},        {9, "box05"},
};

// Attach codes 1 to 3 hang on these bone ids.
int32_t BoneIdOfCode(int32_t code) {
  switch (code) {
    case SCENE_ATTACH_RIGHT_HAND: return 2;
    case SCENE_ATTACH_LEFT_HAND: return 3;
    case SCENE_ATTACH_HEAD: return 1;
    default: return BONE_NONE;
  }
}

// The first scene object whose bounds hold the point, or null.
SceneObject* ObjectAt(const D3DVECTOR& p) {
  // A box whose corners are both the point turns the box search into a point search. Where several
  // objects hold the point, the first one returned is used.
  BoundingBox box;
  box.min = box.max = box.center = p;
  int count = 0;
  SceneObject** found = main_scene.find_objects_in_box(&box, &count);
  return count > 0 && found ? found[0] : nullptr;
}

ColorRGBA ColourOf(D3DCOLOR c) { return ColorRGBA(c); }

struct ScriptFile {
  std::string path;
  std::string script;  // the script name its first line gives, or the last one before it
};

// Pairs each .psys file with the system name on its first line, in file name order. That order
// decides which file wins when several give the same name, since ActivateParticles takes the first
// match, and which name a file without one inherits. If a.psys names Fire and b.psys names
// nothing, both are listed as Fire and a.psys is used. A folder without such files gives an empty
// list.
std::vector<ScriptFile> ListParticleScripts() {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  char pattern[MAX_PATH];
  std::snprintf(pattern, sizeof pattern, "%s\\*.psys", kParticleFolder);
  HANDLE search = FindFirstFileA(pattern, &data);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(data.cFileName);
    } while (FindNextFileA(search, &data));
    FindClose(search);
  }
  // The folder's own order is the file system's; by name it is the same on every machine.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return _stricmp(a.c_str(), b.c_str()) < 0; });
  std::vector<ScriptFile> files;
  std::string last;
  for (const std::string& name : names) {
    ScriptFile f;
    f.path = std::string(kParticleFolder) + "\\" + name;
    FileTxt text(f.path.c_str());
    char line[129] = {};
    if (text.text) text.read_line(line, 128);
    // The name is what stands between the first two quotes: ParticleSystem "Smoke" gives Smoke. A
    // line missing the word or either quote leaves the previous name in place.
    const char* open = std::strstr(line, "ParticleSystem") ? std::strchr(line, '"') : nullptr;
    const char* close = open ? std::strchr(open + 1, '"') : nullptr;
    if (close) last.assign(open + 1, close);
    f.script = last;
    files.push_back(f);
  }
  return files;
}

}  // namespace

// --- Records

SceneActor::SceneActor() = default;
SceneActor::~SceneActor() { release(); }

// With a null d the record loads its own definition, and its animation set if it names one, and
// owns both. With d given it only borrows them, so its def stays empty; Activate relies on that to
// tell owners from sharers. The owner must outlive the actors that borrow from it.
void SceneActor::create(ActorDef* d, AnimDef* a, SceneActor* parent) {
  if (!d) {
    if (!a && !animdef.IsEmpty()) {
      anim = std::make_unique<AnimDef>();
      anim->load(TextOf(path), TextOf(animdef));
      a = anim.get();
    }
    def = std::make_unique<ActorDef>();
    def->load_from_files(TextOf(path), TextOf(name), 1, a ? 1 : 0, a);
    d = def.get();
  }
  if (actor || !d) return;

  actor = std::make_unique<Actor>();
  actor->def = d;
  actor->anim = a;
  actor->init();
  actor->owner = this;
  actor->scale = scale;
  actor->set_position(position);
  actor->set_heading_pitch_roll(heading, pitch, roll);

  // An attached record joins its parent's scene object and, when its code names a bone that the
  // parent's model has, hangs its frame on that bone's frame. A code without a bone still joins
  // the object. If there is no parent with a live actor, the record is placed by position like a
  // free-standing one.
  if (attach >= 0 && parent && parent->actor) {
    Actor* p = parent->actor.get();
    if (p->scene_object) p->scene_object->attach_actor(actor.get());
    const int32_t bone_id = BoneIdOfCode(attach);
    const Model* model = p->def ? p->def->model.get() : nullptr;
    if (bone_id != BONE_NONE && model && model->bone_tree && p->plane) {
      const int32_t bone = model->bone_tree->find_bone(bone_id);
      if (bone != BONE_NONE && actor->frame) actor->frame->set_parent(p->plane->get_frame(bone));
    }
  } else if (SceneObject* object = ObjectAt(position)) {
    object->attach_actor(actor.get());
  }

  if (a && !play_anim.IsEmpty()) {
    // The timer's total is signed and the start time is not, so a negative total is taken as 0
    // instead of wrapping to a huge value.
    const int32_t total = cGameTimer::GetInstance()->m_total;
    actor->play_action(a, TextOf(play_anim), static_cast<uint32_t>(total > 0 ? total : 0), 1, 0, 0, 1.0f);
    actor->set_anim_speed(motion_speed);
  }
}

// The frame is cut from the parent's bone and the actor taken out of its scene object before it is
// destroyed. Definition and animation set go after the actor, which was given raw pointers to
// them. Each pointer is emptied, so the destructor can call this again after Deactivate.
void SceneActor::release() {
  if (actor) {
    if (actor->frame) actor->frame->set_parent(nullptr);
    SceneObject::detach_actor(actor.get());
    actor->deinit();
    actor.reset();
  }
  if (def) {
    def->deinit();
    def.reset();
  }
  if (anim) {
    anim->unload();
    anim.reset();
  }
}

SceneParticle::SceneParticle() = default;
SceneParticle::~SceneParticle() { release(); }

// A positive effect is the handle of one already running, so a repeated call adds no second one.
// The emitter may belong to another record. A position outside the scene's objects gets no effect.
void SceneParticle::create(ParticleEmitter* e) {
  if (effect > 0 || !e) return;
  if (SceneObject* object = ObjectAt(position))
    effect = ParticleEffectList::add(object, e, D3DVECTOR{0, 0, 0}, position, 0, heading, 0, 0);
}

void SceneParticle::release() {
  if (effect > 0) {
    ParticleEffectList::remove(effect);
    effect = 0;
  }
  emitter.reset();
}

// Each light is made only while its pointer is null, so a repeated call adds nothing, and one that
// add_light could not give is tried again next time.
void SceneLights::create() {
  if (!ambient_light) {
    ambient_light = main_scene.add_light();
    if (ambient_light) {
      ambient_light->init(0);
      ambient_light->brightness = 1.0f;
      const ColorRGBA c = ColourOf(ambient);
      ambient_light->colour[0] = c.red;
      ambient_light->colour[1] = c.green;
      ambient_light->colour[2] = c.blue;
      ambient_light->colour[3] = c.alpha;
      ambient_light->set_dirty();
    }
  }
  if (!directional_light) {
    directional_light = main_scene.add_light();
    if (directional_light) {
      directional_light->init(1);
      directional_light->heading = heading;
      directional_light->pitch = pitch;
      directional_light->brightness = brightness;
      const ColorRGBA c = ColourOf(directional);
      directional_light->colour[0] = c.red;
      directional_light->colour[1] = c.green;
      directional_light->colour[2] = c.blue;
      directional_light->colour[3] = c.alpha;
      directional_light->set_dirty();
    }
  }
}

void SceneLights::remove() {
  if (directional_light) main_scene.remove_light(directional_light);
  if (ambient_light) main_scene.remove_light(ambient_light);
  directional_light = ambient_light = nullptr;
}

void SceneSkyBox::create() {
  if (sky || name.IsEmpty()) return;
  char sky_name[80];
  std::snprintf(sky_name, sizeof sky_name, "%s", TextOf(name));
  LightSys::load(sky_name, &main_scene);
  sky = BuildSkyPlane(sky_name);
  main_scene.set_sky(sky);
}

void SceneSkyBox::remove() {
  if (!sky) return;
  // A sky that something else has set in the meantime is left in place.
  if (main_scene.get_sky() == sky) main_scene.set_sky(nullptr);
  sky = nullptr;
}

// --- The scene

void cObjectScene::ApplyView(View* view) {
  view->init();
  view->set_target(nullptr, nullptr, current_display_mode.view_x0, current_display_mode.view_y0,
                   current_display_mode.view_x1, current_display_mode.view_y1);
  view->set_depth_range(8.0f, 10001.0f, 16385.0f);
  view->near_plane = 8.0f;
  view->set_scene(&main_scene);
  if (camera_set) view->set_camera(&camera);
  view->enable_fog(fog_on != 0);
  if (fog_on) {
    view->set_fog_range(fog_near, fog_far);
    const ColorRGBA colour = ColourOf(fog_colour);
    view->set_fog_color(&colour);
  }
}

// The scene is reset and given its object before the actors and particles are created, because
// ObjectAt can only place a record in an object that is already there. The flag makes a second
// call do nothing until Deactivate has run.
void cObjectScene::Activate() {
  if (active) return;
  active = 1;
  g_bone_names.init(kSceneBones, static_cast<int>(sizeof kSceneBones / sizeof kSceneBones[0]));

  BoundingBox box;
  box.min = {0, 0, 0};
  box.max = {kBoundsStart, kBoundsStart, kBoundsStart};
  box.center = {0, 0, 0};
  for (const auto& a : actors) box.add_point(a->position);
  box.min = {box.min.x - kBoundsMargin, box.min.y - kBoundsMargin, box.min.z - kBoundsMargin};
  box.max = {box.max.x + kBoundsMargin, box.max.y + kBoundsMargin, box.max.z + kBoundsMargin};
  bounds = box;
  main_scene.reset(&box);
  if (SceneObject* object = main_scene.add_object()) object->reset(&box);

  ApplyView(&main_view);
  lights.create();
  sky_box.create();

  // source is the record owning the definition in use, root the last record with a negative
  // attach. An attached record must therefore follow its root in the list: for A, hand item, B,
  // hand item, the second item hangs on B.
  SceneActor* source = nullptr;
  SceneActor* root = nullptr;
  for (size_t i = 0; i < actors.size(); ++i) {
    SceneActor* record = actors[i].get();
    // The source is kept while name and path repeat. Otherwise the earlier records are searched
    // for an owner: for A, B, A the third record drops B and borrows from the first A.
    if (!source || !SameText(source->name, record->name) || !SameText(source->path, record->path)) {
      source = nullptr;
      for (size_t j = 0; j < i; ++j)
        if (actors[j]->def && SameText(actors[j]->name, record->name) && SameText(actors[j]->path, record->path)) {
          source = actors[j].get();
          break;
        }
    }
    SceneActor* parent = nullptr;
    if (record->attach < 0)
      root = record;
    else
      parent = root;
    if (!source) {
      record->create(nullptr, nullptr, parent);
      source = record;
    } else {
      record->create(source->def.get(), source->anim.get(), parent);
    }
  }
  ActivateParticles();
  main_scene.invalidate_tree();
  // The scene stands where it was placed but for its flames and its figures' motion: the rest
  // is drawn once and its picture kept.
  StillBackdrop::keep_for(&main_view);
}

void cObjectScene::ActivateParticles() {
  if (particles.empty()) return;
  const std::vector<ScriptFile> files = ListParticleScripts();
  SceneParticle* source = nullptr;
  for (size_t i = 0; i < particles.size(); ++i) {
    SceneParticle* record = particles[i].get();
    if (!source || !SameText(source->name, record->name)) {
      source = nullptr;
      for (size_t j = 0; j < i; ++j)
        if (particles[j]->emitter && SameText(particles[j]->name, record->name)) {
          source = particles[j].get();
          break;
        }
    }
    if (source) {
      record->create(source->emitter.get());
      continue;
    }
    // A name that no file gives leaves the record without an emitter or effect.
    for (const ScriptFile& f : files) {
      if (f.script != TextOf(record->name)) continue;
      FileTxt text(f.path.c_str());
      const std::string body = text.text ? std::string(text.text, static_cast<size_t>(text.text_size)) : std::string();
      record->emitter = std::make_unique<ParticleEmitter>();
      record->emitter->init();
      record->emitter->compile(body.c_str());
      record->create(record->emitter.get());
      source = record;
      break;
    }
  }
}

void cObjectScene::Deactivate() {
  if (!active) return;
  StillBackdrop::keep_for(nullptr);
  // Last to first here too, since the first record of a name owns the emitter that later records'
  // effects use.
  for (size_t i = particles.size(); i-- > 0;) particles[i]->release();
  // Last to first: actors sharing a definition go before the record that owns it.
  for (size_t i = actors.size(); i-- > 0;) actors[i]->release();
  sky_box.remove();
  lights.remove();
  main_view.release();
  g_bone_names.deinit();
  main_scene.reset(nullptr);
  active = 0;
}
