/*
 * Turns each static session notice into the same-named virtual call on the listeners.
 */
#include "Game/Multiplayer/cSessionListener.h"

void cSessionListeners::HostLeft() {
  Each([&](cSessionListener& listener) { listener.HostLeft(); });
}

void cSessionListeners::SessionClosed() {
  Each([&](cSessionListener& listener) { listener.SessionClosed(); });
}
