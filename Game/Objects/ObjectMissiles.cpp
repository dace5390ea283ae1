/*
 * Finds where an object's shot starts and hands the shot to the missile instance manager.
 * LaunchMissile settles the target, missile type and attack offset, then has GetLaunchOrigin turn
 * that offset into a position. A missing target, type or origin ends the launch with null before
 * any missile is made.
 */
#include "Game/Objects/ObjectMissiles.h"

#include "Engine/ar3d/Actor.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cAttackSet.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Map/cUtility.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Rules/cMissileInstanceManager.h"
#include "Game/Rules/cMissileManager.h"

bool GetLaunchOrigin(const cMapObjectActiveInstance& object, const D3DVECTOR* offset, D3DVECTOR* out) {
  const cMapObjectActiveInstance* shooter = &object;
  // An object off the grid counts as having no actor, even if m_actor is set.
  const Actor* actor = !object.m_gridPos.IsNone() ? object.m_actor : nullptr;
  // A garrisoned army shoots from the building that holds it.
  if (!actor && object.m_activeKind == KIND_ARMY) {
    const InstanceId home = static_cast<const cArmyInstance&>(object).m_garrisonBuildingId;
    // The shooter may become null here; the actor is then null too, so the function returns before
    // the radius is read.
    shooter = cActiveObjectInstanceManager::GetInstance()->GetObject(home);
    actor = shooter ? shooter->m_actor : nullptr;
  }
  if (!actor) return false;
  actor->get_position(out);
  if (offset && (offset->x != 0.0f || offset->y != 0.0f || offset->z != 0.0f)) {
    D3DVECTOR turned{};
    cUtility::RotateVector(&turned, *offset, actor->get_heading());
    out->x += turned.x;
    out->y += turned.y;
    out->z += turned.z;
    return true;
  }
  // A null or all-zero offset ends here: a body radius of 2 raises the origin by 1.5.
  out->z += 0.75f * shooter->GetBodyRadius();
  return true;
}

cMissileInstance* LaunchMissile(cMapObjectActiveInstance& object, int32_t targetId, const char* missileName) {
  if (!cActiveObjectInstanceManager::GetInstance()->GetObject(targetId)) return nullptr;
  const int32_t type =
      missileName ? cMissileManager::GetInstance()->LookupMissileId(missileName) : object.m_attackMissile;
  if (type < 0) return nullptr;
  const cMapObjectActive* kind = object.m_type;
  const int16_t current = object.m_currentAttack;
  // With two attacks only indices 0 and 1 pass; otherwise the offset stays zero and the raised
  // origin is used.
  const cAttackDefinition* attack = kind && current >= 0 && current < static_cast<int>(kind->m_attacks.attacks.size())
                                        ? &kind->m_attacks.attacks[static_cast<size_t>(current)]
                                        : nullptr;
  const D3DVECTOR offset =
      attack ? D3DVECTOR{attack->effect_offset[0], attack->effect_offset[1], attack->effect_offset[2]} : D3DVECTOR{};
  D3DVECTOR from{};
  if (!GetLaunchOrigin(object, &offset, &from)) return nullptr;
  // A garrisoned army's shot carries its own id and side, not the building's.
  return cMissileInstanceManager::GetInstance()->ShootTowardsTarget(type, from, targetId, object.m_id, object.m_side,
                                                                    0.0f);
}
