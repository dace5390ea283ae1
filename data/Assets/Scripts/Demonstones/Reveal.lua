-- Haste: the land around the caster lies open to its side for a while.
function DS_Reveal(side, caster)
  local x, y = HOST_GET_GRID_POS(caster)
  if x ~= nil then
    HOST_ADD_VIS(side, x, y, 16)
  end
end
