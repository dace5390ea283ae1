-- The attacks the game data names. A blow lands on the army's target when its strike comes; a
-- shot fires the attack's missile at it, and the missile's hit is resolved where it lands.

-- The strike on the target of the attacker's attack; 0, and nothing done, when it has none left.
function StrikeTarget(attacker, strike)
  local target = HOST_ARMY_GET_TARGET(attacker)
  if target == nil or target < 0 then
    return 0
  end
  strike(attacker, target)
  return 1
end

function MeleeAttack(attacker)
  return StrikeTarget(attacker, HOST_DO_COMBAT)
end

function RangedAttack(attacker)
  return StrikeTarget(attacker, HOST_SHOOT_TARGET_DEFAULT)
end

-- A missile's target callback: the hit struck with the values its owner had at launch.
function MissileStrike(missile, target)
  HOST_DO_MISSILE_COMBAT(missile, target)
end
