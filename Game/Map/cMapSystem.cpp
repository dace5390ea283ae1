/*
 * Owns the map's cells and sectors and runs their life. Initialize allocates and sets up the
 * cells, SetupMapSectors then divides them into sectors and builds the meshes, Update does the
 * work of each frame, and Uninitialize lets everything go. Cells and sectors are both stored
 * column by column, and the sector index built here must agree with GetSectorIndex. The sector
 * maker taken in Initialize serves until Uninitialize, and the listeners are told of each stage.
 */
#include "Game/Map/cMapSystem.h"

#include <new>

#include "Game/Map/cMapListener.h"
#include "Game/Map/cMapSectorData.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Scenario/GameMode.h"
#include "Platform/win32/Win32Time.h"

cMapSystem::cMapSystem() = default;

cMapSystem::~cMapSystem() {
  Uninitialize();
  // Sectors outlive an uninitialised map only when it never had cells; none may leak.
  for (cMapSectorData*& sector : m_sectors) {
    delete sector;
    sector = nullptr;
  }
}

bool cMapSystem::IsValidMapSize(int32_t width, int32_t height) {
  if (width < kMinMapSize || height < kMinMapSize || width > 32767 || height > 32767) return false;
  // Rounds up, so a partly filled sector counts: with a step of 10, widths 91 to 100 need 10
  // sectors across and 101 needs 11.
  const int32_t across = (width - 1) / kSectorStep + 1;
  const int32_t down = (height - 1) / kSectorStep + 1;
  return across * down <= kMaxSectors;
}

bool cMapSystem::Initialize(int16_t width, int16_t height) {
  // A map already set up is not made anew: the caller lets it go first, and learns here that it
  // did not, rather than working on cells of another size than it asked for.
  if (m_initialised) return false;
  if (!IsValidMapSize(width, height)) return false;
  // The cells are allocated before any member changes, so a failure here leaves the map as it was.
  cMapGrid* cells = new (std::nothrow) cMapGrid[static_cast<size_t>(width) * static_cast<size_t>(height)];
  if (!cells) return false;
  m_initialised = 1;
  m_width = width;
  m_height = height;
  m_sectorsAcross = static_cast<int16_t>((width - 1) / (m_sectorWidth - 1) + 1);
  m_sectorsDown = static_cast<int16_t>((height - 1) / (m_sectorHeight - 1) + 1);
  m_cells = cells;

  cTerrainSystem::GetInstance()->LoadTerrainData(nullptr);
  cMapListeners::MapOpened();

  // Cells start at height 300, above the water level of 200 that SetupMapSectors gives the
  // sectors, so a new map is dry.
  for (int16_t x = 0; x < width; ++x)
    for (int16_t y = 0; y < height; ++y) m_cells[static_cast<int32_t>(x) * height + y].Init(GridPos(x, y), 300);

  m_sectorMaker = cMapSectorMaker::Registered();
  if (m_sectorMaker) m_sectorMaker->MapOpened();
  return true;
}

void cMapSystem::Uninitialize() {
  if (!m_initialised) return;
  // Cleared first, so that a further call, such as the destructor's, returns at once.
  m_initialised = 0;
  // The grass's actors stand on the sectors' scene objects: they go first.
  cMapListeners::MapClosing();
  delete[] m_cells;
  m_cells = nullptr;
  // m_sectorCount keeps its value, which is why the loops over the sectors test each pointer.
  for (cMapSectorData*& sector : m_sectors) {
    delete sector;
    sector = nullptr;
  }
  if (m_sectorMaker) m_sectorMaker->MapClosed();
  m_sectorMaker = nullptr;
}

namespace {

cMapSectorData* MakeSector(cMapSectorMaker* maker, int16_t index, int16_t x0, int16_t y0, int16_t width, int16_t height,
                           int16_t waterLevel) {
  if (maker) return maker->MakeSector(index, x0, y0, width, height, waterLevel);
  return new (std::nothrow) cMapSectorData(index, x0, y0, width, height, waterLevel);
}

}  // namespace

void cMapSystem::SetupMapSectors() {
  if (!m_initialised) return;
  int16_t i = 0;
  // Columns are the outer loop, so i runs as column * m_sectorsDown + row. With a size of 11 and a
  // step of 10, a map 25 cells wide gets sectors 11, 11 and 5 wide, and neighbours share the cells
  // at x = 10 and x = 20.
  for (int x0 = 0; x0 < m_width; x0 += kSectorStep) {
    for (int y0 = 0; y0 < m_height; y0 += kSectorStep) {
      if (i >= kMaxSectors) break;  // the size check keeps every map within the table
      const int w = m_width - x0 < kSectorSize ? m_width - x0 : kSectorSize;
      const int h = m_height - y0 < kSectorSize ? m_height - y0 : kSectorSize;
      // Setting up again replaces the old sector instead of leaking it.
      delete m_sectors[i];
      m_sectors[i] = MakeSector(m_sectorMaker, i, static_cast<int16_t>(x0), static_cast<int16_t>(y0),
                                static_cast<int16_t>(w), static_cast<int16_t>(h), 200);
      ++i;
    }
  }
  m_sectorCount = i;
  for (int s = 0; s < m_sectorCount; ++s)
    if (m_sectors[s]) m_sectors[s]->BuildMesh();
}

int16_t cMapSystem::GetGridHeight(int16_t x, int16_t y) const {
  const cMapGrid* cell = GetGrid(x, y);
  return cell ? cell->m_height : 0;
}

// Off the map, x and y still follow from the position and only z falls back to 0.
D3DVECTOR cMapSystem::GetCellWorldPosition(GridPos p) const {
  const cMapGrid* cell = GetGrid(p);
  D3DVECTOR v;
  v.x = static_cast<float>(p.x * kCellSize);
  v.y = static_cast<float>(p.y * kCellSize);
  v.z = cell ? static_cast<float>(cell->m_height) : 0.0f;
  return v;
}

// A position off the map gets the nearest edge sector; -1 comes back only while the map has no
// sector counts. With 5 sectors down, column 2 and row 3 give 13.
int16_t cMapSystem::GetSectorIndex(GridPos p) const {
  if (m_sectorsAcross < 1 || m_sectorsDown < 1) return -1;
  int column = p.x / kSectorStep;
  int row = p.y / kSectorStep;
  column = column < 0 ? 0 : (column >= m_sectorsAcross ? m_sectorsAcross - 1 : column);
  row = row < 0 ? 0 : (row >= m_sectorsDown ? m_sectorsDown - 1 : row);
  return static_cast<int16_t>(column * m_sectorsDown + row);
}

void cMapSystem::RefreshSectorsInRect(GridPos low, GridPos high) {
  if (!m_initialised || m_sectorsAcross < 1 || m_sectorsDown < 1) return;
  // A cell on a shared border belongs to the sector before it too. With a step of 10, low.x = 10
  // gives (10 - 1) / 10 = 0, so column 0 is rebuilt along with column 1.
  const int firstColumn = (low.x <= 0 ? 0 : low.x - 1) / kSectorStep;
  const int firstRow = (low.y <= 0 ? 0 : low.y - 1) / kSectorStep;
  int lastColumn = high.x / kSectorStep;
  int lastRow = high.y / kSectorStep;
  // Beyond the last column or row there is no sector; the index would run into other columns.
  if (lastColumn > m_sectorsAcross - 1) lastColumn = m_sectorsAcross - 1;
  if (lastRow > m_sectorsDown - 1) lastRow = m_sectorsDown - 1;
  for (int column = firstColumn; column <= lastColumn; ++column)
    for (int row = firstRow; row <= lastRow; ++row)
      if (cMapSectorData* sector = GetSectorData(static_cast<int16_t>(column * m_sectorsDown + row)))
        sector->Reinitialize();
  cMapListeners::TerrainRedrawn(low, high);
}

void cMapSystem::RebuildBlockedSectors() {
  for (int i = 0; i < m_sectorCount && i < kMaxSectors; ++i)
    if (m_sectors[i] && m_sectors[i]->m_hasBlockedCells) m_sectors[i]->Reinitialize();
}

void cMapSystem::RefreshEditorSectors(bool all) {
  if (!cGameMode::Get().IsRunningEditor()) return;
  const int32_t now = static_cast<int32_t>(timeGetTime());
  // Before a save every pending sector is rebuilt whatever the pace: its cells' blends are
  // part of what is saved.
  if (!all) {
    // -1 means no time is set yet. The unsigned subtraction keeps the test right when timeGetTime
    // wraps: now = 5 against a time of 0xFFFFFFFB gives 10, so the refresh is due.
    if (m_nextEditorRefresh != -1 &&
        static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(m_nextEditorRefresh)) <= 0)
      return;
    m_nextEditorRefresh = static_cast<int32_t>(static_cast<uint32_t>(now) + kEditorRefreshMs);
  }
  for (int i = 0; i < m_sectorCount && i < kMaxSectors; ++i) {
    cMapSectorData* sector = m_sectors[i];
    if (!sector || !sector->m_blendPending) continue;
    // The blends come first, because Reinitialize builds the mesh from the cells as they are at
    // that moment.
    sector->ResetPendingBlends();
    sector->Reinitialize();
    // At the editor's pace one pending sector is rebuilt per interval, the lowest index first; the
    // others keep their flag and wait.
    if (!all) break;
  }
}

void cMapSystem::Update(bool seen) {
  if (seen && m_sectorMaker) m_sectorMaker->MapSeen(*this);
  if (m_rebuildAllSectors) {
    // Cleared before the loop, so a request raised during the rebuild is kept for the next step.
    m_rebuildAllSectors = 0;
    for (int i = 0; i < m_sectorCount && i < kMaxSectors; ++i)
      if (m_sectors[i]) m_sectors[i]->Reinitialize();
  }
  RefreshEditorSectors(false);
  cMapListeners::MapStepped();
}
