// The one object behind the floating HUD: the table of HUD textures that every image record
// names by index, the registered panels sorted by priority, and the mouse, update and draw
// passes the input handlers and the main loop drive. It is the game data's portrait table too,
// and fills the widgets' hook to its texture table (g_VorlHudHooks).
#pragma once

#include <cstdint>

#include "Engine/ilib/VectorDynArray.h"
#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"
#include "Game/GameData/PortraitTextures.h"

class cVorlTexture;
class cFloatingPanel;

class cFloatingManager final : public cPortraitTextures, public SingletonBase<cFloatingManager> {
public:
  enum { kMaxTextures = 500 };

  // The texture's index, or -1 when the name is not a plain file name, the table is full or
  // the file "Assets\VQR\<name>" cannot be loaded.
  int16_t LoadTexture(const char* file) override;
  // The texture of an entry in use; null for -1 or an entry not in use.
  cVorlTexture* GetTexture(int16_t index) const;
  // The table's entry as the widgets' hook reads it.
  static cVorlTexture* TableTexture(int16_t index);

  // The list's count after the addition; 0 when refused (during the draw pass).
  int16_t AddPanel(cFloatingPanel* panel);
  void RemovePanel(cFloatingPanel* panel);
  void SortPanels();
  // The first registered panel with that id, or null.
  cFloatingPanel* FindObjectById(int16_t id) const;
  int PanelCount() const { return m_panels.size(); }
  cFloatingPanel* PanelAt(int index) const { return m_panels[index]; }

  // True when a HUD widget has taken the mouse (position in the 1024 x 768 virtual screen;
  // button held 0 none, 1 left, 2 right, 3 middle).
  bool OnMouse(int16_t x, int16_t y, int32_t button);
  void Update(uint32_t now);
  // Every panel but `drawnLater`, which the frame draws itself above the framework's screens
  // (the tooltip): a translucent panel drawn twice would show darker than its skin.
  void Draw(const cFloatingPanel* drawnLater = nullptr);

  struct TextureEntry {
    cVorlTexture* texture = nullptr;
    cString name;
  };
  TextureEntry m_textures[kMaxTextures];
  int16_t m_textureCount = 0;
  // Set by the first widget that takes the mouse in one pass of the manager.
  uint8_t m_mouseTaken = 0;
  // While set, the passes do nothing and the mouse is never taken.
  bool m_hidden = false;

private:
  cFloatingManager();
  ~cFloatingManager() override;
  friend class Singleton<cFloatingManager>;

  VectorDynArray<cFloatingPanel*> m_panels{30};
  // Set during the draw pass: the list must not change under it.
  uint8_t m_drawing = 0;
};
