-- Ford Watch: the battle's event scripts. The loader runs this file from the transfer folder, then
-- OnLevelLoad; a new game's start calls OnLevelStart.

function OnLevelLoad()
  print("Ford Watch: the field is set.")
end

function OnLevelStart()
  print("Ford Watch: the battle begins.")
end
