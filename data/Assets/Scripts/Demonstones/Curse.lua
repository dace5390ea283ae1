-- Wrath: strikes one enemy the caster names on the map.
function DS_CanCurse(side, caster)
  return 1
end

function DS_CanCurseOnTarget(side, caster, target)
  local owner = HOST_GET_SIDE(target)
  if owner == nil then
    return 0
  end
  if HOST_IS_ENEMY_OF_SIDE(side, owner) then
    return 1
  end
  return 0
end

function DS_Curse(side, caster, target)
  if target ~= nil then
    HOST_DAMAGE_ACTIVE_OBJECT(target, caster, 200)
  end
end
