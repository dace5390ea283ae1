-- Twin Fords: the level's event scripts. The loader runs this file from the transfer folder,
-- then OnLevelLoad; a new game's start calls OnLevelStart.

function OnLevelLoad()
  print("Twin Fords: the two fords are open; each side holds one bank.")
end

function OnLevelStart()
  print("Twin Fords: the armies march.")
end

-- The fords' zones: the flags "NorthFord" and "SouthFord" call these with (event id, army id)
-- for every army that enters. The first army at each ford is announced once. The council
-- convenes once the player on this machine has had an army at both fords, when the two
-- crossings it speaks of are known to him: it speaks to a mortal realm's player, so a demon
-- player's or a computer's armies do not count.
FordsReached = {}
FordsOfPlayer = {}
CouncilCalled = nil

function FordReached(name, army)
  if FordsReached[name] == nil then
    FordsReached[name] = army
    print("Twin Fords: an army has reached the " .. name .. " ford.")
  end
  local side = HOST_GET_LOCAL_SIDE()
  if HOST_GET_SIDE(army) ~= side or HOST_IS_HUMANPLAYER(side) ~= 1 or HOST_IS_SIDE_HUMAN(side) ~= 1 then
    return
  end
  FordsOfPlayer[name] = 1
  if CouncilCalled == nil and FordsOfPlayer["north"] ~= nil and FordsOfPlayer["south"] ~= nil then
    CouncilCalled = 1
    FordCouncil()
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
