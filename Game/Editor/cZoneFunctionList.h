// The script functions a zone flag may name: every function with the expected number of
// parameters that the scenario's own Lua files define, then the names listed in
// "Assets\scripts\ZoneFunctions.xml". It also writes a stub file for a new function into the
// scenario's folder and deletes one again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class cZoneFunctionList {
public:
  // Scans the Lua files of the named scenario's folder at once.
  cZoneFunctionList(int32_t argumentCount, const char* scenarioName);

  int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }
  // The name of entry i, "" out of range.
  const char* GetName(int32_t i) const;
  // 2 for another argument count (nothing done), 0 when the name is listed already or is no
  // script function name, else the name is appended and the result tells whether its stub
  // file was written (1) or not (0: it exists already or cannot be made).
  uint8_t CreateFunction(const char* name, int32_t argumentCount);
  // Erases the first entry of that name and count and deletes the function's stub file.
  void RemoveFunction(const char* name, int32_t argumentCount);
  // Empties the list and fills it again from the scenario's Lua files and the description file.
  void Scan();
  // Appends the functions of one Lua source with the expected parameter count.
  void ScanSource(const char* text, size_t size);
  // Appends the names of a description file; a file without "Functions" adds nothing.
  void ReadDescription(const char* path);

private:
  struct Entry {
    std::string name;
    int32_t argumentCount;
  };
  int32_t m_argumentCount;
  std::string m_scenario;
  std::vector<Entry> m_entries;
};

// A name a new script function may take: a letter or "_", then letters, digits and "_", at most
// kMaxZoneFunctionNameLength characters. It is a Lua identifier, so its stub loads, and it names a
// file inside the scenario's folder and nowhere else.
constexpr int kMaxZoneFunctionNameLength = 16;
bool IsScriptFunctionName(const char* name);
// A name of letters, digits and "_" only; the empty name passes.
bool IsPlainName(const char* name);

// The scenario's folder, ending with "\": the game's "Scenario\" folder when the scenario has
// one there, else the user's scenario folder. "" for a scenario name that is not a plain stem.
std::string GetScenarioScriptFolder(const char* scenarioName);
// The stub file of a function: the scenario's folder, the name and ".lua"; "" for an unsafe
// scenario or function name.
std::string FlagScriptFilePath(const char* scenarioName, const char* name);
// The stub's text: "function N(eventId, unitId)", "-- Add your LUA code here", "end", the first
// two lines ended with CR LF and the last with nothing.
std::string ZoneFunctionStubText(const char* name);
// 1 when written; 0 when the file exists already, the name is unsafe or the file cannot be made.
uint8_t WriteZoneFunctionStub(const char* scenarioName, const char* name);
// False when there is no such file.
uint8_t DeleteZoneFunctionStub(const char* scenarioName, const char* name);
