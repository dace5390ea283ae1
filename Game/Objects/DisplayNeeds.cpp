#include "Game/Objects/DisplayNeeds.h"

DisplayNeeds g_DisplayNeeds;

// The editor's scenario data will hold side records; until then no side has one.
int16_t EditorSideColour(int16_t side) {
  return g_DisplayNeeds.editorSideColour ? g_DisplayNeeds.editorSideColour(side) : -1;
}

// The actors will pose animated models; until then none can be posed.
bool PoseActor(ActorDef* def, AnimDef* set, const char* action, int32_t time, Plane** mesh, float* radius) {
  return g_DisplayNeeds.poseActor ? g_DisplayNeeds.poseActor(def, set, action, time, mesh, radius) : false;
}
