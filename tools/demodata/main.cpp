// demodata GAME_FOLDER: writes the demo game folder's generated pictures, tones and palette
// below GAME_FOLDER.
#include <string>

#include "tools/demodata/DemoData.h"
#include "tools/common/ToolCall.h"

int main(int argc, char** argv) {
  if (!demo_tools::called_with(argc, 1, 1, "demodata GAME_FOLDER")) return 2;
  std::string error;
  if (!demodata::generate(argv[1], &error)) return demo_tools::failed("demodata", error);
  return 0;
}
