#include "Engine/FrameworkDouble.h"
#include "Engine/ar3d/NeighbourCalls.h"

namespace {

// The engine's tests run as under a framework that is created and not open, at the first
// display mode, and follow the engine's calls into the stand-ins of later subsystems.
struct EngineTestSetup {
  EngineTestSetup() {
    FrameworkDouble::install(0);
    neighbour_calls_trace(true);
  }
} engine_test_setup;

}  // namespace
