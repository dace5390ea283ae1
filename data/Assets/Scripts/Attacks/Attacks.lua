-- The attacks the game data names. A blow lands on the army's target when its strike comes; a
-- shot fires the attack's missile at it, and the missile's hit is resolved where it lands.

-- The target of the attacker's attack, or nil when it has none left.
function AttackTarget(attacker)
  local target = HOST_ARMY_GET_TARGET(attacker)
  if target == nil or target < 0 then
    return nil
  end
  return target
end

function MeleeAttack(attacker)
  local target = AttackTarget(attacker)
  if target == nil then
    return 0
  end
  HOST_DO_COMBAT(attacker, target)
  return 1
end

function RangedAttack(attacker)
  local target = AttackTarget(attacker)
  if target == nil then
    return 0
  end
  HOST_SHOOT_TARGET_DEFAULT(attacker, target)
  return 1
end

-- A missile's target callback: the hit struck with the values its owner had at launch.
function MissileStrike(missile, target)
  HOST_DO_MISSILE_COMBAT(missile, target)
end
