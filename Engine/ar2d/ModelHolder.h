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
  // Takes an actor made elsewhere, with the definition and set it records (all owned from now
  // on); materials of render mode 0 or 1 become screen materials. The number of materials
  // visited.
  int attach(std::unique_ptr<Actor> a);
  void release();
  void play(const char* action, int32_t a, int32_t b, int32_t c, int32_t d);

  Actor* get_actor() const { return actor.get(); }
  ActorDef* get_def() const;
  AnimDef* get_anim() const;

private:
  std::unique_ptr<Actor> actor;
};

// The texture mode a loaded model's first material is given for screen drawing.
int32_t screen_model_texture_mode(int32_t mode);
