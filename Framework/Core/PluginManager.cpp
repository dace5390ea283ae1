/*
 * Loads plug-in libraries from the game folder, keeps them in a list and unloads them again.
 * LoadPlugins gathers the file names and gives each to LoadPlugin, which checks the path, opens
 * the library, has it create its plug-in and compares versions by name before listing and starting
 * it. UnloadPlugin undoes this in the opposite order, and the destructor applies it until the list
 * is empty. Each step is written to a log that may be absent.
 */
#include "Framework/Core/PluginManager.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Framework/Base/cLogger.h"
#include "Platform/win32/Win32File.h"
#include "Platform/win32/Win32MessageBox.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Shell.h"

namespace {

const char kDashes[] = "----------------------------------------------------------------------";

void DestroyAtExit() { PluginManager::DestroyInstance(); }

// True for "/a", "\a" and "C:a", false for "Plugins\a.plug". The test of path[0] keeps an empty
// string from being read past its end.
bool IsRooted(const char* path) { return path[0] == '/' || path[0] == '\\' || (path[0] && path[1] == ':'); }

// A plug-in runs with the game's rights, so libraries are only taken from inside the game
// folder: never from the current folder or a user folder, and neither "..", a rooted name
// nor a link may lead out of it. Gives the real Linux path of what exists there; `missing`
// tells a path that is merely absent from one that is refused.
bool ResolveInGameFolder(const char* path, std::string& out, std::string& error, bool& missing) {
  missing = false;
  if (!path || !*path || IsRooted(path)) {
    error = std::string("\"") + (path ? path : "") + "\" is not a path inside the game folder";
    return false;
  }
  char realGame[PATH_MAX];
  const std::string game = win32::GetGameFolder();
  // The game folder is resolved through its links too, so that both real paths can be compared as
  // text.
  if (game.empty() || !realpath(game.c_str(), realGame)) {
    error = "the game folder cannot be found";
    return false;
  }
  std::string resolved;
  if (win32::ResolvePath((game + "/" + path).c_str(), resolved) != win32::PathState::Exists) {
    error = std::string("\"") + path + "\" does not exist";
    missing = true;
    return false;
  }
  char real[PATH_MAX];
  if (!realpath(resolved.c_str(), real)) {
    error = std::string("\"") + path + "\" cannot be resolved";
    return false;
  }
  // The closing slash matters: with the game in "/g/game", a file in "/g/game2" would otherwise
  // pass as inside. The game folder itself does not pass either.
  const std::string root = std::string(realGame) + "/";
  if (std::strncmp(real, root.c_str(), root.size()) != 0) {
    error = std::string("\"") + path + "\" lies outside the game folder";
    return false;
  }
  out = real;
  return true;
}

}  // namespace

// The first one made has the program's exit destroy whichever is live then, so that the plug-ins
// are told before the process goes.
PluginManager* PluginManager::GetInstance() {
  // Asked before Get, which makes the instance. The static flag keeps the exit handler registered
  // once even if the manager is destroyed and made again.
  const bool fresh = !HasInstance();
  PluginManager* manager = Singleton<PluginManager>::Get();
  static bool registered = false;
  if (fresh && manager && !registered) {
    registered = true;
    std::atexit(DestroyAtExit);
  }
  return manager;
}

PluginManager::PluginManager() : m_Log(nullptr) {
  // Beside the game's other logs in the player's folder: an installed game's own folder is
  // not writable.
  const char* folder = GetLogFolder("Quelmarch");
  // Opened for appending, so earlier sessions stay in the log. Without a folder or file m_Log is
  // null and Log does nothing.
  if (folder[0]) m_Log = win32::OpenStdioFile((std::string(folder) + "\\PluginManager.log").c_str(), "a");
  if (m_Log) fprintf(m_Log, "\n%s\n", kDashes);
  Log("PluginManager Created");
}

PluginManager::~PluginManager() {
  // The log is closed last so that the unloading below can still write to it. Each UnloadPlugin(0)
  // erases the front entry, which ends the loop and unloads in list order.
  Log("PluginManager: Shutting Down");
  while (!m_Plugins.empty()) UnloadPlugin(0);
  Log("PluginManager Destroyed");
  if (m_Log) {
    fprintf(m_Log, "%s\n", kDashes);
    fclose(m_Log);
    m_Log = nullptr;
  }
}

void PluginManager::Log(const char* text) {
  if (!m_Log) return;
  const time_t now = time(nullptr);
  char stamp[64] = "";
  if (ctime_r(&now, stamp)) {
    const size_t length = std::strlen(stamp);
    // ctime_r ends its text with a line feed, which would split the entry in two.
    if (length && stamp[length - 1] == '\n') stamp[length - 1] = '\0';
  }
  fprintf(m_Log, "%s\t%s\n", stamp, text ? text : "");
  // Flushed at every line so that the log is complete up to the point where a plug-in brings the
  // process down.
  fflush(m_Log);
}

void PluginManager::LogError(const std::string& text) {
  OutputDebugStringA(text.c_str());
  LogText("\t\tPluginManager ERROR: " + text);
}

void PluginManager::LoadPlugins(const char* folder, const char*) {
  const std::string name = folder ? folder : "";
  LogText("PluginManager: Loading Plugins from \"" + name + "\" directory...");

  std::string real, error;
  bool missing;
  std::vector<std::string> files;
  if (ResolveInGameFolder(name.c_str(), real, error, missing)) {
    _finddata_t found;
    const intptr_t search = _findfirst((real + "/*.plug").c_str(), &found);
    if (search != -1) {
      do {
        if (!(found.attrib & _A_SUBDIR)) files.push_back(found.name);
      } while (_findnext(search, &found) == 0);
      _findclose(search);
    }
  } else if (!missing) {
    // An absent folder simply has nothing to load; one that leads elsewhere is refused.
    LogError(error);
  }
  // The names are collected first, so the search is closed before any plug-in code runs.
  // LoadPlugin gets the path relative to the game folder and checks each file again, which catches
  // a link inside the folder that leads out of it.
  for (const std::string& file : files) LoadPlugin((name + "\\" + file).c_str());

  LogText("PluginManager: Done loading Plugins from \"" + name + "\" directory...");
}

bool PluginManager::LoadPlugin(const char* path) {
  LogText(std::string("\tPluginManager: Loading Plugin: ") + (path ? path : ""));

  std::string real, error;
  bool missing;
  if (!ResolveInGameFolder(path, real, error, missing)) {
    LogError(error);
    return false;
  }
  // RTLD_NOW makes a library with unresolved functions fail here instead of at a later call;
  // RTLD_LOCAL keeps its symbols from serving other libraries.
  void* library = dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* message = dlerror();
    LogError(message ? message : "the library cannot be loaded");
    return false;
  }
  auto create = reinterpret_cast<CreatePluginFunction>(dlsym(library, "CreatePlugin"));
  if (!create) {
    LogError("CreatePlugin not found");
    dlclose(library);
    return false;
  }
  Plugin* plugin = create(this);
  if (!plugin) {
    LogError("CreatePlugin delivered no plugin");
    dlclose(library);
    return false;
  }

  const std::string name = plugin->GetName();
  const uint32_t version = plugin->GetVersion();
  LogText("\t\tPlugin:\t" + name);
  LogText("\t\tVersion:\t" + std::to_string(version));

  const int old = FindIndex(name.c_str());
  if (old >= 0) {
    const uint32_t oldVersion = m_Plugins[old].plugin->GetVersion();
    // An equal version is discarded as well: with 3 loaded, another 3 is dropped and a 4 replaces
    // it. Discarding still returns true, since a plug-in of that name is running.
    if (oldVersion >= version) {
      LogText("\t\t Already loaded higher version (" + std::to_string(oldVersion) + "). Discarding...");
      // The plug-in's destructor is code inside the library, so the object must go before dlclose.
      delete plugin;
      dlclose(library);
      return true;
    }
    LogText("\t\t Already loaded lower version (" + std::to_string(oldVersion) + "). Updating...");
    // Stops the old plug-in before the new one starts; `old` is no valid index afterwards.
    UnloadPlugin(old);
  }

  // Listed before Start, so the plug-in can already be found by name while it starts.
  m_Plugins.push_back(Entry{plugin, library});
  Log("\tPlugin Loaded");
  plugin->Start();
  return true;
}

// The plug-in is still listed while Stop runs. Erasing moves later entries down by one, so indices
// held by callers no longer fit.
void PluginManager::UnloadPlugin(int index) {
  if (index < 0 || index >= GetCount()) return;
  Entry entry = m_Plugins[index];
  LogText("\tUnloading Plugin: " + entry.plugin->GetName());
  entry.plugin->Stop();
  delete entry.plugin;
  dlclose(entry.library);
  m_Plugins.erase(m_Plugins.begin() + index);
}

Plugin* PluginManager::GetPlugin(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_Plugins[index].plugin;
}

// Names are compared exactly, case included. The -1 for no match is turned into null by GetPlugin,
// on which FindPlugin relies.
int PluginManager::FindIndex(const char* name) const {
  if (!name) return -1;
  for (size_t i = 0; i < m_Plugins.size(); ++i) {
    if (m_Plugins[i].plugin->GetName() == name) return static_cast<int>(i);
  }
  return -1;
}

Plugin* PluginManager::FindPlugin(const char* name) const { return GetPlugin(FindIndex(name)); }
