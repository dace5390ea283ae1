/*
 * Passes each call on cMapListeners to the registered listeners, through the Each it inherits from
 * ListenerList. The methods are static and keep nothing between calls, so the order in which
 * events arrive is the caller's to keep. Arguments go on unchanged.
 */
#include "Game/Map/cMapListener.h"

void cMapListeners::CellsComing() {
  Each([&](cMapListener& listener) { listener.CellsComing(); });
}

void cMapListeners::MapOpened() {
  Each([&](cMapListener& listener) { listener.MapOpened(); });
}

void cMapListeners::MapClosing() {
  Each([&](cMapListener& listener) { listener.MapClosing(); });
}

void cMapListeners::MapStepped() {
  Each([&](cMapListener& listener) { listener.MapStepped(); });
}

void cMapListeners::TerrainRedrawn(GridPos low, GridPos high) {
  Each([&](cMapListener& listener) { listener.TerrainRedrawn(low, high); });
}

void cMapListeners::ShadowsChanged(GridPos low, GridPos high) {
  Each([&](cMapListener& listener) { listener.ShadowsChanged(low, high); });
}

void cMapListeners::BlockingChanged(GridPos low, GridPos high) {
  Each([&](cMapListener& listener) { listener.BlockingChanged(low, high); });
}

void cMapListeners::SkyChanged() {
  Each([&](cMapListener& listener) { listener.SkyChanged(); });
}

void cMapListeners::LoadProgress(int16_t percent, const char* tag) {
  Each([&](cMapListener& listener) { listener.LoadProgress(percent, tag); });
}

void cMapListeners::ImportRefused(const char* file) {
  Each([&](cMapListener& listener) { listener.ImportRefused(file); });
}

// The pointer itself is handed on, so listeners that draw write into the caller's one buffer, and
// a later one paints over an earlier one.
void cMapListeners::PreviewWanted(uint32_t* pixels, int32_t size) {
  Each([&](cMapListener& listener) { listener.PreviewWanted(pixels, size); });
}
