// The flag editor's zone function list made afresh, as a new flag editor pane makes it: the scan
// of a scenario folder of 50 Lua files (each a few functions and comments) and the description
// file. It runs once per pane, so the figure to watch is its time, not its allocations.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Game/Editor/cZoneFunctionList.h"
#include "bench/ScratchFolderBench.h"

namespace QM_FILE_LOCAL {

void WriteScenario() {
  std::filesystem::create_directories("Scenario/Bench");
  std::filesystem::create_directories("Assets/Scripts");
  for (int file = 0; file < 50; ++file) {
    std::ofstream out("Scenario/Bench/zone" + std::to_string(file) + ".lua", std::ios::binary);
    for (int f = 0; f < 8; ++f) {
      out << "-- The zone's reaction number " << f << ", called when a unit enters.\r\n";
      out << "function Zone" << file << "_" << f << "(eventId, unitId)\r\n";
      out << "  local army = GetArmy(unitId)\r\n  if army == nil then return end\r\n";
      out << "  Notify(eventId, \"entered\")\r\nend\r\n";
      out << "function Helper" << file << "_" << f << "(value)\r\n  return value * 2\r\nend\r\n";
    }
  }
  std::ofstream("Assets/Scripts/ZoneFunctions.xml")
      << "<Functions><Function name=\"Shared\"/><Function name=\"Other\"/></Functions>";
}

void BM_ZoneFunctionScanOf50Files(benchmark::State& state) {
  bench::ScratchFolder folder;
  if (!folder.ok()) {
    state.SkipWithError("no scratch folder");
    return;
  }
  WriteScenario();
  for (auto _ : state) {
    cZoneFunctionList list(2, "Bench");
    benchmark::DoNotOptimize(list.Count());
    if (list.Count() != 50 * 8 + 2) state.SkipWithError("the scan missed functions");
  }
}
BENCHMARK(BM_ZoneFunctionScanOf50Files)->Unit(benchmark::kMillisecond);

}  // namespace QM_FILE_LOCAL
