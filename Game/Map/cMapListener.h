// What the drawing beside the map hears of it: the grass grows on the map's cells, the strategic
// map pictures their terrain (and a saved scenario's preview), the level's scene builds the
// environment's sky and the editor tells of a picture it could not import; the sides' vision
// starts again on a new map, the terrain's particle emitters on terrain drawn anew, and the path
// finders of buildings, chests and blockers that come and go. The map owns the list and calls
// it; it names none of its listeners, which the application registers in one place (the game's static objects) and
// takes off when it ends; the emitters' manager and a path finder add themselves while they exist.
#pragma once

#include <cstdint>

#include "Framework/Base/ListenerList.h"
#include "Game/Map/GridPos.h"

class cMapListener {
public:
  virtual ~cMapListener() = default;
  // A map section is read and the fog grid has its size; the map's cells come next: what is
  // kept per cell beside the map starts again (the sides' vision).
  virtual void CellsComing() {}
  // The map has its cells and its terrain catalogue, before the cells are set up.
  virtual void MapOpened() {}
  // The map is about to let its cells and sectors go.
  virtual void MapClosing() {}
  // The map's per-frame step is done.
  virtual void MapStepped() {}
  // The terrain of the cells from low to high was drawn anew (an edit, a reload).
  virtual void TerrainRedrawn(GridPos /*low*/, GridPos /*high*/) {}
  // The shadows of the cells from low to high were computed anew.
  virtual void ShadowsChanged(GridPos /*low*/, GridPos /*high*/) {}
  // Buildings, chests or blockers came or went on the cells from low to high: the path search's
  // record of the cells a mover may cross is brought up to date.
  virtual void BlockingChanged(GridPos /*low*/, GridPos /*high*/) {}
  // The map's environment names another sky: the scene's sky is built anew.
  virtual void SkyChanged() {}
  // Loading the map's section has reached a step (percent of the whole level, the text's tag):
  // the loading screen shows it.
  virtual void LoadProgress(int16_t /*percent*/, const char* /*tag*/) {}
  // A picture the editor asked to import could not be read: the user is told which.
  virtual void ImportRefused(const char* /*file*/) {}
  // A scenario is being saved: its preview (size x size pixels) pictures the map as it stands.
  virtual void PreviewWanted(uint32_t* /*pixels*/, int32_t /*size*/) {}
};

// Calling the list allocates nothing; a manager that adds itself again finds the room it left.
class cMapListeners : public ListenerList<cMapListener> {
public:
  static void CellsComing();
  static void MapOpened();
  static void MapClosing();
  static void MapStepped();
  static void TerrainRedrawn(GridPos low, GridPos high);
  static void ShadowsChanged(GridPos low, GridPos high);
  static void BlockingChanged(GridPos low, GridPos high);
  static void SkyChanged();
  static void LoadProgress(int16_t percent, const char* tag);
  static void ImportRefused(const char* file);
  static void PreviewWanted(uint32_t* pixels, int32_t size);
};
