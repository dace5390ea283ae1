-- Frenzy: a windfall of the side's coin.
function DS_Bonus(side, caster)
  HOST_SET_RESOURCE(side, 1, HOST_GET_RESOURCE(side, 1) + 150)
end
