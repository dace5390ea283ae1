// A conversation file as a script names it. Whatever it holds, the reader gives stages with
// durations of 0 or more that follow from their bodies, or none when the file is unreadable.
#include "FuzzSupport.h"

#include <cstdlib>
#include <vector>

#include "Game/Hud/ConversationFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder in;
  if (!fuzz::only_file("Talk.xml", data, size)) return 0;
  std::string path;
  if (!ResolveConversationFile("Talk.xml", &path)) std::abort();
  std::vector<ConversationStage> stages;
  const bool read = ReadConversation(path.c_str(), &stages);
  if (!read && !stages.empty()) std::abort();
  for (const ConversationStage& stage : stages)
    if (stage.duration < 0 || (!stage.body.empty() && stage.duration != ConversationStageDuration(stage.body.size())))
      std::abort();
  return 0;
}
