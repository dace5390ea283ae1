// The environment block that ends a scenario body: colours, angles, fog, the sky and sound names
// in 260-byte fields, brightness from version 10 and a dropped display record in versions 32 to
// 71. The first byte chooses the file version; the rest is the block. A block that loads is
// written back and read again, and the two must agree.
#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>

#include "Framework/Base/cMemoryFile.h"
#include "Game/Map/cEnvironmentSettings.h"
#include "Game/Map/cSkyManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::InFolder here;
  static const int32_t kVersions[] = {2, 3, 9, 10, 32, 40, 71, 72, 91};
  const int32_t version = kVersions[data[0] % (sizeof kVersions / sizeof kVersions[0])];
  cMemoryFile in;
  in.Open("block", kFileReadWrite);
  in.Write(data + 1, static_cast<int32_t>(size - 1));
  in.Seek(0, 0);
  cEnvironmentSettings* env = cEnvironmentSettings::GetInstance();
  if (env->Load(in, ScenarioAt(version)) == kStoredOk) {
    cMemoryFile out;
    out.Open("again", kFileReadWrite);
    if (env->Save(out, ScenarioAt(version)) != kStoredOk) std::abort();
    const std::string sky = env->GetSkyName(), sound = env->GetSoundFile();
    if (sky.size() > 259 || sound.size() > 259) std::abort();
    out.Seek(0, 0);
    if (env->Load(out, ScenarioAt(version)) != kStoredOk || sky != env->GetSkyName() || sound != env->GetSoundFile())
      std::abort();
  }
  cEnvironmentSettings::DestroyInstance();
  cSkyManager::DestroyInstance();
  return 0;
}
