// The plug-in the plug-in manager's tests load. One source gives several libraries: the
// version comes from SAMPLE_PLUGIN_VERSION; SAMPLE_PLUGIN_NO_ENTRY leaves out CreatePlugin
// and SAMPLE_PLUGIN_REFUSE makes it deliver nothing. Start and Stop write to the manager's
// log, so a test sees the order in which they ran.
#include <string>

#include "Framework/Core/PluginManager.h"

#ifndef SAMPLE_PLUGIN_VERSION
#define SAMPLE_PLUGIN_VERSION 1
#endif

namespace {

class SamplePlugin : public Plugin {
public:
  explicit SamplePlugin(PluginManager* manager) : m_Manager(manager) {}
  void Start() override { Note("started"); }
  void Stop() override { Note("stopped"); }
  std::string GetName() override { return "Sample Plugin"; }
  uint32_t GetVersion() override { return SAMPLE_PLUGIN_VERSION; }

private:
  void Note(const char* what) {
    m_Manager->Log(("Sample Plugin " + std::to_string(SAMPLE_PLUGIN_VERSION) + " " + what).c_str());
  }
  PluginManager* m_Manager;
};

}  // namespace

#ifndef SAMPLE_PLUGIN_NO_ENTRY
extern "C" __attribute__((visibility("default"))) Plugin* CreatePlugin(PluginManager* manager) {
#ifdef SAMPLE_PLUGIN_REFUSE
  (void)manager;
  return nullptr;
#else
  return new SamplePlugin(manager);
#endif
}
#endif
