// What the application hears of the network session: the host leaving a running game, and the
// session ending while a level runs. The session owns the list and calls it; it names none of
// its listeners, which the application registers in one place (the game's static objects).
#pragma once

#include "Framework/Base/ListenerList.h"

class cSessionListener {
public:
  virtual ~cSessionListener() = default;
  // The host has left a running game: the player is told, and answering closes the session.
  virtual void HostLeft() {}
  // The session is closing while a level may be running: the level ends without its result.
  virtual void SessionClosed() {}
};

// The list is fixed once the application has started, so calling it allocates nothing.
class cSessionListeners : public ListenerList<cSessionListener> {
public:
  static void HostLeft();
  static void SessionClosed();
};
