// Particle scripts for a test: ".psys" files written into "Assets/Particle" under the current
// folder (a test's scratch folder), and the game's particle manager made over them. The
// manager, and every effect it played, goes with the folder object.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <initializer_list>
#include <string>

#include "Engine/ParticleEffect.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Platform/win32/Win32Path.h"

// A script that declares the name, with one sequence of five particles that plays once for
// 1400 ms: (65 x 4 / 650 + 1) s.
inline std::string FiniteParticleScript(const std::string& name) {
  return "ParticleSystem \"" + name +
         "\" 1.00\n{\n  EventSequence \" s \"\n  {\n    Lifetime = 1\n    EmitRate = 10\n"
         "    NumParticles = 5\n    Loop = 1\n  }\n}\n";
}
constexpr int32_t kFiniteParticleScriptMs = 1400;

class ParticleScriptFolder {
public:
  ParticleScriptFolder() {
    ParticleSystemManager::DestroyInstance();
    ParticleEffectList::clear();
    ParticleEffectList::reset();
  }
  ~ParticleScriptFolder() {
    ParticleSystemManager::DestroyInstance();
    ParticleEffectList::reset();
  }
  ParticleScriptFolder(const ParticleScriptFolder&) = delete;
  ParticleScriptFolder& operator=(const ParticleScriptFolder&) = delete;

  // Into the current folder's "Assets/Particle", made when missing.
  static void Write(const std::string& file, const std::string& text) {
    mkdir("Assets", 0755);
    mkdir("Assets/Particle", 0755);
    std::ofstream("Assets/Particle/" + file, std::ios::binary) << text;
  }
  // One finite script per name, in files listed in the order given, so that the names take
  // the script ids 0, 1, 2, ...
  static void WriteNames(std::initializer_list<std::string> names) {
    int n = 0;
    for (const std::string& name : names) {
      const std::string file = std::string(1, static_cast<char>('a' + n / 10)) + std::to_string(n % 10) + ".psys";
      Write(file, FiniteParticleScript(name));
      ++n;
    }
  }
  // The manager made afresh over what the folder holds now.
  static ParticleSystemManager* Load() {
    ParticleSystemManager::DestroyInstance();
    win32::ClearPathCache();
    return ParticleSystemManager::GetInstance();
  }
};
