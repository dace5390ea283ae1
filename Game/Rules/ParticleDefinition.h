// A game particle system as its XML file under "Assets\Particle" describes it, and the reader of
// that file. The renderer keeps these and makes systems from them.
#pragma once

#include <cstdint>

class cXMLFile;

struct ParticleDefinition {
  enum { kTextSize = 255, kMaxPlanes = 6, kMaxAnimations = 5, kMaxParticles = 10000 };
  enum PlaneResult { kBounce = 0, kStick = 1, kRecycle = 2 };
  struct Plane {
    float normal[3];
    float point[3];
    float bounce;
    int32_t result;
  };

  char fileName[kTextSize] = {};
  char name[kTextSize] = {};
  char texture[kTextSize] = {};
  int32_t maxParticles = 100;
  int32_t releaseCount = 5;
  float releaseInterval = 0.05f;
  float life = 1.0f;
  float size = 1.0f;
  float sizeVariation = 0.0f;
  float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float position[3] = {};
  float velocity[3] = {0.0f, 1.0f, 0.0f};
  float gravity[3] = {};
  bool wind = false;
  bool airResistance = true;
  int32_t total = 0;
  float velocityVariation = 0.0f;
  float positionVariation = 0.0f;
  bool positionPerimeter = false;
  bool positionPlanar = false;
  bool positionPlanes[3] = {};
  bool velocityPlanar = false;
  bool velocityPlanes[3] = {};
  int16_t planeCount = 0;
  Plane planes[kMaxPlanes] = {};
  uint8_t blend = 1;  // 0 alpha, 1 additive
  int16_t trailSteps = 1;
  bool colourAnimated = false;
  bool sizeAnimated = false;
  float animationStart[kMaxAnimations] = {};
  float animationEnd[kMaxAnimations] = {};
  float animationColour[kMaxAnimations][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
  float animationSize[kMaxAnimations] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  int16_t animationCount = 0;
  int32_t lifetime = 0;  // ms, 0 endless
  int32_t radius = 4;
  bool movingEmitter = false;
  float movingOffset[3] = {};
  float movingStart = 0.0f, movingEnd = 0.0f, movingVariation = 0.0f;
  bool spiral = false;
  float spiralHeight = 0.0f, spiralStartRadius = 0.0f, spiralEndRadius = 0.0f, spiralCycles = 0.0f;
  bool circle = false;
  float circleRadius = 0.0f, circleCycles = 0.0f;
  bool rotation = false;
  int32_t rotationSpeed = 0, rotationSpeedVariation = 0;
  int32_t rotationAxis = 0;
  bool randomStart = false;
};

// Reads the loaded file's `Particle` root into `out` (which holds the defaults); false when the
// root is missing or lacks its `name` or `texture`. Counts beyond the record are kept within it:
// planes past six are dropped (with a log line), animations past five ignored, the particle
// count held to 0..10,000 and the release count to 0..that count.
bool ReadParticleDefinition(cXMLFile& xml, ParticleDefinition* out);
