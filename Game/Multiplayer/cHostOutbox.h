// The one place a decision of the host's leaves a machine. Game code states the decision; the
// outbox knows whether this machine makes it (the host of a network game, or the only machine of
// any other game), carries it out here through the handler every machine runs, and sends it on.
// Code that makes a decision therefore never asks which end of a session it runs on: a client
// that reaches the same line does nothing, or asks the host, as the call says.
#pragma once

#include <cstdint>

#include "Game/Multiplayer/SendToAll.h"
#include "Game/Scenario/GameMode.h"

class cHostOutbox {
public:
  // The outbox of the level in play. It keeps nothing of its own: which end of the session this
  // machine is comes from the game's mode, which the level loader sets (and a test that runs
  // several machines in one process sets for the one it acts as).
  static cHostOutbox& Level() {
    static cHostOutbox outbox;
    return outbox;
  }

  // This machine makes the host's decisions. For the handlers, which run the same code for the
  // decision and for a client's request of it, and for state only the deciding machine keeps.
  bool Decides() const { return cGameMode::Get().IsHost(); }

  // A decision still to be carried out: on the deciding machine it runs through the handler that
  // every machine runs and goes to every other; on a client nothing happens, since the host's
  // word will come. True when this machine decided.
  template <class Message>
  bool Decide(int16_t id, const Message& message) const {
    if (!Decides()) return false;
    Announce(id, message);
    return true;
  }

  // A decision the deciding machine has carried out already (the step taken, the building
  // raised): only the others hear of it. Nothing on a client. True when it was sent.
  template <class Message>
  bool Tell(int16_t id, const Message& message) const {
    return Decides() && SendToAll(id, message);
  }

  // A wish only the host may grant (a client's upgrade, a unit's death it saw): a client sends it
  // to the host under `request` and is done (true); on the deciding machine nothing is sent
  // (false), and the caller goes on to decide it there.
  template <class Message>
  bool AskHost(int16_t request, const Message& message) const {
    if (Decides()) return false;
    SendToMachine(cMultiplayerManager::TARGET_HOST, request, message);
    return true;
  }

  // The word of the machine that controls an object (a swing it began, a path its player chose):
  // the host's goes to every machine, a client's to the host, which checks it and passes it on.
  template <class Message>
  bool Speak(int16_t id, const Message& message) const {
    return SendToMachine(Target(), id, message);
  }
  // Where such a word goes from this machine: for a message whose length varies, sent by hand.
  uint32_t Target() const { return Decides() ? cMultiplayerManager::TARGET_ALL : cMultiplayerManager::TARGET_HOST; }
};
