/*
 * Fills a particle definition from a Particle XML element. ReadParticleDefinition checks the root
 * and its required attributes, then passes each child element to ReadChild, which picks the fields
 * to set by tag. Fields whose element is absent keep the values the caller's definition came with,
 * while an element that is present generally overwrites its fields, putting 0 or a default where
 * an attribute is missing.
 */
#include "Game/Rules/ParticleDefinition.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Framework/Base/cXMLFile.h"
#include "Game/Scenario/StartupLogLine.h"

namespace {
// A missing attribute reads as 0; a value that is no finite number too.
float Float(cXMLFile& xml, XmlElement* e, const char* name) {
  const float v = xml.HasAttribute(e, name) ? xml.GetAttributeFloat(e, name) : 0.0f;
  // A NaN or an infinity would spread through later arithmetic, so it is stopped here.
  return std::isfinite(v) ? v : 0.0f;
}
// A missing attribute gives 0; limits are left to the callers.
int32_t Int(cXMLFile& xml, XmlElement* e, const char* name) {
  return xml.HasAttribute(e, name) ? xml.GetAttributeInt(e, name) : 0;
}
// Whether the attribute's text is the word, ignoring case; false when it is absent.
bool Is(cXMLFile& xml, XmlElement* e, const char* name, const char* word) {
  const char* text = xml.GetAttribute(e, name);
  return text && strcasecmp(text, word) == 0;
}
// The same compared exactly.
bool Exactly(cXMLFile& xml, XmlElement* e, const char* name, const char* word) {
  const char* text = xml.GetAttribute(e, name);
  return text && std::strcmp(text, word) == 0;
}
void Copy(char (&out)[ParticleDefinition::kTextSize], const char* text) {
  std::strncpy(out, text ? text : "", sizeof out - 1);
  // strncpy writes no terminator when the text fills the space, so a long text is cut and ended
  // here.
  out[sizeof out - 1] = '\0';
}
void Vector(cXMLFile& xml, XmlElement* e, float (&out)[3], const char* x = "x", const char* y = "y",
            const char* z = "z") {
  out[0] = Float(xml, e, x);
  out[1] = Float(xml, e, y);
  out[2] = Float(xml, e, z);
}
// Three characters, each not '0' turning its axis on; fewer characters leave the rest as they are.
void Planes(cXMLFile& xml, XmlElement* e, bool (&planes)[3]) {
  // Without the attribute all three axes are on. "101" turns off the second only, and "0" the
  // first only.
  planes[0] = planes[1] = planes[2] = true;
  const char* text = xml.GetAttribute(e, "planes");
  if (!text) return;
  for (int i = 0; i < 3 && text[i]; ++i) planes[i] = text[i] != '0';
}

void ReadCollision(cXMLFile& xml, XmlElement* collision, ParticleDefinition* d, const char* file) {
  // Counting restarts, so a second Collision element replaces the planes of the first.
  d->planeCount = 0;
  int dropped = 0;
  // NextChildNamed takes no argument: the reader itself remembers the place in this walk.
  for (XmlElement* p = xml.FirstChildNamed(collision, "Plane"); p; p = xml.NextChildNamed()) {
    if (d->planeCount >= ParticleDefinition::kMaxPlanes) {
      ++dropped;
      continue;
    }
    ParticleDefinition::Plane& plane = d->planes[d->planeCount++];
    // The normal is stored as written, not scaled to unit length.
    Vector(xml, p, plane.normal, "nx", "ny", "nz");
    Vector(xml, p, plane.point, "px", "py", "pz");
    plane.bounce = Float(xml, p, "bouncefactor");
    // An absent or unknown result falls back to bouncing.
    plane.result = Is(xml, p, "result", "stick")     ? ParticleDefinition::kStick
                   : Is(xml, p, "result", "recycle") ? ParticleDefinition::kRecycle
                                                     : ParticleDefinition::kBounce;
  }
  // One warning covers the whole element, with the number of planes that did not fit.
  if (dropped > 0) StartupLogLine("WARNING: particle file %s: %d collision planes past six dropped\n", file, dropped);
}

// Tags are compared with their case, and an unknown one is ignored. A repeated element overwrites
// the earlier one, except Animation, which adds a key each time.
void ReadChild(cXMLFile& xml, XmlElement* e, ParticleDefinition* d) {
  const char* tag = e->name ? e->name : "";
  if (std::strcmp(tag, "Number") == 0) {
    d->maxParticles = std::clamp(Int(xml, e, "max"), 0, static_cast<int32_t>(ParticleDefinition::kMaxParticles));
    // The maximum is clamped first because it bounds the release: max 50 with release 80 gives 50,
    // and max -3 gives 0 for both.
    d->releaseCount = std::clamp(Int(xml, e, "release"), 0, d->maxParticles);
    d->releaseInterval = Float(xml, e, "interval");
    d->life = Float(xml, e, "life");
    d->total = std::max(0, Int(xml, e, "total"));
  } else if (std::strcmp(tag, "Graphics") == 0) {
    d->size = Float(xml, e, "size");
    d->sizeVariation = Float(xml, e, "size_var");
    d->colour[0] = Float(xml, e, "r");
    d->colour[1] = Float(xml, e, "g");
    d->colour[2] = Float(xml, e, "b");
    d->colour[3] = Float(xml, e, "a");
    // Only "alpha" selects 0; any other word, or none, selects 1.
    d->blend = Is(xml, e, "blend", "alpha") ? 0 : 1;
  } else if (std::strcmp(tag, "Position") == 0) {
    Vector(xml, e, d->position);
    d->positionVariation = Float(xml, e, "var");
    // The defaults are opposite: perimeter is on unless it says "off", planar is off unless it
    // says "on".
    d->positionPerimeter = !Is(xml, e, "perimeter", "off");
    d->positionPlanar = Is(xml, e, "planar", "on");
    Planes(xml, e, d->positionPlanes);
  } else if (std::strcmp(tag, "Velocity") == 0) {
    Vector(xml, e, d->velocity);
    d->velocityVariation = Float(xml, e, "var");
    d->velocityPlanar = Is(xml, e, "planar", "on");
    Planes(xml, e, d->velocityPlanes);
  } else if (std::strcmp(tag, "Gravity") == 0) {
    Vector(xml, e, d->gravity);
  } else if (std::strcmp(tag, "Forces") == 0) {
    d->wind = Is(xml, e, "wind", "on");
    d->airResistance = Is(xml, e, "airresistance", "on");
  } else if (std::strcmp(tag, "Shape") == 0) {
    // The clamp to 64 also keeps the value within 16 bits.
    d->trailSteps = static_cast<int16_t>(std::clamp(Int(xml, e, "steps"), 0, 64));
  } else if (std::strcmp(tag, "Animation") == 0) {
    // Both flags are set even when the key table is already full; further keys are then dropped
    // without a warning.
    d->colourAnimated = d->sizeAnimated = true;
    if (d->animationCount >= ParticleDefinition::kMaxAnimations) return;
    const int i = d->animationCount++;
    d->animationStart[i] = Float(xml, e, "start");
    d->animationEnd[i] = Float(xml, e, "end");
    d->animationColour[i][0] = Float(xml, e, "r");
    d->animationColour[i][1] = Float(xml, e, "g");
    d->animationColour[i][2] = Float(xml, e, "b");
    d->animationColour[i][3] = Float(xml, e, "a");
    d->animationSize[i] = Float(xml, e, "size");
  } else if (std::strcmp(tag, "AnimPosition") == 0) {
    // The element's presence is the switch, as it is for Spiral and Circle; no attribute turns
    // them off.
    d->movingEmitter = true;
    Vector(xml, e, d->movingOffset);
    d->movingStart = Float(xml, e, "start");
    d->movingEnd = Float(xml, e, "end");
    d->movingVariation = Float(xml, e, "var");
  } else if (std::strcmp(tag, "Spiral") == 0) {
    d->spiral = true;
    d->spiralHeight = Float(xml, e, "height");
    d->spiralStartRadius = Float(xml, e, "startradius");
    d->spiralEndRadius = Float(xml, e, "endradius");
    d->spiralCycles = Float(xml, e, "cycles");
  } else if (std::strcmp(tag, "Circle") == 0) {
    d->circle = true;
    d->circleRadius = Float(xml, e, "radius");
    d->circleCycles = Float(xml, e, "cycles");
  } else if (std::strcmp(tag, "Rotation") == 0) {
    // This comparison heeds case, unlike the on and off tests above: "On" leaves rotation off.
    d->rotation = Exactly(xml, e, "status", "on");
    d->rotationSpeed = Int(xml, e, "speed");
    d->rotationSpeedVariation = Int(xml, e, "speed_var");
    // Without an axis a particle turns about x; without random_start it starts at angle 0.
    d->rotationAxis = Exactly(xml, e, "axis", "z") ? 2 : Exactly(xml, e, "axis", "y") ? 1 : 0;
    d->randomStart = Exactly(xml, e, "random_start", "on");
  } else if (std::strcmp(tag, "Collision") == 0) {
    // The file name serves the warning only, and it must be in the definition before reading
    // starts, as nothing here sets it.
    ReadCollision(xml, e, d, d->fileName);
  }
}
}  // namespace

// A wrong root or a missing name or texture returns false before anything is written, so the
// caller's definition is unchanged.
bool ReadParticleDefinition(cXMLFile& xml, ParticleDefinition* out) {
  XmlElement* root = xml.FindRoot("Particle");
  if (!root || !root->name || std::strcmp(root->name, "Particle") != 0) return false;
  const char* name = xml.GetAttribute(root, "name");
  const char* texture = xml.GetAttribute(root, "texture");
  if (!name || !texture) return false;
  Copy(out->name, name);
  Copy(out->texture, texture);
  out->lifetime = std::max(0, Int(xml, root, "lifetime"));
  // Unlike lifetime, an absent radius keeps the value already in the definition instead of
  // becoming 0.
  if (xml.HasAttribute(root, "radius")) out->radius = Int(xml, root, "radius");
  for (XmlElement* e = xml.FirstChild(root); e; e = xml.NextChild()) ReadChild(xml, e, out);
  return true;
}
