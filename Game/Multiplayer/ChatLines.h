// Where a chat line that arrived goes: the handler of the chat message is the simulation's, the
// overlay that shows the lines the presentation's, which registers itself here when the program
// starts.
#pragma once

#include <cstdint>

struct cChatMessage;

// Null when the chat line begins with its true sender's name ("[name]"), else why not.
const char* RefuseChat(uint32_t sender, const cChatMessage& message);

class cChatLineListener {
public:
  // The line as sent ("[name]   text") and the colour index of the sender's side, -1 none.
  virtual void ChatLineReceived(const char* text, int32_t colour) = 0;

  static void Register(cChatLineListener* listener);
  // Nothing when another is registered.
  static void Unregister(const cChatLineListener* listener);
  // Hands the line to the registered listener; nothing without one.
  static void Post(const char* text, int32_t colour);

protected:
  ~cChatLineListener() = default;
};
