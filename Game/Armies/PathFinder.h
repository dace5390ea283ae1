// The path finder: its areas, beacons and cache file for each map, and its search requests.
#pragma once

struct PathFinder {
  static void DrawDebug();
  static void ProcessRequests(int budget);
  // Rebuilt for each game's map.
  static void DestroyInstance();
  static void LoadOrBuild(const char* scenarioName);
};
