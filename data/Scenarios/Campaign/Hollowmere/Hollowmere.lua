-- Hollowmere: the battle's event scripts. The loader runs this file from the transfer folder, then
-- OnLevelLoad; a new game's start calls OnLevelStart.

function OnLevelLoad()
  print("Hollowmere: the field is set.")
end

function OnLevelStart()
  print("Hollowmere: the battle begins.")
end
