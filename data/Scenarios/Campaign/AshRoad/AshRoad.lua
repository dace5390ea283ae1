-- The Ash Road: the battle's event scripts. The loader runs this file from the transfer folder, then
-- OnLevelLoad; a new game's start calls OnLevelStart.

function OnLevelLoad()
  print("The Ash Road: the field is set.")
end

function OnLevelStart()
  print("The Ash Road: the battle begins.")
end
