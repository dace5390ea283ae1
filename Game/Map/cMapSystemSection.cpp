// The map section of scenario files, saved games and the editor's undo snapshot: the size, the
// fog grid of saved games, then one record per cell, column by column.
#include <cstdio>
#include <memory>
#include <new>

#include "Framework/Base/cFile.h"
#include "Framework/Base/cLogger.h"
#include "Framework/Base/cMemoryFile.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/AI/SideManager.h"
#include "Game/Editor/cNewMapMenu.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/MapStream.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Session/cGameScenarioData.h"
#include "Game/Session/StartupLogLine.h"
#include "Game/VQRMain/ORVMain.h"
#include "Platform/win32/Win32Time.h"

using mapstream::ReadI16;
using mapstream::WriteI16;

namespace {

// Files of this version or older never carry the fog grid.
constexpr int32_t kLastVersionWithoutFog = 18;
constexpr int16_t kNewMapSize = 500;
constexpr int16_t kNewMapHeight = 350;

bool SavedGame() { return cScenarioLoader::GetInstance()->m_loadKind == 1; }

// The fog block has no header: its length follows from the map size and the game's options.
int32_t FogBlockSize(int16_t width, int16_t height) {
  const cGameScenarioData* options = cGameScenarioData::GetInstance();
  if (!options->m_hiddenMap && !options->m_fogOfWar) return 0;
  return 4 * static_cast<int32_t>(width) * static_cast<int32_t>(height);
}

// What a cell record holds, kept until the whole section has been read.
struct StagedCell {
  cGridTerrain terrain;
  int16_t height = 0;
  uint8_t blocked = 0;
};

// One line per step of a map load, its time in seconds. Without the file the steps run unlogged.
class StepLog {
public:
  // The lines go to the user's log folder: the game folder may be read-only.
  StepLog() : m_file(GetDebugLogPath("map_system_time_stamp.txt"), kFileWrite), m_last(timeGetTime()) {
    m_open = m_file.Open();
  }
  ~StepLog() {
    if (m_open) m_file.Close();
  }
  void Step(const char* format) {
    const DWORD now = timeGetTime();
    const double seconds = static_cast<double>(now - m_last) / 1000.0;
    m_last = now;
    if (!m_open) return;
    char line[128];
    const int n = std::snprintf(line, sizeof(line), format, seconds);
    if (n > 0) m_file.Write(line, n < static_cast<int>(sizeof(line)) ? n : static_cast<int>(sizeof(line)) - 1);
  }

private:
  cFile m_file;
  DWORD m_last;
  bool m_open = false;
};

void ShowStep(int16_t percent, const char* tag) {
  if (ORVMain::HasInstance()) ORVMain::GetInstance()->ShowLoadProgress(percent, tag);
}

bool Refuse(const char* what, const char* reason) {
  StartupLogLine("ERROR: couldn't load the map %s: %s\n", what, reason);
  return false;
}

// The size at the head of the section, checked against the sector table before anything is
// allocated for it.
bool ReadSize(cFile& stream, int16_t* width, int16_t* height, const char* what) {
  if (!ReadI16(stream, width) || !ReadI16(stream, height)) return Refuse(what, "the section ends inside the map size");
  if (!cMapSystem::IsValidMapSize(*width, *height)) return Refuse(what, "the map size does not fit the sector table");
  return true;
}

// Every cell record of a width x height map, read with the full cell load or the terrain
// reload; null when the stream ends inside one.
std::unique_ptr<StagedCell[]> StageCells(cFile& stream, int32_t version, int16_t width, int16_t height,
                                         bool terrainOnly, const char* what) {
  const int32_t count = static_cast<int32_t>(width) * height;
  std::unique_ptr<StagedCell[]> staged(new (std::nothrow) StagedCell[count]);
  if (!staged) {
    Refuse(what, "out of memory");
    return nullptr;
  }
  cMapGrid scratch;
  for (int32_t i = 0; i < count; ++i) {
    scratch.m_flags = 0;
    const bool ok = terrainOnly ? scratch.LoadTerrainAndHeight(stream, version) : scratch.Load(stream, version);
    if (!ok) {
      char reason[96];
      std::snprintf(reason, sizeof(reason), "the section ends inside the record of cell (%d, %d)", i / height,
                    i % height);
      Refuse(what, reason);
      return nullptr;
    }
    staged[i].terrain = scratch.m_terrain;
    staged[i].height = scratch.m_height;
    staged[i].blocked = scratch.IsBlocked() ? 1 : 0;
  }
  return staged;
}

// The staged ground of a cell into the map's cell, which keeps its own place in the grid.
void ApplyGround(cMapGrid* cell, const StagedCell& staged, bool withBlocked) {
  const int16_t tx = cell->m_terrain.m_x, ty = cell->m_terrain.m_y;
  cell->m_terrain = staged.terrain;
  cell->m_terrain.m_x = tx;
  cell->m_terrain.m_y = ty;
  cell->m_height = staged.height;
  if (withBlocked) {
    if (staged.blocked)
      cell->m_flags |= cMapGrid::FLAG_BLOCKED;
    else
      cell->m_flags &= static_cast<uint8_t>(~cMapGrid::FLAG_BLOCKED);
  }
}

bool VersionKnown(int32_t version) { return version >= 0 && version <= cMapSystem::kSectionVersion; }

}  // namespace

bool cMapSystem::Save(cFile& stream, int32_t version) {
  if (!m_initialised || !m_cells) return false;
  bool ok = WriteI16(stream, m_width) && WriteI16(stream, m_height);
  if (ok && version > kLastVersionWithoutFog && SavedGame()) ok = GlobalVisibilityMap::Save(stream, version);
  if (!ok) return false;
  RefreshEditorSectors(true);
  for (int16_t x = 0; x < m_width; ++x)
    for (int16_t y = 0; y < m_height; ++y)
      if (const cMapGrid* cell = GetGrid(x, y))
        if (!cell->Save(stream, version)) return false;
  return true;
}

bool cMapSystem::Load(cFile* stream, int32_t version) {
  const char* what = "section";
  int16_t width = kNewMapSize, height = kNewMapSize;
  const bool withFog = stream && version > kLastVersionWithoutFog && SavedGame();
  cMemoryFile fog;
  std::unique_ptr<StagedCell[]> staged;

  // Everything the section holds is read and checked before the current map is given up.
  if (stream) {
    if (!VersionKnown(version)) return Refuse(what, "the file version is unknown");
    if (!ReadSize(*stream, &width, &height, what)) return false;
    if (withFog) {
      int32_t left = FogBlockSize(width, height);
      fog.Open("fog grid", kFileReadWrite);
      fog.Reserve(left);
      uint8_t buffer[4096];
      while (left > 0) {
        const int32_t want = left < static_cast<int32_t>(sizeof(buffer)) ? left : static_cast<int32_t>(sizeof(buffer));
        if (stream->Read(buffer, want) != want) return Refuse(what, "the section ends inside the fog grid");
        fog.Write(buffer, want);
        left -= want;
      }
      fog.Seek(0, 0);
    }
    staged = StageCells(*stream, version, width, height, false, what);
    if (!staged) return false;
  } else if (const cNewMapMenu* menu = cNewMapMenu::GetInstance()) {
    width = menu->m_width;
    height = menu->m_height;
    if (!IsValidMapSize(width, height)) return Refuse(what, "the new map's size does not fit the sector table");
  }

  StepLog log;
  Uninitialize();
  log.Step("Completed Uninitialize - Time: %f\n");

  ShowStep(9, "[VISIBILITY_SETUP]");
  // The map takes its new size only below, so the grid is given it here.
  if (withFog)
    GlobalVisibilityMap::Load(fog, version, width, height);
  else
    GlobalVisibilityMap::Reset(width, height);
  log.Step("Completed GlobalVisibilityMap::Load - Time: %f\n");

  SideManager::Reset(8);
  log.Step("Completed SideManager::Reset - Time: %f\n");

  ShowStep(12, "[MAP_SETUP]");
  if (!Initialize(width, height)) return Refuse(what, "out of memory for the cells");
  log.Step("Completed Initialize - Time: %f\n");

  ShowStep(22, "[GRID_DATA_SETUP]");
  for (int16_t x = 0; x < width; ++x) {
    for (int16_t y = 0; y < height; ++y) {
      cMapGrid* cell = GetGrid(x, y);
      if (stream) {
        ApplyGround(cell, staged[static_cast<int32_t>(x) * height + y], true);
      } else {
        cell->m_height = kNewMapHeight;
      }
      cell->m_position = GridPos(x, y);
      cell->UpdateWorldPosition();
    }
  }
  if (!stream)
    for (int16_t x = 0; x < width; ++x)
      for (int16_t y = 0; y < height; ++y) GetGrid(x, y)->SetTerrain(-1);
  log.Step("Completed GRID_DATA_SETUP - Time: %f\n");

  ShowStep(31, "[MAPSECTORS_SETUP]");
  SetupMapSectors();
  log.Step("Completed SetupMapSectors - Time: %f\n");
  return true;
}

bool cMapSystem::LoadTerrain(cFile& stream, int32_t version) {
  const char* what = "undo snapshot";
  if (!m_initialised || !m_cells) return Refuse(what, "there is no map to restore");
  if (!VersionKnown(version)) return Refuse(what, "the file version is unknown");
  int16_t width = 0, height = 0;
  if (!ReadSize(stream, &width, &height, what)) return false;
  if (width != m_width || height != m_height) return Refuse(what, "the snapshot is of a map of another size");
  std::unique_ptr<StagedCell[]> staged = StageCells(stream, version, width, height, true, what);
  if (!staged) return false;
  const bool withBlocked = version >= kFlagByteVersion;
  for (int16_t x = 0; x < width; ++x)
    for (int16_t y = 0; y < height; ++y) {
      cMapGrid* cell = GetGrid(x, y);
      ApplyGround(cell, staged[static_cast<int32_t>(x) * height + y], withBlocked);
      cell->UpdateWorldPosition();
    }
  RefreshSectorsInRect(GridPos(0, 0), GridPos(static_cast<int16_t>(width - 1), static_cast<int16_t>(height - 1)));
  return true;
}
