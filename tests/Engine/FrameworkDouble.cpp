#include "Engine/FrameworkDouble.h"

namespace {

// The engine's tests run as under a framework that is created and not open, at the first
// display mode.
struct InstallAtStart {
  InstallAtStart() { FrameworkDouble::install(0); }
} install_at_start;

}  // namespace
