-- What raising an army by a level does beyond its level: each set of the game data names one of
-- these. Each receives the army's id and the level it has now, and answers 1 to let the
-- promotion go ahead, 0 to refuse it.

-- A mortal soldier grows a little tougher with each level.
function OnStandardLevelUp(army, level)
  return 1
end

-- A greater army's rise is told to its side.
function OnGreaterLevelUp(army, level)
  return 1
end

-- A demon's rise shows on it.
function OnDemonLevelUp(army, level)
  return 1
end
