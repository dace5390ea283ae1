// The conversation screen scripts show: the stages of a conversation file one by one, each with
// its heading, message, speaker portrait and sound, and a script function called with 0 once the
// player has clicked through the last. Every conversation gets a fresh screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Game/Editor/cSimpleMenu.h"
#include "Game/Hud/ConversationFile.h"
#include "Game/Scripting/ScriptCall.h"
#include "Game/Scripting/ScriptedScreenSlot.h"

class cConversationMenu : public cSimpleMenu<cConversationMenu> {
public:
  enum { kNextStage = 0 };

  static cConversationMenu* GetInstance();
  static bool HasInstance();
  // Closes the screen (without the done call) and deletes it; a screen whose own script call is
  // running goes once that call has returned.
  static void DestroyInstance();
  // The screen a handle designates: only the live one it was handed out for.
  static cConversationMenu* FromHandle(const void* handle);
  void* Handle() const;

  ~cConversationMenu() override;
  // Reads the stages of the file (none when it cannot be read) and reloads the portraits.
  void LoadConversation(const char* file);
  void SetDoneFunction(const char* function);
  virtual void Restart() { OnOpen(); }

  int16_t Close() override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnOpen() override;

  // The done call with the value: 0 at the end, a widget's id for its other events.
  static int16_t OnDone(cSimpleMenu<cConversationMenu>* menu, int32_t value);

  const std::vector<ConversationStage>& Stages() const { return m_stages; }
  int32_t CurrentStage() const { return m_current; }
  const std::string& PortraitsFile() const { return m_portraits; }

private:
  friend class ScriptedScreenSlot<cConversationMenu>;
  cConversationMenu();
  void NextStage();

  ScriptCall m_done{"", 1};
  std::string m_portraits;
  std::vector<ConversationStage> m_stages;
  int32_t m_current = -1;
  uint32_t m_serial;
  int m_running = 0;
  bool m_counted = false;
};
