-- Twin Fords: the level's event scripts. The loader runs this file from the transfer folder,
-- then OnLevelLoad; a new game's start calls OnLevelStart.

function OnLevelLoad()
  print("Twin Fords: the two fords are open; each side holds one bank.")
end

function OnLevelStart()
  print("Twin Fords: the armies march.")
end

-- The fords' zones: the flags "NorthFord" and "SouthFord" call these with (event id, army id)
-- for every army that enters. The first army at each ford is announced once.
FordsReached = {}

function FordReached(name, army)
  if FordsReached[name] == nil then
    FordsReached[name] = army
    print("Twin Fords: an army has reached the " .. name .. " ford.")
  end
end

function NorthFord(eventId, army)
  FordReached("north", army)
end

function SouthFord(eventId, army)
  FordReached("south", army)
end

-- The fords' council: a conversation on the conversation screen, then a tutorial page on
-- holding the fords, read aloud.
function FordCouncil()
  HOST_DISPLAY_CONVERSATION("Assets\\Conversations\\TwinFordsCouncil.xml", "FordCouncilDone")
end

function FordCouncilDone(value)
  HOST_TUTORIAL_MESSAGE("[TUT_FORDS]", "[TUT_01]", "FordCouncilRead", 1, 1)
end

function FordCouncilRead()
  print("Twin Fords: the council has been heard.")
end
