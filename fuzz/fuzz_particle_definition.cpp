// A game particle definition file read through the renderer's reader. A taken definition keeps
// its counts within the record (particles 0..10,000, releases up to that, six planes, five
// animations, a segment of them) and a system made from it steps and restarts without reading
// outside its pool.
#include "FuzzSupport.h"

#include <cstdlib>
#include <string>

#include "Framework/Base/cXMLFile.h"
#include "Game/Rules/ParticleDefinition.h"
#include "Game/Rules/cParticleSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The file goes in the target's own folder: written where the fuzzer was started, it was left
  // behind in the source tree.
  std::string path;
  if (!fuzz::write_file("fuzz_particle.xml", data, size, &path)) return 0;
  cXMLFile xml;
  ParticleDefinition d;
  if (!xml.SetFileName(path.c_str()) || !xml.Load() || !ReadParticleDefinition(xml, &d)) return 0;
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
