// A computer player's building plans and its AI queue.
#pragma once

class cAIPlayer;

class AIBuildingManager {
public:
  explicit AIBuildingManager(cAIPlayer* owner) : m_owner(owner) {}

  // The planning pass, on its own interval.
  void ProcessLoop();
  // The AI queue's step: at most one request carried out.
  void QueueStep();

  cAIPlayer* m_owner;  // not owned
};
