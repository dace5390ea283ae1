// The chooser of the resource bar's quick-spell slot for a spell. The box does not pause the
// game.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

typedef void (*QuickSpellHandler)(int32_t widget, int32_t spell);

class cQuickSpellMenu : public cVorlMenu, public SingletonBase<cQuickSpellMenu> {
public:
  // The slot buttons' ids: the first slot's, and one past the last.
  enum { kFirstSlotId = 6, kEndSlotId = 11 };

  // Id 0 closes; a slot button puts the spell into its slot and closes; others do nothing.
  static void DefaultHandler(int32_t widget, int32_t spell);

  ~cQuickSpellMenu() override;
  // No spell and the default handler.
  virtual void Reset();
  // Opens centred for the spell; a null handler is the default one.
  virtual void Open(int32_t spell, QuickSpellHandler handler);
  int16_t Close() override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;

  QuickSpellHandler m_handler = nullptr;
  int32_t m_spell = -1;

private:
  friend class Singleton<cQuickSpellMenu>;
  cQuickSpellMenu();
  using cVorlMenu::Open;
};
