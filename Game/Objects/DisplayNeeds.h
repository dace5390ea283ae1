// What the object displays take from parts of the game that are not built yet, under their
// owners' own names. The bodies in DisplayNeeds.cpp are minimal stand-ins that do no work they
// cannot do and report failure where a result is asked; each owner replaces its part:
//   the editor's scenario data, whose side records give the sides' colours in the editor
//   (EditorSideColour);
//   the actors, which pose an animated model in one of its actions so that its footprint and
//   bounds can be measured (PoseActor).
#pragma once

#include <cstdint>

class ActorDef;
class AnimDef;
struct Plane;

// The colour index of the editor scenario's side record, -1 when the side has no record.
int16_t EditorSideColour(int16_t side);

// An actor of the definitions at (0, 0, 0), posed in the named action at the game time given:
// its main mesh with the bones posed and the skin deformed, and its bounding-sphere radius.
// The actor lives until the next call. False when no actor can be posed.
bool PoseActor(ActorDef* def, AnimDef* set, const char* action, int32_t time, Plane** mesh, float* radius);

// Tests play a missing owner's part.
struct DisplayNeeds {
  int16_t (*editorSideColour)(int16_t side) = nullptr;
  bool (*poseActor)(ActorDef* def, AnimDef* set, const char* action, int32_t time, Plane** mesh,
                    float* radius) = nullptr;
};
extern DisplayNeeds g_DisplayNeeds;
