#include "Game/Map/cMapListener.h"

#include <algorithm>

std::vector<cMapListener*>& cMapListeners::List() {
  static std::vector<cMapListener*> listeners;
  return listeners;
}

void cMapListeners::Add(cMapListener* listener) {
  std::vector<cMapListener*>& list = List();
  if (listener && std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
}

void cMapListeners::Remove(cMapListener* listener) {
  std::vector<cMapListener*>& list = List();
  list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

void cMapListeners::CellsComing() {
  for (cMapListener* listener : List()) listener->CellsComing();
}

void cMapListeners::MapOpened() {
  for (cMapListener* listener : List()) listener->MapOpened();
}

void cMapListeners::MapClosing() {
  for (cMapListener* listener : List()) listener->MapClosing();
}

void cMapListeners::MapStepped() {
  for (cMapListener* listener : List()) listener->MapStepped();
}

void cMapListeners::TerrainRedrawn(GridPos low, GridPos high) {
  for (cMapListener* listener : List()) listener->TerrainRedrawn(low, high);
}

void cMapListeners::ShadowsChanged(GridPos low, GridPos high) {
  for (cMapListener* listener : List()) listener->ShadowsChanged(low, high);
}

void cMapListeners::SkyChanged() {
  for (cMapListener* listener : List()) listener->SkyChanged();
}

void cMapListeners::LoadProgress(int16_t percent, const char* tag) {
  for (cMapListener* listener : List()) listener->LoadProgress(percent, tag);
}

void cMapListeners::ImportRefused(const char* file) {
  for (cMapListener* listener : List()) listener->ImportRefused(file);
}

void cMapListeners::PreviewWanted(uint32_t* pixels, int32_t size) {
  for (cMapListener* listener : List()) listener->PreviewWanted(pixels, size);
}
