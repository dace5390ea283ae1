// The map section of scenario files, saved games and the editor's undo snapshot: the size, the
// fog grid of saved games, then one record per cell, column by column.
#include <cstdio>
#include <vector>

#include "Framework/Base/cFile.h"
#include "Framework/Base/cLogger.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/cMapListener.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Platform/win32/Win32Time.h"

namespace {

// Files of this version or older never carry the fog grid.
constexpr int32_t kLastVersionWithoutFog = 18;
constexpr int16_t kNewMapHeight = 350;

// The section as a file holds it: the size, the fog grid of saved games, then one record per
// cell, column by column. Everything is read and checked before the current map is given up.
struct MapSection {
  int16_t width = 0;
  int16_t height = 0;
  FogGridBlock fog;
  std::vector<cMapGridRecord> cells;

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    f("width", width);
    f("height", height);
    f.Check(cMapSystem::IsValidMapSize(width, height));
    if (F::kReading) {
      if (!f.Ok()) return;
      fog.width = width;
      fog.height = height;
      cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height), cMapGridRecord());
    }
    if (at.version > kLastVersionWithoutFog && at.SavedGame()) f.Record("fog", fog, at);
    for (cMapGridRecord& cell : cells) f.Record("cell", cell, at);
  }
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

void ShowStep(int16_t percent, const char* tag) { cMapListeners::LoadProgress(percent, tag); }

int16_t Refuse(const char* what, const char* reason, int16_t status = kStoredBadValue) {
  StartupLogLine("ERROR: couldn't load the map %s: %s\n", what, reason);
  return status;
}

// Reads the whole section; the reason goes to the log.
int16_t ReadSection(cFile& stream, const StoredContext& at, MapSection& section, const char* what) {
  FieldReader in(stream);
  section.Fields(in, at);
  if (in.Ok()) return kStoredOk;
  if (in.Status() == kStoredBadValue) return Refuse(what, "the map size does not fit the sector table");
  char reason[96];
  std::snprintf(reason, sizeof(reason), "the section ends inside it (at offset %d)", stream.Seek(0, 1));
  return Refuse(what, reason, in.Status());
}

// The staged ground of a cell into the map's cell, which keeps its own place in the grid.
void ApplyGround(cMapGrid* cell, const cMapGridRecord& staged, bool withBlocked) {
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

int16_t cMapSystem::Save(cFile& stream, const StoredContext& at) {
  if (!m_initialised || !m_cells) return kStoredWriteFailed;
  MapSection section;
  section.width = m_width;
  section.height = m_height;
  if (at.version > kLastVersionWithoutFog && at.SavedGame() && GlobalVisibilityMap::GridStored(at.version)) {
    // The block's length is read back from the map's size, so a grid of another size cannot be
    // written in its place.
    const GlobalVisibilityMap* fog = GlobalVisibilityMap::GetInstance();
    if (fog->GetWidth() != m_width || fog->GetHeight() != m_height) return kStoredWriteFailed;
    section.fog.width = m_width;
    section.fog.height = m_height;
    section.fog.words.resize(static_cast<size_t>(m_width) * static_cast<size_t>(m_height));
    for (int16_t y = 0; y < m_height; ++y)
      for (int16_t x = 0; x < m_width; ++x)
        section.fog.words[static_cast<size_t>(y) * m_width + x] = fog->GetWord(x, y);
  }
  RefreshEditorSectors(true);
  section.cells.reserve(static_cast<size_t>(m_width) * static_cast<size_t>(m_height));
  for (int16_t x = 0; x < m_width; ++x)
    for (int16_t y = 0; y < m_height; ++y)
      if (const cMapGrid* cell = GetGrid(x, y)) section.cells.push_back(cell->Record());
  return WriteRecord(stream, section, at);
}

int16_t cMapSystem::Load(cFile* stream, const StoredContext& at, int16_t newWidth, int16_t newHeight) {
  const char* what = "section";
  int16_t width = 0, height = 0;
  MapSection section;

  // Everything the section holds is read and checked before the current map is given up.
  if (stream) {
    if (!VersionKnown(at.version)) return Refuse(what, "the file version is unknown");
    const int16_t status = ReadSection(*stream, at, section, what);
    if (status != kStoredOk) return status;
    width = section.width;
    height = section.height;
  } else {
    width = newWidth;
    height = newHeight;
    if (!IsValidMapSize(width, height)) return Refuse(what, "the new map's size does not fit the sector table");
  }

  StepLog log;
  Uninitialize();
  log.Step("Completed Uninitialize - Time: %f\n");

  ShowStep(9, "[VISIBILITY_SETUP]");
  // The map takes its new size only below, so the grid is given it here.
  GlobalVisibilityMap::Reset(width, height);
  GlobalVisibilityMap::TakeBlock(section.fog);
  log.Step("Completed GlobalVisibilityMap::Load - Time: %f\n");

  cMapListeners::CellsComing();
  log.Step("Completed SideManager::Reset - Time: %f\n");

  ShowStep(12, "[MAP_SETUP]");
  if (!Initialize(width, height)) return Refuse(what, "out of memory for the cells");
  log.Step("Completed Initialize - Time: %f\n");

  ShowStep(22, "[GRID_DATA_SETUP]");
  for (int16_t x = 0; x < width; ++x) {
    for (int16_t y = 0; y < height; ++y) {
      cMapGrid* cell = GetGrid(x, y);
      if (stream) {
        ApplyGround(cell, section.cells[static_cast<size_t>(x) * height + y], true);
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
  return kStoredOk;
}

int16_t cMapSystem::LoadTerrain(cFile& stream, const StoredContext& at) {
  const char* what = "undo snapshot";
  if (!m_initialised || !m_cells) return Refuse(what, "there is no map to restore");
  if (!VersionKnown(at.version)) return Refuse(what, "the file version is unknown");
  MapSection section;
  const int16_t status = ReadSection(stream, at, section, what);
  if (status != kStoredOk) return status;
  const int16_t width = section.width, height = section.height;
  if (width != m_width || height != m_height) return Refuse(what, "the snapshot is of a map of another size");
  const bool withBlocked = at.version >= kFlagByteVersion;
  for (int16_t x = 0; x < width; ++x)
    for (int16_t y = 0; y < height; ++y) {
      cMapGrid* cell = GetGrid(x, y);
      ApplyGround(cell, section.cells[static_cast<size_t>(x) * height + y], withBlocked);
      cell->UpdateWorldPosition();
    }
  RefreshSectorsInRect(GridPos(0, 0), GridPos(static_cast<int16_t>(width - 1), static_cast<int16_t>(height - 1)));
  return kStoredOk;
}
