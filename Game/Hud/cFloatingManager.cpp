#include "Game/Hud/cFloatingManager.h"

#include <algorithm>
#include <cstring>

#include "Framework/Core/cVorl.h"
#include "Framework/Text/cVorlTexture.h"
#include "Game/Hud/cFloatingPanel.h"
#include "Game/Scenario/StartupLogLine.h"

namespace {

// Texture names come from game data, which another machine may have sent: only a plain file
// name of the HUD folder is taken, never a path that could leave it.
bool IsPlainFileName(const char* name) {
  if (!name || !name[0] || std::strlen(name) >= 200) return false;
  if (std::strchr(name, '/') || std::strchr(name, '\\') || std::strchr(name, ':')) return false;
  return std::strstr(name, "..") == nullptr;
}

bool ComparePanelPriority(const cFloatingPanel* a, const cFloatingPanel* b) { return a->m_priority < b->m_priority; }

}  // namespace

cFloatingManager::cFloatingManager() = default;

cFloatingManager::~cFloatingManager() {
  for (int16_t i = 0; i < m_textureCount; ++i) {
    delete m_textures[i].texture;
    m_textures[i].texture = nullptr;
    m_textures[i].name = "";
  }
  m_textureCount = 0;
  // Each panel disposes of itself once it is off the list; singleton panels destroy their
  // instance.
  while (!m_panels.empty()) {
    cFloatingPanel* panel = m_panels[m_panels.size() - 1];
    panel->Unregister();
    panel->OnClose();
  }
  m_panels.clear();
}

int16_t cFloatingManager::LoadTexture(const char* file) {
  if (!IsPlainFileName(file)) return -1;
  for (int16_t i = 0; i < m_textureCount; ++i)
    if (std::strcmp(m_textures[i].name.GetText(), file) == 0) return i;
  if (m_textureCount >= kMaxTextures) return -1;
  TextureEntry& entry = m_textures[m_textureCount];
  entry.name = file;
  entry.texture = new cVorlTexture();
  const cString path = cString("Assets\\VQR\\") + file;
  if (entry.texture->Load(path.GetText(), 1, true) != kTextureOk) {
    // The entry is taken by the next new name.
    delete entry.texture;
    entry.texture = nullptr;
    entry.name = "";
    return -1;
  }
  return m_textureCount++;
}

cVorlTexture* cFloatingManager::GetTexture(int16_t index) const {
  return index >= 0 && index < m_textureCount ? m_textures[index].texture : nullptr;
}

cVorlTexture* cFloatingManager::TableTexture(int16_t index) {
  cFloatingManager* hud = Singleton<cFloatingManager>::Peek();
  return hud ? hud->GetTexture(index) : nullptr;
}

int16_t cFloatingManager::AddPanel(cFloatingPanel* panel) {
  if (m_drawing) {
    StartupLogLine("ERROR: a HUD panel was registered during the HUD's draw pass; it is not shown\n");
    return 0;
  }
  m_panels.push_back(panel);
  SortPanels();
  return static_cast<int16_t>(m_panels.size());
}

void cFloatingManager::RemovePanel(cFloatingPanel* panel) {
  // Even during the draw pass the panel leaves: a list keeping a panel that is gone would be
  // worse than the drawing order of one frame.
  if (m_drawing) StartupLogLine("ERROR: a HUD panel left the HUD during its draw pass\n");
  for (int i = 0; i < m_panels.size(); ++i)
    if (m_panels[i] == panel) {
      m_panels.VectorDynArrayBase::erase(i);
      return;
    }
}

void cFloatingManager::SortPanels() {
  if (m_drawing) {
    StartupLogLine("ERROR: the HUD's panels were re-sorted during its draw pass; the order is kept\n");
    return;
  }
  if (m_panels.size() > 1) std::sort(&m_panels[0], &m_panels[0] + m_panels.size(), ComparePanelPriority);
}

cFloatingPanel* cFloatingManager::FindObjectById(int16_t id) const {
  for (int i = 0; i < m_panels.size(); ++i)
    if (m_panels[i]->m_id == id) return m_panels[i];
  return nullptr;
}

bool cFloatingManager::OnMouse(int16_t x, int16_t y, int32_t button) {
  if (m_hidden) return false;
  m_mouseTaken = 0;
  const int32_t position = PackPosition(x, y);
  // Every panel is asked, topmost first, also once the mouse is taken, so that every widget
  // can leave its hover state; a panel leaving the list during its call moves the index to
  // the new last panel rather than past another.
  for (int i = m_panels.size() - 1; i >= 0; i = std::min(i - 1, m_panels.size() - 1))
    m_panels[i]->OnMouse(position, button);
  return m_mouseTaken != 0;
}

void cFloatingManager::Update(uint32_t now) {
  if (m_hidden) return;
  for (int i = m_panels.size() - 1; i >= 0; i = std::min(i - 1, m_panels.size() - 1)) m_panels[i]->Update(now);
}

void cFloatingManager::Draw(const cFloatingPanel* drawnLater) {
  if (m_hidden) return;
  if (g_Vorl) g_Vorl->BeginSprites();
  m_drawing = 1;
  for (int i = 0; i < m_panels.size(); ++i)
    if (m_panels[i] != drawnLater) m_panels[i]->DrawPanel(0);
  m_drawing = 0;
  if (g_Vorl) g_Vorl->EndSprites();
}
