-- The Deep Gate: the battle's event scripts. The loader runs this file from the transfer folder, then
-- OnLevelLoad; a new game's start calls OnLevelStart.

function OnLevelLoad()
  print("The Deep Gate: the field is set.")
end

function OnLevelStart()
  print("The Deep Gate: the battle begins.")
end
