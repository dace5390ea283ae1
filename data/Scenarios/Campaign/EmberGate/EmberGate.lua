-- Ember Gate: the battle's event scripts. The loader runs this file from the transfer folder, then
-- OnLevelLoad; a new game's start calls OnLevelStart.

function OnLevelLoad()
  print("Ember Gate: the field is set.")
end

function OnLevelStart()
  print("Ember Gate: the battle begins.")
end
