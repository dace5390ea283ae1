// The tech block of the map section. The first byte is the file version, the rest the stream.
// Two techs of the game data know their names; a refused block must leave their research state
// as it was, and an accepted one must end where its counts say.
#include "FuzzSupport.h"

#include <cstring>

#include "Framework/Base/cMemoryFile.h"
#include "Game/GameData/cTechManager.h"
#include "Platform/win32/Win32Path.h"

namespace {
const char kGameData[] = "<GameData><Tech name=\"a\"/><Tech name=\"bc\" localtech=\"1\"/></GameData>";

bool StateIsClear(const cTechManager* techs) {
  for (int16_t i = 0; i < techs->GetTechCount(); ++i)
    for (int side = 0; side < cTech::kSides; ++side) {
      const cTech* tech = techs->GetTechById(i);
      if (tech->m_researched[side] || tech->m_researching[side]) return false;
    }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::InFolder inside;
  if (!fuzz::write_file("Assets/GameData.xml", reinterpret_cast<const uint8_t*>(kGameData), std::strlen(kGameData)))
    return 0;
  win32::ClearPathCache();
  const int32_t version = data[0];
  cMemoryFile in;
  in.Open("block", kFileReadWrite);
  in.Write(data + 1, static_cast<int32_t>(size - 1));
  in.Seek(0, 0);
  cTechManager* techs = cTechManager::GetInstance();
  if (techs->GetTechCount() != 2) __builtin_trap();
  if (techs->Load(in, ScenarioAt(version)) == kStoredOk) {
    const int32_t read = in.Seek(0, 1);
    if (version < cTechManager::kBlockVersion ? read != 0 : read < 4) __builtin_trap();
  } else if (!StateIsClear(techs)) {
    __builtin_trap();
  }
  cTechManager::DestroyInstance();
  return 0;
}
