#include "Game/ScenarioFile/cScenarioFile.h"

#include <vector>

#include "Framework/Base/cCompressedFile.h"
#include "Framework/Base/cMemoryFile.h"
#include "Game/Objects/cScenarioObjects.h"
#include "Game/Scenario/cScenarioFiles.h"
#include "Game/GameData/cTechManager.h"
#include "Game/Armies/cArmyInstance.h"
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
  cScenarioSectionListener* listener = nullptr;
};

Loaded* s_loading = nullptr;

void TakeBack(const Loaded& loaded) {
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
  if (loaded.info || !loaded.hadInfo) cEditorScenarioData::DestroyInstance();
}

void Mark(bool Loaded::*what) {
  if (s_loading) s_loading->*what = true;
}

}  // namespace

// --- The sections -----------------------------------------------------------------------------

namespace {

// How a body is read: into a new level, or over the editor's open level as an undo snapshot
// (the map's terrain and the object tables taken back in place, the buildings made again from
// the option records, the armies replaced).
enum class BodyRead : uint8_t { kLevel, kSnapshot };

// A section read through `load`, refused with `refused` (or the load's own status when it is
// 0) and named in the log; what it loaded is noted for the take-back.
template <class Load>
int16_t ReadSection(cFile& stream, const char* name, int16_t refused, bool Loaded::*loaded, Load load) {
  const int32_t offset = stream.Tell();
  cScenarioSectionListener* listener = s_loading ? s_loading->listener : nullptr;
  if (listener) listener->SectionBegins(name);
  const int16_t status = load();
  if (status != kStoredOk) return Refuse(refused ? refused : status, name, offset);
  if (loaded) Mark(loaded);
  if (listener) listener->SectionRead(name);
  return kStoredOk;
}

// A section its owner writes and reads itself (`Save(stream, at)`, `Load(stream, at)`).
template <class F, class Owner>
void OwnedSection(F& f, const char* name, Owner& owner, int16_t refused, bool Loaded::*loaded,
                  const StoredContext& at) {
  f.PartBy(
      name, [&](cFile& s) { return owner.Save(s, at); },
      [&](cFile& s) { return ReadSection(s, name, refused, loaded, [&] { return owner.Load(s, at); }); });
}

// A table of map objects (features, terrain particles, zone flags): a snapshot takes its
// objects back in place.
template <class F>
void TableSection(F& f, const char* name, cMapObjectInstanceManager& table, int16_t refused, bool Loaded::*loaded,
                  const StoredContext& at, BodyRead read) {
  f.PartBy(
      name, [&](cFile& s) { return table.Save(s, at); },
      [&](cFile& s) {
        return ReadSection(s, name, refused, read == BodyRead::kSnapshot ? nullptr : loaded,
                           [&] { return read == BodyRead::kSnapshot ? table.LoadSnapshot(s, at) : table.Load(s, at); });
      });
}

// The map part of a body: the map, for a saved game the armies and the object table, the
// features, the terrain particles, the research (saved games, and scenarios of versions 18 to
// 32), the zone flags (from version 21).
template <class F>
void MapPart(F& f, const StoredContext& at, BodyRead read) {
  const int32_t version = at.version;
  cMapSystem* map = cMapSystem::GetInstance();
  f.PartBy(
      "map", [&](cFile& s) { return map->Save(s, at); },
      [&](cFile& s) {
        const int16_t status = ReadSection(s, "map", cScenarioFile::kMapRefused, &Loaded::map, [&] {
          return read == BodyRead::kSnapshot ? map->LoadTerrain(s, at) : map->Load(&s, at);
        });
        if (status == kStoredOk) cEditorScenarioData::GetInstance()->DropOffMapOptions();
        return status;
      });
  if (at.SavedGame()) {
    cEditorScenarioData* data = cEditorScenarioData::GetInstance();
    f.PartBy(
        "armies", [&](cFile& s) { return cScenarioObjects(*data).SaveArmies(s, at); },
        [&](cFile& s) {
          return ReadSection(s, "armies", 0, &Loaded::armies,
                             [&] { return cScenarioObjects(*data).LoadArmies(s, at); });
        });
    OwnedSection(f, "live objects", *cActiveObjectInstanceManager::GetInstance(), cScenarioFile::kObjectsRefused,
                 &Loaded::objects, at);
    if constexpr (F::kReading)
      f.PartBy(
          "garrisons", [](cFile&) { return int16_t(kStoredOk); },
          [](cFile&) {
            cArmyInstance::RestoreGarrisons();
            return int16_t(kStoredOk);
          });
  }
  TableSection(f, "features", *cFeatureInstanceManager::GetInstance(), cScenarioFile::kFeaturesRefused,
               &Loaded::features, at, read);
  TableSection(f, "terrain particles", *cTerrainParticleInstanceManager::GetInstance(),
               cScenarioFile::kParticlesRefused, &Loaded::particles, at, read);
  if (version > 17 && (at.SavedGame() || version < 33))
    OwnedSection(f, "research", *cTechManager::GetInstance(), cScenarioFile::kResearchRefused, nullptr, at);
  if (version >= 21)
    TableSection(f, "zone flags", *cFlagInstanceManager::GetInstance(), cScenarioFile::kFlagsRefused, &Loaded::flags,
                 at, read);
}

// A scenario body: its version, the scenario info, the map part, the armies (a scenario's; a
// saved game keeps them in its map part) and the environment (from version 3). The kind of file
// decides which sections stand in it.
struct Body {
  StoredFile file = StoredFile::kScenario;
  BodyRead read = BodyRead::kLevel;
  int32_t version = cScenarioFile::kVersion;

  template <class F>
  void Fields(F& f) {
    f.PartBy(
        "version",
        [&](cFile& s) {
          FieldWriter out(s);
          out.I32(version);
          return out.Status();
        },
        [&](cFile& s) {
          FieldReader in(s);
          version = in.I32();
          if (!in.Ok()) return Refuse(in.Status(), "version", 0);
          return version < 0 ? Refuse(kStoredBadValue, "version", 0) : int16_t(kStoredOk);
        });
    const StoredContext at{version, file};
    f.PartBy(
        "scenario info", [&](cFile& s) { return cScenarioFile::SaveScenarioInfo(s, at); },
        [&](cFile& s) { return cScenarioFile::LoadScenarioInfo(s, at); });
    MapPart(f, at, read);
    cEditorScenarioData* data = cEditorScenarioData::GetInstance();
    if constexpr (F::kReading) {
      // A snapshot's step between its sections: the buildings come again from the option
      // records, over the terrain taken back.
      if (read == BodyRead::kSnapshot)
        f.PartBy(
            "buildings", [](cFile&) { return int16_t(kStoredOk); },
            [&](cFile&) {
              const cMapSystem* map = cMapSystem::GetInstance();
              cMapListeners::TerrainRedrawn(GridPos(0, 0), GridPos(static_cast<int16_t>(map->m_width - 1),
                                                                   static_cast<int16_t>(map->m_height - 1)));
              cScenarioObjects(*data).RebuildBuildings(at);
              return int16_t(kStoredOk);
            });
    }
    if (!at.SavedGame())
      f.PartBy(
          "armies", [&](cFile& s) { return cScenarioObjects(*data).SaveArmies(s, at); },
          [&](cFile& s) {
            return ReadSection(s, "armies", 0, &Loaded::armies, [&] {
              return read == BodyRead::kSnapshot ? cScenarioObjects(*data).ReloadArmies(s, at)
                                                 : cScenarioObjects(*data).LoadArmies(s, at);
            });
          });
    if (version >= 3)
      OwnedSection(f, "environment", *cEnvironmentSettings::GetInstance(), cScenarioFile::kEnvironmentRefused, nullptr,
                   at);
  }
};

}  // namespace

// --- Writing -------------------------------------------------------------------------------

int16_t cScenarioFile::SaveScenario(const char* path) {
  SetLevelScenarioName(path);
  cCompressedFile file;
  if (!path || !file.Open(path, kFileWrite)) return kCannotOpen;
  const int16_t status = SaveScenarioBody(file, StoredFile::kScenario);
  // The file reaches the disk only as it closes.
  if (!file.Close()) return kStoredWriteFailed;
  return status;
}

int16_t cScenarioFile::SaveScenarioBody(cFile& stream, StoredFile file) {
  Body body;
  body.file = file;
  FieldWriter out(stream);
  body.Fields(out);
  return out.Status();
}

int16_t cScenarioFile::SaveScenarioInfo(cFile& stream, const StoredContext& at) {
  return cEditorScenarioData::GetInstance()->Save(&stream, at);
}

int16_t cScenarioFile::SaveMap(cFile& stream, const StoredContext& at) {
  FieldWriter out(stream);
  MapPart(out, at, BodyRead::kLevel);
  return out.Status();
}

// --- Reading -------------------------------------------------------------------------------

int16_t cScenarioFile::LoadScenarioInfo(cFile& stream, const StoredContext& at) {
  return ReadSection(stream, "scenario info", 0, &Loaded::info,
                     [&] { return cEditorScenarioData::GetInstance()->Load(&stream, at); });
}

int16_t cScenarioFile::LoadMap(cFile& stream, const StoredContext& at) {
  FieldReader in(stream);
  MapPart(in, at, BodyRead::kLevel);
  return in.Status();
}

int16_t cScenarioFile::LoadScenarioBody(cFile& stream, StoredFile file) {
  Body body;
  body.file = file;
  FieldReader in(stream);
  body.Fields(in);
  return in.Status();
}

int16_t cScenarioFile::LoadScenario(const char* path, cScenarioSectionListener* sections) {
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
    if (got <= 0) break;
    body.Write(chunk.data(), got);
    total += got;
  }
  if (total != declared) {
    StartupLogLine("ERROR: scenario \"%s\": the body ends at offset %d of its %d bytes\n", ScenarioName(), total,
                   declared);
    return kStoredTruncated;
  }
  body.Seek(0, 0);
  Loaded loaded;
  // Noted, not chosen on: a failed load takes back only what it made.
  loaded.hadInfo = cEditorScenarioData::HasInstance();
  loaded.listener = sections;
  s_loading = &loaded;
  const int16_t status = LoadScenarioBody(body, StoredFile::kScenario);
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
  if (version > kVersion) return kCannotOpen;
  if (version < 0) return Refuse(kStoredBadValue, "version", 0);
  const int16_t status = LoadScenarioInfo(file, ScenarioAt(version));
  file.Close();
  if (status != kStoredOk) return status;
  cScenarioFiles::GetInstance()->ReadTextHeader(path, nullptr, true);
  return kStoredOk;
}

int16_t cScenarioFile::ReloadSnapshot(cFile& stream) {
  // An undo snapshot is the editor's scenario body.
  Body body;
  body.read = BodyRead::kSnapshot;
  FieldReader in(stream);
  body.Fields(in);
  return in.Status();
}
