// The network layer's diagnostics: without a log of its own a machine's lines are debug output,
// shown on stderr only when QUELMARCH_DEBUG asks for it, never on a player's console.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Platform/dplay8/DPlay8Machine.h"

namespace QM_FILE_LOCAL {

TEST(DP8MachineLog, LinesAreDebugOutputOnly) {
  DP8Machine machine;
  for (const bool debug : {false, true}) {
    if (debug)
      setenv("QUELMARCH_DEBUG", "1", 1);
    else
      unsetenv("QUELMARCH_DEBUG");
    testing::internal::CaptureStderr();
    machine.Log("Server sending xMESSAGE_DS_DIE: %4d , %4d", 12, 34);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, debug ? "network: Server sending xMESSAGE_DS_DIE:   12 ,   34\n" : "") << debug;
  }
  unsetenv("QUELMARCH_DEBUG");

  // A log of the machine's own takes every line.
  std::string taken;
  machine.log = [](void* context, const char* line) { *static_cast<std::string*>(context) += line; };
  machine.logContext = &taken;
  testing::internal::CaptureStderr();
  machine.Log("player %u refused", 3u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(taken, "player 3 refused");
}

}  // namespace QM_FILE_LOCAL
