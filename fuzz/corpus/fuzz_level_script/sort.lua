local t = {} for i = 1, 2e5 do t[i] = 2e5 - i end
function OnLevelLoad() while true do table.sort(t) end end
