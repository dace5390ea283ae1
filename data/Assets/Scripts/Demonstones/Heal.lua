-- Ward: the caster's wounds close.
function DS_Heal(side, caster)
  local most = HOST_GET_FINAL_MAX_LIFE(caster)
  if most ~= nil then
    HOST_SET_CURRENT_LIFE(caster, most)
  end
end
