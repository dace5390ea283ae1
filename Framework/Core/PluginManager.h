// Extension libraries loaded at start-up: every ".plug" file of the game folder's "plugins"
// folder is a shared library whose exported `CreatePlugin` makes a plug-in object. One
// plug-in is kept per name (the highest version wins); the manager's log is
// "PluginManager.log".
#pragma once

#include "Framework/Base/Singleton.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class PluginManager;

// What a plug-in library delivers. Every operation is virtual and defined by the library,
// so a library needs nothing from the program but the manager it is handed.
class Plugin {
public:
  virtual ~Plugin() {}
  // Called once, right after the plug-in has been registered.
  virtual void Start() = 0;
  // Called right before the plug-in is unloaded.
  virtual void Stop() = 0;
  virtual std::string GetName() = 0;
  virtual uint32_t GetVersion() = 0;
};

// The one function a plug-in library exports: the new plug-in, or null.
extern "C" typedef Plugin* (*CreatePluginFunction)(PluginManager* manager);

class PluginManager : public SingletonBase<PluginManager> {
public:
  static PluginManager* GetInstance();

  virtual ~PluginManager();
  // One line of the log: the local time, a tab and the text.
  virtual void Log(const char* text);

  // Loads every ".plug" file of a folder of the game folder, in name order. The extension
  // argument is not used.
  void LoadPlugins(const char* folder, const char* extension);
  // True when the library delivered a plug-in, also when an equal or newer one of the same
  // name was already loaded and the new one was discarded.
  bool LoadPlugin(const char* path);
  void UnloadPlugin(int index);

  int GetCount() const { return static_cast<int>(m_Plugins.size()); }
  Plugin* GetPlugin(int index) const;
  int FindIndex(const char* name) const;
  Plugin* FindPlugin(const char* name) const;

private:
  PluginManager();
  friend class Singleton<PluginManager>;
  PluginManager(const PluginManager&) = delete;
  PluginManager& operator=(const PluginManager&) = delete;

  void LogText(const std::string& text) { Log(text.c_str()); }
  void LogError(const std::string& text);

  struct Entry {
    Plugin* plugin;
    void* library;
  };
  std::vector<Entry> m_Plugins;
  FILE* m_Log;
};
