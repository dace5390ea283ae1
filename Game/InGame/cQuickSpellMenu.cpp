/*
 * Opening the box arms it with one spell, and a click passes the clicked widget's id and that
 * spell to the handler. The default handler turns a slot button's id into a slot index, so id 8
 * becomes slot 2.
 */
#include "Game/InGame/cQuickSpellMenu.h"

#include "Game/Hud/cResourcesPanel.h"

cQuickSpellMenu::cQuickSpellMenu() : cVorlMenu("Assets\\Screens\\QuickSpellMenu.xml") { cQuickSpellMenu::Reset(); }
cQuickSpellMenu::~cQuickSpellMenu() = default;

void cQuickSpellMenu::DefaultHandler(int32_t widget, int32_t spell) {
  cQuickSpellMenu* box = GetInstance();
  if (widget == 0) {
    if (box) box->Close();
    return;
  }
  if (widget < kFirstSlotId || widget >= kEndSlotId) return;
  cResourcesPanel::SetQuickSpell(widget - kFirstSlotId, spell);
  if (box) box->Close();
}

void cQuickSpellMenu::Reset() {
  m_spell = -1;
  m_handler = &DefaultHandler;
}

void cQuickSpellMenu::Open(int32_t spell, QuickSpellHandler handler) {
  cVorlMenu::Open(-1, -1);
  m_handler = handler ? handler : &DefaultHandler;
  m_spell = spell;
}

int16_t cQuickSpellMenu::Close() { return cVorlMenu::Close(); }

int16_t cQuickSpellMenu::OnClick(int32_t source, int16_t, int16_t) {
  // While the spell is -1 no click reaches the handler.
  if (m_spell != -1 && m_handler) m_handler(source, m_spell);
  return 0;
}
