// The army's task machinery: whenever its current step or animation ends, its order queue
// (on the machine that controls it) sets its task, and the task starts or goes on.
#include "Game/Armies/cArmyInstance.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"

void cArmyInstance::ProcessAction() {
  if (IsLocallyControlled()) m_orders.Update();
  cMapObjectActiveInstance::ProcessAction();
}

void cArmyInstance::StartAction() {
  m_action.changed = 0;
  if (m_waitUntil > Now()) m_waitUntil = 0;
  switch (m_action.action) {
    case ACTION_IDLE: PlayIdleAnimation(); break;
    case ACTION_ATTACK: StartAttackOnTarget(); break;
    case ACTION_DYING: StartDying(); break;
    case ACTION_GARRISON:
      StartGarrison(cActiveObjectInstanceManager::GetInstance()->GetObject(m_action.targetId));
      break;
    case ACTION_LEAVE_BUILDING: RunOnUnGarrisonScripts(); break;
    case ACTION_MOVE:
      RequestPath(m_action.targetCell, true, false);
      // A new way sets off from where the army stands: gliding on along the old segment, it
      // would be drawn one way while its cell follows the new path. Only where armies are
      // stepped: elsewhere the host's steps draw the army.
      if (cHostOutbox::Level().Decides() && m_path.GetCount() > 0 && SegmentEndCell() != m_path.PeekNext())
        for (int i = 0; i < 3; ++i) m_segmentEnd[i] = m_position[i];
      FollowPath();
      break;
    case ACTION_CASTING: StartCasting(); break;
    default: break;
  }
}

void cArmyInstance::ContinueAction() {
  switch (m_action.action) {
    case ACTION_IDLE: PlayIdleAnimation(); break;
    case ACTION_MOVE:
      // Clients move by the host's path ticks.
      if (cHostOutbox::Level().Decides())
        FollowPath();
      else if (ReleaseFromSilentHost(Now()))
        ProcessAction();
      break;
    case ACTION_ATTACK: StartAttackOnTarget(); break;
    case ACTION_DYING: MarkRemoved(); break;
    case ACTION_LEAVE_BUILDING: RunOnUnGarrisonScripts(); break;
    case ACTION_CASTING: ContinueCasting(); break;
    default: break;
  }
}
