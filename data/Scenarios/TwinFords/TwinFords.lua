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
