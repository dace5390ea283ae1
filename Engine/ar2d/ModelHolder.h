// Owns one actor together with its definition and optional animation set, so that the screen
// view can place the actor in a layer and the holder frees all three together. The post
// effects keep their screen-filling quads in holders.
#pragma once

#include <cstdint>
#include <memory>

class Actor;
class ActorDef;
class AnimDef;

class ModelHolder {
public:
  ModelHolder();
  ~ModelHolder();
  ModelHolder(const ModelHolder&) = delete;
  ModelHolder& operator=(const ModelHolder&) = delete;

  // Loads "ASSETS\ARDUNE\MODEL\" + model (bound to "ANIM\" + anim when given) and adapts its
  // first material for screen drawing. A holder that held something lets it go first.
  void load(const char* model, const char* anim);
  // Takes an actor made elsewhere, with the definition and set it was made over (owned from
  // now on); materials of render mode 0 or 1 become screen materials. The number of materials
  // visited.
  int attach(Actor* a, ActorDef* def, AnimDef* set);
  void release();
  void play(const char* action, int32_t a, int32_t b, int32_t c, int32_t d);

  Actor* get_actor() const { return actor; }
  ActorDef* get_def() const { return def.get(); }
  AnimDef* get_anim() const { return anim.get(); }

  Actor* actor = nullptr;

private:
  std::unique_ptr<ActorDef> def;
  std::unique_ptr<AnimDef> anim;
};

// The texture mode a loaded model's first material is given for screen drawing.
int32_t screen_model_texture_mode(int32_t mode);
