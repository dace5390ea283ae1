// A game particle definition file read through the renderer's reader. A taken definition keeps
// its counts within the record (particles 0..10,000, releases up to that, six planes, five
// animations, a segment of them) and a system made from it steps and restarts without reading
// outside its pool.
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

#include "Framework/Base/cXMLFile.h"
#include "Game/Rules/ParticleDefinition.h"
#include "Game/Rules/cParticleSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = "fuzz_particle.xml";
  FILE* f = std::fopen(path, "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  cXMLFile xml;
  ParticleDefinition d;
  if (!xml.SetFileName(path) || !xml.Load() || !ReadParticleDefinition(xml, &d)) return 0;
  if (d.maxParticles < 0 || d.maxParticles > ParticleDefinition::kMaxParticles || d.releaseCount < 0 ||
      d.releaseCount > d.maxParticles || d.planeCount < 0 || d.planeCount > ParticleDefinition::kMaxPlanes ||
      d.animationCount < 0 || d.animationCount > ParticleDefinition::kMaxAnimations)
    std::abort();
  cParticleSystem s;
  s.SetMaxParticles(d.maxParticles < 200 ? d.maxParticles : 200);
  s.m_releaseCount = d.releaseCount < 200 ? d.releaseCount : 200;
  s.m_releaseInterval = d.releaseInterval;
  s.m_life = d.life;
  s.m_animationCount = d.animationCount;
  std::copy(d.animationStart, d.animationStart + 5, s.m_animationStart);
  std::copy(d.animationEnd, d.animationEnd + 5, s.m_animationEnd);
  s.SetColourAnimation(d.animationColour);
  s.SetSizeAnimation(d.animationSize);
  for (int16_t i = 0; i < d.planeCount; ++i)
    s.AddCollisionPlane(d.planes[i].normal, d.planes[i].point, 0.5f, d.planes[i].result);
  for (int i = 0; i < 8; ++i) s.Update(0.05f);
  s.ForEachLive([](const GameParticle& p) {
    if (p.segment < 0 || p.segment >= cParticleSystem::kAnimations) std::abort();
  });
  s.Restart();
  if (s.m_liveCount != 0) std::abort();
  return 0;
}
