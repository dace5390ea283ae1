/*
 * Writes and reads a scenario body: a version number, the scenario info, the map with its instance
 * tables, the armies and the environment. Sections are read in the order they were written, so
 * both directions must change together. A saved game keeps its armies, live objects and research
 * inside the map part, while a scenario file has its armies after it. Loading a file unpacks it
 * into memory first, then notes the sections taken over through s_loading, so that a refusal
 * further on can undo them.
 */
#include "Game/Scenario/cScenarioFile.h"

#include <vector>

#include "Framework/Base/cCompressedFile.h"
#include "Framework/Base/cMemoryFile.h"
#include "Game/Scenario/cScenarioFiles.h"
#include "Game/GameData/cTechManager.h"
#include "Game/Map/cMapListener.h"
#include "Game/Map/cEnvironmentSettings.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cFlagInstanceManager.h"
#include "Game/Objects/cTerrainParticleInstanceManager.h"
#include "Game/Scenario/LevelScenarioName.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/StartupLogLine.h"

namespace {

const char* ScenarioName() {
  const char* name = LevelScenarioName().GetText();
  return name ? name : "";
}

int32_t Offset(cFile& stream) { return stream.Seek(0, 1); }

// The offset is where the section began, taken before its loader ran, not the byte that failed.
// Handing the status back lets callers log and return in one statement.
int16_t Refuse(int16_t status, const char* section, int32_t offset) {
  StartupLogLine("ERROR: scenario \"%s\": the %s section is damaged at offset %d (error %d)\n", ScenarioName(), section,
                 offset, status);
  return status;
}

// What a body load has taken over so far, to be taken back when a later section is refused.
struct Loaded {
  bool hadInfo = false;  // the editor data existed before the load
  bool info = false;
  bool map = false;
  bool objects = false;
  bool features = false;
  bool particles = false;
  bool flags = false;
  bool armies = false;
};

// Points at LoadScenario's local record while its body load runs and is null otherwise, when Mark
// does nothing.
Loaded* s_loading = nullptr;

void TakeBack(const Loaded& loaded) {
  // Live objects are removed by id, from 0 to m_highestId inclusive; a load that got only as far
  // as the armies needs just those deleted.
  if (loaded.armies || loaded.objects) {
    cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    if (loaded.objects) {
      for (InstanceId id = 0; id <= table->m_highestId; ++id) table->DeleteObject(id);
    } else {
      table->DeleteAllArmies();
    }
  }
  if (loaded.features) cFeatureInstanceManager::GetInstance()->DestroyAll();
  if (loaded.particles) cTerrainParticleInstanceManager::GetInstance()->RemoveAll();
  if (loaded.flags) cFlagInstanceManager::GetInstance()->DestroyAll();
  if (loaded.map) cMapSystem::GetInstance()->Uninitialize();
  // The editor data goes when its contents were replaced or when it did not exist before the load.
  // If it did exist and the info section was the one refused, it is kept.
  if (loaded.info || !loaded.hadInfo) cEditorScenarioData::DestroyInstance();
}

void Mark(bool Loaded::*what) {
  if (s_loading) s_loading->*what = true;
}

}  // namespace

// --- Writing -------------------------------------------------------------------------------

int16_t cScenarioFile::SaveScenario(const char* path) {
  SetLevelScenarioName(path);
  cCompressedFile file;
  if (!path || !file.Open(path, kFileWrite)) return kCannotOpen;
  const int16_t status = SaveScenarioBody(file, StoredFile::kScenario);
  // The file reaches the disk only as it closes.
  if (!file.Close()) return kStoredWriteFailed;
  // Reached after a good close even when a section failed, so the body's own status comes back; a
  // failed close outranks it.
  return status;
}

int16_t cScenarioFile::SaveScenarioBody(cFile& stream, StoredFile file) {
  const StoredContext at{kVersion, file};
  const int32_t version = at.version;
  FieldWriter out(stream);
  out.I32(version);
  // Take passes a section's status to the writer, so the first failure makes the later Ok tests
  // false and becomes the result.
  if (out.Ok()) out.Take(SaveScenarioInfo(stream, at));
  if (out.Ok()) out.Take(SaveMap(stream, at));
  if (out.Ok() && !at.SavedGame()) out.Take(cEditorScenarioData::GetInstance()->SaveArmies(stream, at));
  if (out.Ok()) out.Take(cEnvironmentSettings::GetInstance()->Save(stream, at));
  return out.Status();
}

int16_t cScenarioFile::SaveScenarioInfo(cFile& stream, const StoredContext& at) {
  return cEditorScenarioData::GetInstance()->Save(&stream, at);
}

int16_t cScenarioFile::SaveMap(cFile& stream, const StoredContext& at) {
  const int32_t version = at.version;
  // A body without its map could not be read back: no map, nothing written.
  if (const int16_t map = cMapSystem::GetInstance()->Save(stream, at); map != kStoredOk) return map;
  // Mirrors LoadMap: armies, then live objects, both between the map and the features.
  if (at.SavedGame()) {
    const int16_t armies = cEditorScenarioData::GetInstance()->SaveArmies(stream, at);
    if (armies != kStoredOk) return armies;
    if (const int16_t objects = cActiveObjectInstanceManager::GetInstance()->Save(stream, at); objects != kStoredOk)
      return objects;
  }
  if (const int16_t features = cFeatureInstanceManager::GetInstance()->Save(stream, at); features != kStoredOk)
    return features;
  if (const int16_t particles = cTerrainParticleInstanceManager::GetInstance()->Save(stream, at);
      particles != kStoredOk)
    return particles;
  if (at.SavedGame()) {
    const int16_t techs = cTechManager::GetInstance()->Save(stream, at);
    if (techs != kStoredOk) return techs;
  }
  if (version >= 21) return cFlagInstanceManager::GetInstance()->Save(stream, at);
  return kStoredOk;
}

// --- Reading -------------------------------------------------------------------------------

int16_t cScenarioFile::LoadScenarioInfo(cFile& stream, const StoredContext& at) {
  const int32_t offset = Offset(stream);
  const int16_t status = cEditorScenarioData::GetInstance()->Load(&stream, at);
  if (status != kStoredOk) return Refuse(status, "scenario info", offset);
  // Marked only after success, so a section that was itself refused is not among those TakeBack
  // undoes.
  Mark(&Loaded::info);
  return kStoredOk;
}

int16_t cScenarioFile::LoadMap(cFile& stream, const StoredContext& at) {
  const int32_t version = at.version;
  int32_t offset = Offset(stream);
  // The map's own status is replaced by kMapRefused, which tells the caller which section failed;
  // the info and armies sections pass theirs on unchanged.
  if (cMapSystem::GetInstance()->Load(&stream, at) != kStoredOk) return Refuse(kMapRefused, "map", offset);
  Mark(&Loaded::map);
  cEditorScenarioData::GetInstance()->DropOffMapOptions();
  if (at.SavedGame()) {
    offset = Offset(stream);
    const int16_t armies = cEditorScenarioData::GetInstance()->LoadArmies(stream, at);
    if (armies != kStoredOk) return Refuse(armies, "armies", offset);
    Mark(&Loaded::armies);
    offset = Offset(stream);
    if (cActiveObjectInstanceManager::GetInstance()->Load(stream, at) != kStoredOk)
      return Refuse(kObjectsRefused, "live objects", offset);
    Mark(&Loaded::objects);
  }
  offset = Offset(stream);
  if (cFeatureInstanceManager::GetInstance()->Load(stream, at) != kStoredOk)
    return Refuse(kFeaturesRefused, "features", offset);
  Mark(&Loaded::features);
  offset = Offset(stream);
  if (cTerrainParticleInstanceManager::GetInstance()->Load(stream, at) != kStoredOk)
    return Refuse(kParticlesRefused, "terrain particles", offset);
  Mark(&Loaded::particles);
  // Scenario files of versions 18 to 32 still carry the research state.
  if (version > 17 && (at.SavedGame() || version < 33)) {
    // Must be read even from an old scenario file, or the flags loader would start on research
    // bytes. A version 30 scenario reads it, a version 40 scenario goes from particles straight to
    // flags, and a version 40 saved game reads it again.
    offset = Offset(stream);
    if (cTechManager::GetInstance()->Load(stream, at) != kStoredOk) return Refuse(kResearchRefused, "research", offset);
  }
  if (version >= 21) {
    offset = Offset(stream);
    if (cFlagInstanceManager::GetInstance()->Load(stream, at) != kStoredOk)
      return Refuse(kFlagsRefused, "zone flags", offset);
    Mark(&Loaded::flags);
  }
  return kStoredOk;
}

int16_t cScenarioFile::LoadScenarioBody(cFile& stream, StoredFile file) {
  FieldReader in(stream);
  const int32_t version = in.I32();
  if (!in.Ok()) return Refuse(in.Status(), "version", 0);
  if (version < 0) return Refuse(kStoredBadValue, "version", 0);
  const StoredContext at{version, file};
  int16_t status = LoadScenarioInfo(stream, at);
  if (status == kStoredOk) status = LoadMap(stream, at);
  if (status == kStoredOk && !at.SavedGame()) {
    const int32_t offset = Offset(stream);
    status = cEditorScenarioData::GetInstance()->LoadArmies(stream, at);
    if (status != kStoredOk) return Refuse(status, "armies", offset);
    Mark(&Loaded::armies);
  }
  // Versions 0 to 2 end before the environment section, so the current settings are left alone.
  if (status == kStoredOk && version >= 3) {
    const int32_t offset = Offset(stream);
    if (cEnvironmentSettings::GetInstance()->Load(stream, at) != kStoredOk)
      return Refuse(kEnvironmentRefused, "environment", offset);
  }
  return status;
}

int16_t cScenarioFile::LoadScenario(const char* path) {
  SetLevelScenarioName(path);
  cCompressedFile file;
  if (!path || !file.Open(path, kFileRead)) return kCannotOpen;
  // The whole body first: a file cut short or corrupt is refused before anything changes.
  const int32_t declared = file.GetSize();
  cMemoryFile body;
  body.Open("ScenarioBody", kFileReadWrite);
  std::vector<uint8_t> chunk(65536);
  int32_t total = 0;
  for (;;) {
    const int32_t got = file.Read(chunk.data(), static_cast<int32_t>(chunk.size()));
    // Zero and a negative result both end the loop; comparing the totals then tells a complete
    // body from a broken one. With 150000 bytes declared, chunks of 65536, 65536 and 18928 match;
    // a failure on the third leaves 131072 and is refused.
    if (got <= 0) break;
    body.Write(chunk.data(), got);
    total += got;
  }
  if (total != declared) {
    StartupLogLine("ERROR: scenario \"%s\": the body ends at offset %d of its %d bytes\n", ScenarioName(), total,
                   declared);
    return kStoredTruncated;
  }
  // Writing left the position at the end. From here on, logged offsets count within the unpacked
  // body, with the version at 0.
  body.Seek(0, 0);
  Loaded loaded;
  // Asked before the body load, whose GetInstance calls can create the editor data and so change
  // the answer.
  loaded.hadInfo = cEditorScenarioData::HasInstance();
  s_loading = &loaded;
  const int16_t status = LoadScenarioBody(body, StoredFile::kScenario);
  // Cleared before returning because it points at a local, which would dangle for later Mark
  // calls.
  s_loading = nullptr;
  if (status != kStoredOk) TakeBack(loaded);
  return status;
}

int16_t cScenarioFile::ReadScenarioInfo(const char* path) {
  SetLevelScenarioName(path);
  cCompressedFile file;
  if (!path || !file.Open(path, kFileRead)) return kCannotOpen;
  FieldReader in(file);
  const int32_t version = in.I32();
  if (!in.Ok()) return Refuse(in.Status(), "version", 0);
  // A newer file is reported as one that cannot be opened, without a damage line in the log.
  if (version > kVersion) return kCannotOpen;
  if (version < 0) return Refuse(kStoredBadValue, "version", 0);
  const int16_t status = LoadScenarioInfo(file, ScenarioAt(version));
  file.Close();
  if (status != kStoredOk) return status;
  // Follows the info load so that the header's description is the one left standing in the editor
  // data. The returned title is not used.
  cScenarioFiles::GetInstance()->ReadTextHeader(path, nullptr, true);
  return kStoredOk;
}

// Restores the editor from a snapshot, using the terrain and snapshot loaders in place of the full
// ones but keeping the section order of a scenario body.
int16_t cScenarioFile::ReloadSnapshot(cFile& stream) {
  FieldReader in(stream);
  const int32_t version = in.I32();
  if (!in.Ok()) return Refuse(in.Status(), "version", 0);
  if (version < 0) return Refuse(kStoredBadValue, "version", 0);
  // An undo snapshot is the editor's scenario body.
  const StoredContext at = ScenarioAt(version);
  int16_t status = LoadScenarioInfo(stream, at);
  if (status != kStoredOk) return status;
  int32_t offset = Offset(stream);
  if (cMapSystem::GetInstance()->LoadTerrain(stream, at) != kStoredOk) return Refuse(kMapRefused, "map", offset);
  cEditorScenarioData::GetInstance()->DropOffMapOptions();
  offset = Offset(stream);
  if (cFeatureInstanceManager::GetInstance()->LoadSnapshot(stream, at) != kStoredOk)
    return Refuse(kFeaturesRefused, "features", offset);
  offset = Offset(stream);
  if (cTerrainParticleInstanceManager::GetInstance()->LoadSnapshot(stream, at) != kStoredOk)
    return Refuse(kParticlesRefused, "terrain particles", offset);
  if (version >= 21) {
    offset = Offset(stream);
    if (cFlagInstanceManager::GetInstance()->LoadSnapshot(stream, at) != kStoredOk)
      return Refuse(kFlagsRefused, "zone flags", offset);
  }
  const cMapSystem* map = cMapSystem::GetInstance();
  // The corners are inclusive, so a 500 by 500 map reports (0, 0) to (499, 499).
  cMapListeners::TerrainRedrawn(
      GridPos(0, 0), GridPos(static_cast<int16_t>(map->m_width - 1), static_cast<int16_t>(map->m_height - 1)));
  cEditorScenarioData* data = cEditorScenarioData::GetInstance();
  data->RebuildBuildings(&stream, at);
  // Taken after RebuildBuildings, which is given the stream too and could move it.
  offset = Offset(stream);
  status = data->ReloadArmies(stream, at);
  if (status != kStoredOk) return Refuse(status, "armies", offset);
  offset = Offset(stream);
  if (cEnvironmentSettings::GetInstance()->Load(stream, at) != kStoredOk)
    return Refuse(kEnvironmentRefused, "environment", offset);
  return kStoredOk;
}
