// The ".qsc" scenario file and the scenario body it holds. The file is the framework's
// compressed stream; the body is an int32 version followed by the sections of the scenario
// info, the map part (map, features, terrain particles, zone flags, and for a saved game the
// live objects and research), the armies and the environment. The same body stands in saved
// games and, uncompressed, in the editor's undo snapshots. No section carries its length, so a
// reader consumes exactly what the writer wrote; the kind of file the caller names (scenario or
// saved game) decides which sections a body has.
//
// These are the level loader's operations on the file; the loader's own set-up around the
// sections (managers, scene, path tables) stays the loader's.
#pragma once

#include <cstdint>

#include "Game/Scenario/StoredFields.h"

class cFile;

// Hears of a scenario body's sections ("scenario info", "map", "armies", "live objects",
// "features", "terrain particles", "research", "zone flags", "environment") as they are read:
// the level loader times its steps and logs them by it. A refused section is not reported read.
class cScenarioSectionListener {
public:
  virtual void SectionBegins(const char* section) = 0;
  virtual void SectionRead(const char* section) = 0;

protected:
  ~cScenarioSectionListener() = default;
};

class cScenarioFile {
public:
  enum { kVersion = 91 };
  // Statuses beyond StoredFields' own: 0 success, -1 cannot be opened (or too new for the
  // info-only read), then one per refused section.
  enum : int16_t {
    kCannotOpen = -1,
    kMapRefused = -10,
    kObjectsRefused = -11,
    kFeaturesRefused = -12,
    kParticlesRefused = -13,
    kResearchRefused = -14,
    kFlagsRefused = -15,
    kEnvironmentRefused = -16,
  };

  // Writes the body into a new compressed file; -1 when it cannot be created, a write failure
  // when the body or the file could not be written whole.
  static int16_t SaveScenario(const char* path);
  static int16_t SaveScenarioBody(cFile& stream, StoredFile file);
  static int16_t SaveScenarioInfo(cFile& stream, const StoredContext& at);
  static int16_t SaveMap(cFile& stream, const StoredContext& at);

  // The whole file: its body is inflated and checked for its declared length before any
  // section is read, and a section that is refused takes everything the earlier sections
  // loaded with it, so a damaged file leaves no half-loaded level. The error is logged with
  // the file, the section and its offset.
  // `sections`, when given, hears of each section as its reading begins and once it is read.
  static int16_t LoadScenario(const char* path, cScenarioSectionListener* sections = nullptr);
  // The sections of a body, in order, with their version gates.
  static int16_t LoadScenarioBody(cFile& stream, StoredFile file);
  static int16_t LoadScenarioInfo(cFile& stream, const StoredContext& at);
  static int16_t LoadMap(cFile& stream, const StoredContext& at);

  // The header, sides, preview and option records alone, into the editor scenario data, for
  // the screens that show a scenario without loading it. -1 when the file cannot be opened or
  // is newer than this program; a damaged info section is refused and changes nothing.
  static int16_t ReadScenarioInfo(const char* path);
  // Restores an undo snapshot into the running editor: map cells, features, terrain
  // particles, zone flags, then the buildings made again from the option records, the armies
  // and the environment.
  static int16_t ReloadSnapshot(cFile& stream);
};
