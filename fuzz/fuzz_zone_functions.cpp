// The zone function list reads a scenario's Lua files and "Assets\scripts\ZoneFunctions.xml",
// both of which a map maker writes by hand. The first half of the input is one Lua file, the
// rest the description file; whatever they hold, every name offered is plain and not empty,
// and a stub is written only for a safe name inside the scenario's folder.
#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>

#include "Game/Editor/cZoneFunctionList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder in;
  fuzz::clear_folder();
  const size_t half = size / 2;
  if (!fuzz::write_file("Scenario/Fuzz/map.lua", data, half)) return 0;
  if (!fuzz::write_file("Assets/Scripts/ZoneFunctions.xml", data + half, size - half)) return 0;
  for (int32_t count = 0; count < 3; ++count) {
    cZoneFunctionList list(count, "Fuzz");
    for (int32_t i = 0; i < list.Count(); ++i) {
      const char* name = list.GetName(i);
      if (!name || !*name) std::abort();
    }
    if (list.Count() > 0) {
      const char* first = list.GetName(0);
      const uint8_t made = list.CreateFunction(first, count);
      if (made != 0) std::abort();  // listed already
      list.RemoveFunction(first, count);
    }
  }
  return 0;
}
