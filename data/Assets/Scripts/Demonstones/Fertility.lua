-- Vigour: the side's fields (or blood pools) yield a harvest at once.
function DS_Fertility(side, caster)
  HOST_SET_RESOURCE(side, 0, HOST_GET_RESOURCE(side, 0) + 200)
end

-- The name the computer player looks for when it casts the harvest for a side short of gold.
demonstone_cast_fertility = DS_Fertility
