-- The demo's spy action: a mortal side's spy steals from a site's treasury.

function StealRequest(amount, site, side)
  local gold = HOST_GET_RESOURCE(side, 1)
  if gold < 50 then return end
  HOST_SET_RESOURCE(side, 1, gold - 50)
  HOST_DIPLOMATIC_RESPONSE("SpySteal", amount, site, side)
end
function StealDecision(amount, site, side)
  if (HOST_ROLL(100) or 0) < 50 then return 1 end
  return 0
end
function StealAccept(amount, site, side)
  HOST_SET_RESOURCE(side, 1, HOST_GET_RESOURCE(side, 1) + 120)
  HOST_ESPIONAGE_MESSAGE(site, side, "[EA_STEAL_DONE]")
end
function StealRefuse(amount, site, side)
  HOST_ESPIONAGE_MESSAGE(site, side, "[EA_STEAL_FAILED]")
end

function RegisterDiplomaticAction()
  HOST_REGISTER_DIPLOMATIC_ACTION({
    Id = "SpySteal", Name = "[EA_STEAL]", Description = "[EA_STEAL_DESC]",
    Requirements = "[EA_STEAL_REQ]", Cost = 50, NumAmbassadorsRequired = 1,
    Flag_Espionage = 1, Flag_City = 1, Flag_Village = 1, Flag_TargetMortal = 1, Flag_TargetDemon = 1,
    Flag_CostsGold = 50,
    RequestFunc = "StealRequest", DecisionFunc = "StealDecision",
    AcceptFunc = "StealAccept", RefuseFunc = "StealRefuse",
  })
end
