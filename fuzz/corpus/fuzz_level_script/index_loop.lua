setmetatable(_G, {__index = function(t, k) return t[k] end})
function OnLevelLoad() return missing end
