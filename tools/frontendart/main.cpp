// frontendart FOLDER [HUDFOLDER]: draws the front end's pictures into FOLDER and, when given,
// the HUD's texture sheets into HUDFOLDER.
#include <string>

#include "tools/frontendart/FrontEndArt.h"
#include "tools/common/ToolCall.h"

int main(int argc, char** argv) {
  if (!demo_tools::called_with(argc, 1, 2, "frontendart FOLDER [HUDFOLDER]")) return 2;
  std::string error;
  if (!frontendart::generate(argv[1], &error)) return demo_tools::failed("frontendart", error);
  if (argc == 3 && !frontendart::generateHud(argv[2], &error)) return demo_tools::failed("frontendart", error);
  return 0;
}
