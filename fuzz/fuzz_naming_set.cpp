// Naming-set files of generated army names: any bytes give a name within its buffer, or the
// fallback name.
#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>

#include "Framework/Services/cDice.h"
#include "Game/GameData/NameGenerator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cDice* dice = cDice::GetInstance();
  if (!dice) return 0;
  dice->Seed(static_cast<uint32_t>(size));
  const char* name = GenerateNameFrom(reinterpret_cast<const char*>(data), size, *dice);
  if (!name || std::strlen(name) >= 260) std::abort();
  return 0;
}
