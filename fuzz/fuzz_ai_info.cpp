// The AI info file "Assets\AiInfo.xml", which a player may edit by hand. Whatever it holds, the
// reader ends with a status it knows and, with no army types loaded, names no stone drainer.
#include "FuzzSupport.h"

#include <cstdlib>

#include "Game/AI/cAiInfo.h"
#include "Game/GameData/cActiveObjectManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The game data's type table, which a level always has, names the races' units.
  cActiveObjectManager::GetInstance();
  fuzz::InFolder in;
  if (!fuzz::only_file("Assets/AiInfo.xml", data, size)) return 0;
  const cAiInfo* info = cAiInfo::GetInstance();
  if (!info) return 0;
  const cAiInfo::Status status = info->GetStatus();
  if (status < cAiInfo::kRead || status > cAiInfo::kNoRaces) std::abort();
  if (info->GetStoneDrainer(cAiInfo::kMortal) != -1 || info->GetStoneDrainer(cAiInfo::kDemon) != -1) std::abort();
  cAiInfo::DestroyInstance();
  return 0;
}
