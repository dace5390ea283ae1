-- What the demo's action scripts share. The loader runs the folder's files in name order, so this
-- file defines its functions before the actions' own files register; it registers no action.

-- Takes a fixed price from the side's stock; nil when the side cannot pay.
function PayFor(side, resource, price)
  local stock = HOST_GET_RESOURCE(side, resource)
  if stock < price then return nil end
  HOST_SET_RESOURCE(side, resource, stock - price)
  return 1
end

function Reward(side, resource, amount)
  HOST_SET_RESOURCE(side, resource, HOST_GET_RESOURCE(side, resource) + amount)
end

-- An attempt decided by chance, its four functions made as globals named after its Id:
-- <Id>Request pays the price and asks for the outcome; <Id>Decision accepts by chance, or always
-- for an amount of at least `sure` when it is given; <Id>Accept pays the reward and shows `done`,
-- <Id>Refuse shows `failed`, through `show` (the diplomacy or the espionage message).
function DefineAttempt(a)
  _G[a.id .. "Request"] = function(amount, site, side)
    if PayFor(side, a.resource, a.price) then HOST_DIPLOMATIC_RESPONSE(a.id, amount, site, side) end
  end
  _G[a.id .. "Decision"] = function(amount, site, side)
    if a.sure and amount >= a.sure then return 1 end
    if (HOST_ROLL(100) or 0) < a.chance then return 1 end
    return 0
  end
  _G[a.id .. "Accept"] = function(amount, site, side)
    Reward(side, a.gain, a.reward)
    a.show(site, side, a.done)
  end
  _G[a.id .. "Refuse"] = function(amount, site, side)
    a.show(site, side, a.failed)
  end
end

-- Registers an action decided by chance: its functions made by DefineAttempt, its table `t`
-- given their names. The actions' files call it from their RegisterDiplomaticAction, which the
-- loader runs once every file before has been loaded.
function Attempt(a, t)
  DefineAttempt(a)
  t.Id = a.id
  t.RequestFunc = a.id .. "Request"
  t.DecisionFunc = a.id .. "Decision"
  t.AcceptFunc = a.id .. "Accept"
  t.RefuseFunc = a.id .. "Refuse"
  HOST_REGISTER_DIPLOMATIC_ACTION(t)
end
