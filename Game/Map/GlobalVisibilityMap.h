// What every side knows of every map cell: one word per cell holding a pair of bits per side
// (low bit: explored and out of sight; high bit: never seen; both clear: in sight). A query for
// any set of sides is a few mask operations on the word. The map also keeps the queue of map
// sectors whose terrain must take the fog again, worked off a few per frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Engine/ilib/VectorDynArray.h"
#include "Game/Map/GridPos.h"
#include "Game/Scenario/StoredFields.h"

class cFile;
class cMapSectorData;

// The grid block of a saved game: one word per cell, row by row, when the game's options keep
// a fog. It has no header: its length follows from the map's size, which is not stored here.
struct FogGridBlock {
  int16_t width = 0;
  int16_t height = 0;
  std::vector<uint32_t> words;

  template <class F>
  void Fields(F& f, const StoredContext& at);
};

class GlobalVisibilityMap {
public:
  static constexpr uint32_t kLowBits = 0x55555555u;
  static constexpr uint32_t kHighBits = 0xAAAAAAAAu;
  static constexpr int kSides = 8;
  enum { MODE_REVEAL = 0, MODE_FOG = 1, MODE_HIDE = 2 };
  // The game mode's time sections.
  enum { kUpdateFogProfileSection = 27, kUpdateSectorProfileSection = 30 };

  // Made on first use; it lives from level to level.
  static GlobalVisibilityMap* GetInstance();
  static void DestroyInstance();

  // A fresh grid from the options: unexplored under the hidden map, else fogged under the fog of
  // war, else in sight. Without a size the map's own is taken.
  static void Reset();
  static void Reset(int16_t width, int16_t height);
  // Changes the pairs of `mask` in the cell; true when the word changed. A cell off the grid
  // changes nothing.
  static bool SetVisibility(GridPos cell, uint32_t mask, int mode);
  // 0 in sight of some side of the mask, 1 explored by some, 2 unexplored by all. Disabled: 0.
  // No cell, or a cell off the grid: 2.
  static int GetVisibility(GridPos cell, uint32_t mask);
  // The cell as this computer's player sees it, by the local side's allies.
  static int GetLocalVisibility(GridPos cell);
  // The pairs the terrain, the grass and the mini-map draw the local side's view with.
  static uint32_t GetVisionMask(int16_t side);
  // The side's pair with those of its allies; empty for a side that has no pair.
  static uint32_t GetAlliedMask(int16_t side);
  static void InvalidateSideMasks(int sideA, int sideB);
  static void SetDisabled(uint8_t flag);
  static uint8_t IsDisabled();

  static void QueueSector(cMapSectorData* sector);
  // A sector going away leaves the queue at once, so that no refresh meets it.
  static void DropSector(cMapSectorData* sector);
  static void RefreshAllSectors();
  // Refreshes every queued sector in view, then at most budget + 1 others, nearest first.
  static void UpdateFog(uint32_t budget);
  // Whether sector a comes after sector b in the refresh order.
  static bool IsLowerPriority(const cMapSectorData* a, const cMapSectorData* b);

  // The grid block of a saved game. Load resets the grid (to the map's size, or to the one
  // given) and then takes the words; a block cut short keeps the reset grid. Save fails when
  // the grid does not match the map or the stream refuses a word.
  static int16_t Load(cFile& stream, const StoredContext& at);
  static int16_t Load(cFile& stream, const StoredContext& at, int16_t width, int16_t height);
  static int16_t Save(cFile& stream, const StoredContext& at);
  // Whether a file of that version holds the block under the game's options.
  static bool GridStored(int32_t version);
  // A block read for a grid of the size it was reset to replaces the grid's words.
  static void TakeBlock(FogGridBlock& block);

  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  // The raw word of a cell of the grid; 0 off the grid.
  uint32_t GetWord(int16_t x, int16_t y) const;
  int GetQueuedCount() const { return m_queue.size(); }
  cMapSectorData* GetQueued(int i) const { return i >= 0 && i < m_queue.size() ? m_queue[i] : nullptr; }

  ~GlobalVisibilityMap();
  GlobalVisibilityMap(const GlobalVisibilityMap&) = delete;
  GlobalVisibilityMap& operator=(const GlobalVisibilityMap&) = delete;

private:
  GlobalVisibilityMap();
  bool OnGrid(GridPos cell) const { return cell.x >= 0 && cell.y >= 0 && cell.x < m_width && cell.y < m_height; }
  uint32_t& Word(GridPos cell) { return m_cells[static_cast<size_t>(cell.x) + static_cast<size_t>(cell.y) * m_width]; }

  std::vector<uint32_t> m_cells;
  int32_t m_width = 0, m_height = 0;
  uint8_t m_maskStale[kSides];
  uint32_t m_alliedMasks[kSides];
  uint8_t m_disabled = 0;
  VectorDynArray<cMapSectorData*> m_queue{30, 0};
};

template <class F>
void FogGridBlock::Fields(F& f, const StoredContext& at) {
  if (!GlobalVisibilityMap::GridStored(at.version)) return;
  if (F::kReading) {
    // A size below zero holds no cells.
    const size_t cells = width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
    words.assign(cells, 0);
  }
  for (uint32_t& word : words) f("word", word);
}
