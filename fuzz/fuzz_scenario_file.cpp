// The ".qsc" scenario file. The first byte chooses what the rest is: the file itself (the
// compressed stream's header and data), or a scenario body that is compressed into a file
// first, so that the mutations reach the sections. The information-only read and the whole
// load both take the file; a load that is refused must leave no level behind, and one that
// succeeds is taken down again.
#include "FuzzSupport.h"

#include "Framework/Base/cCompressedFile.h"
#include <cstdlib>
#include <string>

#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Session/cEditorScenarioData.h"
#include "Game/Session/cScenarioFile.h"

namespace {

bool NothingLoaded() {
  if (cEditorScenarioData::HasInstance()) return false;
  if (cMapSystem::HasInstance() && cMapSystem::GetInstance()->m_initialised) return false;
  if (cFeatureInstanceManager::HasInstance() && cFeatureInstanceManager::GetInstance()->m_count != 0) return false;
  if (!cActiveObjectInstanceManager::HasInstance()) return true;
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (InstanceId id = 0; id <= table->m_highestId; ++id)
    if (table->GetObject(id)) return false;
  return true;
}

void Unload() {
  cEditorScenarioData::DestroyInstance();
  cActiveObjectInstanceManager::DestroyInstance();
  cFeatureInstanceManager::DestroyInstance();
  cListManager::DestroyInstance();
  cMapSystem::DestroyInstance();
  cScenarioLoader::DestroyInstance();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool body = (data[0] & 1) != 0;
  fuzz::InFolder here;
  std::string path;
  if (!fuzz::write_file("input.qsc", data + 1, body ? 0 : size - 1, &path)) return 0;
  if (body) {
    cCompressedFile file;
    if (!file.Open(path.c_str(), kFileWrite)) return 0;
    if (size > 1) file.Write(data + 1, static_cast<int32_t>(size - 1));
    file.Close();
  }
  cScenarioFile::ReadScenarioInfo(path.c_str());
  cEditorScenarioData::DestroyInstance();
  if (cScenarioFile::LoadScenario(path.c_str()) != 0 && !NothingLoaded()) std::abort();
  Unload();
  fuzz::clear_folder();
  return 0;
}
