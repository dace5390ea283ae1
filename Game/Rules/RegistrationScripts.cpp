/*
 * Loads a folder's Lua files one by one into the shared script engine and calls the named function
 * right after each load, before the next file can redefine it.
 */
#include "Game/Rules/RegistrationScripts.h"

#include <string>
#include <vector>

#include "Game/Scenario/ListFilesWithExtension.h"
#include "Game/Scripting/ScriptingEngine.h"

void RunRegistrationScripts(const char* folder, const char* function) {
  std::vector<std::string> files;
  ListFilesWithExtension(&files, folder, ".lua");
  ScriptingEngine* scripts = ScriptingEngine::GetInstance();
  for (const std::string& file : files) {
    scripts->LoadScript(file.c_str());
    if (!scripts->IsFunctionDefined(function)) continue;
    scripts->CallFunction(function);
    scripts->ClearGlobal(function);
  }
}
