#include "Game/Displays/cFeatureDisplay.h"

#include <cstring>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cFile.h"
#include "Game/Scenario/StoredFields.h"

namespace {

const char* const kBlockingExtension = ".blocker";

// A display name comes from game data that may come from another machine: it must name a file
// inside the blocking folder and nothing else.
bool IsPlainFileName(const char* name) {
  if (!name || !*name) return false;
  if (std::strchr(name, '/') || std::strchr(name, '\\') || std::strchr(name, ':')) return false;
  if (std::strstr(name, "..")) return false;
  return true;
}

// A blocking file: the version it was written by, then the footprint record (the same in every
// version).
struct BlockingFile {
  int32_t version = kBlockingFileVersion;
  cMapBlocker footprint;

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    f("version", version);
    f.Record("footprint", footprint, at);
  }
};

bool ReadBlockingFile(const cString& path, cMapBlocker& footprint) {
  cFile file;
  if (!file.Open(TextOf(path), kFileRead)) return false;
  BlockingFile stored;
  const bool ok = ReadRecord(file, stored, ScenarioAt(kBlockingFileVersion)) == kStoredOk;
  file.Close();
  if (ok) footprint = stored.footprint;
  return ok;
}

void WriteBlockingFile(const cString& path, const cMapBlocker& footprint) {
  cFile file;
  // A file that cannot be written is not an error: the footprint is computed again next time.
  if (!file.Open(TextOf(path), kFileWrite)) return;
  BlockingFile stored;
  stored.footprint = footprint;
  // A half-written file would be read as a damaged one and rebuilt; nothing more to do.
  (void)WriteRecord(file, stored, ScenarioAt(kBlockingFileVersion));
  file.Close();
}

}  // namespace

bool GetBlockingFilePath(const char* displayName, cString& path) {
  if (!IsPlainFileName(displayName)) return false;
  const cString* folder = cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kBlockingData);
  if (!folder || folder->IsEmpty()) return false;
  path.Assign(*folder);
  path.Append(displayName);
  path.Append(kBlockingExtension);
  return true;
}

void LoadOrBuildFootprint(const char* displayName, ActorDef* def, cMapBlocker& footprint) {
  cString path;
  const bool named = GetBlockingFilePath(displayName, path);
  if (named && ReadBlockingFile(path, footprint)) return;
  const Model* model = def ? def->model.get() : nullptr;
  footprint.BuildFromModel(model ? model->plane : nullptr, model ? model->radius : 0.0f);
  if (named) WriteBlockingFile(path, footprint);
}

cFeatureDisplay::cFeatureDisplay(int16_t id, const char* name, const char* model, const char* folder, int16_t category,
                                 const char* text)
    : cMapObjectDisplay(id, name) {
  Init(id, name);
  m_kind = DISPLAY_KIND_FEATURE;
  m_model.Assign(model);
  m_folder.Assign(folder);
  m_category = category;
  m_text.Assign(text);
  m_useBlocking = 0;
  m_shadows = 1;
}

cFeatureDisplay::~cFeatureDisplay() = default;

void cFeatureDisplay::LoadModels() {
  if (m_modelsLoaded) return;
  cMapObjectDisplay::LoadModels();
  m_actorDef.reset(new ActorDef);
  m_actorDef->load_from_files(TextOf(m_folder), TextOf(m_model), 1, 0, nullptr);
  if (m_useBlocking) LoadOrBuildFootprint(m_name, m_actorDef.get(), m_footprint);
  NormaliseRenderModes(m_actorDef.get(), NORMALISE_KEEPING, NORMALISE_KEEPING);
}
