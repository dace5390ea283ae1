// The body of a path cache file (after its version and key): the first two bytes choose the
// map's size, the rest is read as the tables of that map. Tables that are taken must hold only
// beacons of their own table and write back to the very bytes they were read from.
#include "FuzzSupport.h"

#include <cstring>
#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "Game/Armies/PathTables.h"
#include "Game/Map/cMapSystem.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  fuzz::InFolder here;
  const int16_t width = static_cast<int16_t>(2 + data[0] % 60), height = static_cast<int16_t>(2 + data[1] % 60);
  cMapSystem* map = cMapSystem::GetInstance();
  if (!map->Initialize(width, height)) return 0;
  cMemoryFile in;
  in.Open("body", kFileReadWrite);
  in.Write(data + 2, static_cast<int32_t>(size - 2));
  in.Seek(0, 0);
  PathTables tables;
  if (tables.Read(in, *map)) {
    const std::vector<Beacon*>& table = tables.BeaconTable();
    for (const GridNode& node : tables.Nodes())
      if (node.beacon && (node.beacon->index < 0 || static_cast<size_t>(node.beacon->index) >= table.size() ||
                          table[static_cast<size_t>(node.beacon->index)] != node.beacon))
        __builtin_trap();
    const int32_t used = in.Seek(0, 1);
    cMemoryFile out;
    out.Open("again", kFileReadWrite);
    if (!tables.Write(out) || out.GetSize() != used) __builtin_trap();
    std::vector<uint8_t> written(static_cast<size_t>(used));
    out.Seek(0, 0);
    out.Read(written.data(), used);
    if (used > 0 && std::memcmp(written.data(), data + 2, static_cast<size_t>(used)) != 0) __builtin_trap();
  }
  cMapSystem::DestroyInstance();
  return 0;
}
