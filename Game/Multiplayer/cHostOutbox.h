// The one place a decision of the host's leaves a machine, and the one place that knows whether
// this machine makes them (the host of a network game, or the only machine of any other game).
// Game code states the decision as the message that carries it; the outbox carries it out here
// through the handler every machine runs and sends it on, or, on a client, does nothing, since
// the host's word will come. Code that decides therefore never asks which end of a session it
// runs on: a client that reaches the same line does nothing, or asks the host, as the call says.
//
// Handlers follow from it: a decision comes back to the deciding machine only through Decide,
// which runs the handler there as everywhere; a word sent with Tell is never heard by its sender.
// So a handler tells a request from a decision by the message (its id, its request flag, its
// sender), never by asking where it runs.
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

  // This machine makes the host's decisions. Only for the work a decision is drawn from where
  // that work itself may run nowhere else (the host's dice, its computer players' minds, its
  // steps of every army, the clocks it alone keeps), and for a handler whose message does not say
  // whether it is a request to grant or the host's word to take. A decision that is a message
  // goes through Decide, Tell or AskHost instead.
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

  // A decision the deciding machine has carried out already, in work no handler repeats (the
  // step taken, the building raised): only the others hear of it. Nothing on a client. True
  // when it was sent.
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
  // Where such a word goes from this machine.
  uint32_t Target() const { return Decides() ? cMultiplayerManager::TARGET_ALL : cMultiplayerManager::TARGET_HOST; }
};
