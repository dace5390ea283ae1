-- Trial of the Hill: the battle's event scripts. The loader runs this file from the transfer folder, then
-- OnLevelLoad; a new game's start calls OnLevelStart.

function OnLevelLoad()
  print("Trial of the Hill: the field is set.")
end

function OnLevelStart()
  print("Trial of the Hill: the battle begins.")
end
