// skytex FOLDER: draws the sky's textures (sun, lens rings, the shared flare texture, moon and
// thunder bolts) into FOLDER.
#include <string>

#include "tools/skytex/SkyTex.h"
#include "tools/common/ToolCall.h"

int main(int argc, char** argv) {
  if (!demo_tools::called_with(argc, 1, 1, "skytex FOLDER")) return 2;
  std::string error;
  if (!skytex::write_all(argv[1], &error)) return demo_tools::failed("skytex", error);
  return 0;
}
