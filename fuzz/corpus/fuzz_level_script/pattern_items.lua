function OnLevelLoad() string.find('', string.rep('a*', 100000)) end
