-- Twin Fords: the level's event scripts. The loader runs this file from the transfer folder,
-- then OnLevelLoad; a new game's start calls OnLevelStart.

function OnLevelLoad()
  print("Twin Fords: the two fords are open; each side holds one bank.")
end

function OnLevelStart()
  print("Twin Fords: the armies march.")
end
