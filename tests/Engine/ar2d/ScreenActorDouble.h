// The actor as the screen view and the model holder reach it, answered by a double that keeps
// an actor's placement and action, draws its definition's plane, and notes its calls.
#pragma once

#include "Engine/ar2d/ModelHolderNeeds.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/Plane.h"

#include <string>
#include <vector>

namespace {

// What the double keeps of an actor.
struct FakeActor {
  ActorDef* def;
  AnimDef* set;
  float x, y, z, heading, scale;
  std::string action;
};

std::vector<std::string>& events() {
  static std::vector<std::string> e;
  return e;
}

FakeActor* fake(Actor* a) { return reinterpret_cast<FakeActor*>(a); }

void install_double() {
  screen_actor_needs.create = [](ActorDef* def, AnimDef* set) {
    return reinterpret_cast<Actor*>(new FakeActor{def, set, 0, 0, 0, 0, 1, ""});
  };
  screen_actor_needs.plane = [](Actor* a) { return fake(a)->def->model ? fake(a)->def->model->plane : nullptr; };
  screen_actor_needs.place = [](Actor* a, float x, float y, float z, float h, float, float, float s) {
    FakeActor* f = fake(a);
    f->x = x, f->y = y, f->z = z, f->heading = h, f->scale = s;
  };
  screen_actor_needs.render = [](Actor* a, View* view, int32_t pass) {
    events().push_back("render " + fake(a)->action + " " + std::to_string(pass));
    fake(a)->def->model->plane->draw(view, pass);
  };
  screen_actor_needs.play_action = [](Actor* a, AnimDef*, const char* action, int32_t, int32_t, int32_t, int32_t,
                                      float speed) {
    fake(a)->action = action;
    events().push_back(std::string("play ") + action + " " + std::to_string(speed));
  };
  screen_actor_needs.destroy = [](Actor* a) {
    events().push_back("destroy");
    delete fake(a);
  };
}

}  // namespace
