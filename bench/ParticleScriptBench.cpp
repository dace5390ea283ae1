#include "Engine/Particle.h"
#include "Engine/ParticleEmitterTokenizer.h"
#include "Engine/ParticleScript.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

// A library's worth of scripts, each like the ones the game ships: one to three sequences of
// properties and timed events, comments, RANDOM ranges.
std::vector<std::string> library_scripts(int count) {
  std::vector<std::string> scripts;
  for (int i = 0; i < count; ++i) {
    std::string s = "ParticleSystem \"effect" + std::to_string(i) + "\" 1.00\n{\n  // effect " + std::to_string(i) +
                    "\n  Position = XYZ(0, 0, RANDOM(0, " + std::to_string(i % 7 + 1) + "))\n";
    for (int q = 0; q <= i % 3; ++q) {
      s += "  EventSequence \" part" + std::to_string(q) +
           " \"\n  {\n"
           "    Lifetime = RANDOM(1, 2.5)\n    EmitRate = " +
           std::to_string(10 + i % 40) + "\n    NumParticles = 60\n    Loop = " + std::to_string(i % 2) +
           "\n    EmitRadius = XYZ(RANDOM(-20, 20), RANDOM(-20, 20), 0)\n"
           "    SpawnDir = XYZ(RANDOM(-5, 5), RANDOM(-5, 5), RANDOM(20, 40))\n"
           "    Gravity = XYZ(0, 0, -30)\n    SourceBlending = 5\n    DestBlending = 2\n"
           "    ColorOp = COLOR_MODULATE\n    AlphaOp = ALPHA_MODULATE\n"
           "    Initial Size = RANDOM(4, 8)\n    Initial Color = RGBA(255, RANDOM(120, 220), 60, 255)\n"
           "    At 0.5 VelocityZ = RANDOM(10, 20)\n    Fade So At 1 Color = RGBA(200, 80, 20, 180)\n"
           "    Fade So Final Size = 20\n    Fade So Final ColorAlpha = 0\n  }\n";
    }
    scripts.push_back(s + "}\n");
  }
  return scripts;
}

// Start-up compiles the whole script library; the rate is in tokens.
void BM_CompileLibrary(benchmark::State& state) {
  const std::vector<std::string> scripts = library_scripts(200);
  int64_t tokens = 0;
  for (const std::string& s : scripts) {
    ParticleEmitterTokenizer t;
    t.tokenize(s.c_str());
    tokens += t.token_count();
  }
  for (auto _ : state) {
    for (const std::string& s : scripts) {
      ParticleScript script;
      if (!script.compile(s.c_str())) state.SkipWithError(particle_compile_message);
      benchmark::DoNotOptimize(script.sequences.count);
    }
  }
  state.SetItemsProcessed(state.iterations() * tokens);
  state.counters["scripts"] = 200;
}
BENCHMARK(BM_CompileLibrary)->Unit(benchmark::kMillisecond);

// Every frame each living particle runs the events its clock has reached: 5,000 particles of
// one sequence at 60 frames per second, each reborn when its life ends.
void BM_ApplyDueEvents(benchmark::State& state) {
  ParticleScript script;
  if (!script.compile(library_scripts(1)[0].c_str())) {
    state.SkipWithError(particle_compile_message);
    return;
  }
  const ParticleSequence& q = *script.sequence(1);
  const int count = 5000;
  std::vector<Particle> particles(count);
  for (int i = 0; i < count; ++i) {
    Particle& p = particles[i];
    p = Particle{};
    p.alive = p.in_use = 1;
    p.next_event = 1;
    p.event_clock = 2.5f * i / count;  // spread over a life
  }
  const float frame = 1.0f / 60.0f;
  for (auto _ : state) {
    for (Particle& p : particles) {
      p.event_clock += frame;
      if (p.event_clock > 2.5f) p.event_clock = 0.0f, p.next_event = 1;
      q.apply_due_events(p);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ApplyDueEvents);

}  // namespace QM_FILE_LOCAL
