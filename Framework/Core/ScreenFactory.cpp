#include "Framework/Core/ScreenFactory.h"

#include <cstring>

#include "Framework/Base/cXMLFile.h"
#include "Framework/Core/cVorlMenu.h"
#include "Framework/Text/cAsset.h"
#include "Framework/Text/cVorlAssetSystem.h"

// Minimal body: it reads the file and the screen's own attributes of the element "Menu" (frame
// graphic, position, size, "modal", "timer", "draw"), which the menu stack needs. The widget
// factory replaces this file and adds the asset declarations of "Menu/Assets" and the widgets.
int16_t ScreenFactory::Build(cVorlMenu* menu) {
  if (!menu) return kUnreadable;
  cXMLFile xml;
  if (!xml.SetFileName(menu->m_ScreenFile.GetText()) || !xml.Load()) return kUnreadable;
  XmlElement* screen = xml.FindRoot("Menu");
  if (!screen) return 0;
  const char* graphic = xml.GetAttribute(screen, "graphic");
  cAsset* asset = graphic ? cVorlAssetSystem::GetInstance()->FindAsset(graphic) : nullptr;
  menu->m_FrameGraphic = asset && asset->IsGraphic() ? static_cast<cGraphicAsset*>(asset) : nullptr;
  menu->m_X = static_cast<int16_t>(xml.GetAttributeInt(screen, "x"));
  menu->m_Y = static_cast<int16_t>(xml.GetAttributeInt(screen, "y"));
  menu->m_Width = static_cast<int16_t>(xml.GetAttributeInt(screen, "width"));
  menu->m_Height = static_cast<int16_t>(xml.GetAttributeInt(screen, "height"));
  const char* modal = xml.GetAttribute(screen, "modal");
  if (modal && std::strcmp(modal, "off") == 0) menu->m_Modal = false;
  const char* timer = xml.GetAttribute(screen, "timer");
  if (timer && std::strcmp(timer, "on") == 0) menu->m_Timer = true;
  const char* draw = xml.GetAttribute(screen, "draw");
  if (draw && std::strcmp(draw, "on") == 0) menu->m_UpdateDraw = true;
  return 0;
}
