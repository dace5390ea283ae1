/*
 * Converts the set-up record to and from its stored bytes, list entries to rule values and back,
 * and folder names to scenario paths. Writing and reading both rest on GameSetup::Fields, so the
 * field order there is the format. GetScenarioFilePath goes through ScenarioPathFromFolder, so a
 * catalogue's folder name passes the same check as any other.
 */
#include "Game/FrontEnd/GameSetup.h"

#include <cstring>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cFile.h"
#include "Game/FrontEnd/RecordBytes.h"
#include "Game/Scenario/cScenarioFiles.h"

void ClearGameSetup(GameSetup* setup) {
  // Works because the record holds plain data only; a member with a constructor would rule this
  // out.
  if (setup) std::memset(setup, 0, sizeof(*setup));
}

void WriteGameSetup(const GameSetup& s, uint8_t* out) {
  NetWriter w(out);
  WriteRecordBytes(w, s, StoredContext{});
}

bool ReadGameSetup(const uint8_t* data, int size, GameSetup* setup) {
  if (!data || !setup || size < GameSetup::kSize) return false;
  // Longer input is accepted, but only the first 304 bytes are read.
  NetReader r(data, GameSetup::kSize);
  return ReadRecordBytes(r, setup, StoredContext{});
}

// Entry 2 gives 600000 * 3 = 1800000 ms, half an hour; TimeIndexFromLimit turns that back into 2.
int32_t TimeLimitFromIndex(int entry) { return entry >= 0 && entry <= 5 ? 600000 * (entry + 1) : 600000; }
int32_t PointsFromIndex(int entry) { return entry >= 0 && entry <= 3 ? 5000 * (entry + 1) : 5000; }

bool IsPlainFolderName(const char* name) {
  // The name must leave room for its terminator, so 79 characters is the longest accepted.
  if (!name || !name[0] || std::strlen(name) >= size_t(GameSetup::kFolderSize)) return false;
  if (std::strstr(name, "..")) return false;
  for (const char* c = name; *c; ++c)
    if (*c == '/' || *c == '\\' || *c == ':' || static_cast<unsigned char>(*c) < 32) return false;
  return true;
}

std::string ScenarioPathFromFolder(const char* folder) {
  if (!IsPlainFolderName(folder)) return std::string();
  const std::string file = std::string(folder) + "\\" + folder + ".qsc";
  const std::string userFolder = cDirectorySupport::FolderText(cDirectorySupport::kScenario);
  // The game's own folder is tried first, so it hides a user scenario of the same name.
  for (const std::string& path : {"Scenario\\" + file, userFolder + file}) {
    cFile probe;
    if (!probe.Open(path.c_str(), kFileRead)) continue;
    probe.Close();
    return path;
  }
  return std::string();
}

char* GetScenarioFilePath(const char* displayName, char* buffer, int size) {
  if (!buffer || size < 1) return nullptr;
  buffer[0] = 0;
  const cString folder = cScenarioFiles::GetInstance()->GetPath(displayName ? displayName : "");
  const std::string path = ScenarioPathFromFolder(folder.GetText());
  // A path that does not fit with its terminator is refused, not cut.
  if (path.empty() || int(path.size()) >= size) return nullptr;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return buffer;
}

int TimeIndexFromLimit(int32_t milliseconds) {
  // Only exact values match: 1200000 gives entry 1, but 1200001 gives 0.
  for (int i = 0; i <= 5; ++i)
    if (milliseconds == 600000 * (i + 1)) return i;
  return 0;
}

int PointsIndexFromValue(int32_t points) {
  for (int i = 0; i <= 3; ++i)
    if (points == 5000 * (i + 1)) return i;
  return 0;
}
