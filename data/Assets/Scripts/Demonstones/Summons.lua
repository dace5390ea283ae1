-- Command, might and ages: a hero, a greater being or a god (a demon side's demon, general or
-- lord) comes to stand beside the caster.
function DS_CanSummon(side, caster)
  local x, y = HOST_GET_GRID_POS(caster)
  if x == nil then
    return 0
  end
  return 1
end

function DS_SummonBeside(side, caster, human, demon)
  local x, y = HOST_GET_GRID_POS(caster)
  if x == nil then
    return
  end
  local type = human
  if HOST_IS_SIDE_DEMON(side) then
    type = demon
  end
  HOST_CREATE_UNIT(type, side, x + 1, y)
end

function DS_SummonHero(side, caster)
  DS_SummonBeside(side, caster, 6, 1005)
end

function DS_SummonGreater(side, caster)
  DS_SummonBeside(side, caster, 5, 1003)
end

function DS_SummonGod(side, caster)
  DS_SummonBeside(side, caster, 7, 1004)
end
