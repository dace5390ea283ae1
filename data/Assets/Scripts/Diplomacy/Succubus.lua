-- The demo's succubus action: a demon side's succubus turns a site's people to fear its master.

function BewitchRequest(amount, site, side)
  local blood = HOST_GET_RESOURCE(side, 3)
  if blood < 40 then return end
  HOST_SET_RESOURCE(side, 3, blood - 40)
  HOST_DIPLOMATIC_RESPONSE("SuccubusBewitch", amount, site, side)
end
function BewitchDecision(amount, site, side)
  if (HOST_ROLL(100) or 0) < 60 then return 1 end
  return 0
end
function BewitchAccept(amount, site, side)
  HOST_SET_RESOURCE(side, 2, HOST_GET_RESOURCE(side, 2) + 10)
  HOST_ESPIONAGE_MESSAGE(site, side, "[EA_BEWITCH_DONE]")
end
function BewitchRefuse(amount, site, side)
  HOST_ESPIONAGE_MESSAGE(site, side, "[EA_BEWITCH_FAILED]")
end

function RegisterDiplomaticAction()
  HOST_REGISTER_DIPLOMATIC_ACTION({
    Id = "SuccubusBewitch", Name = "[EA_BEWITCH]", Description = "[EA_BEWITCH_DESC]",
    Requirements = "[EA_BEWITCH_REQ]", Cost = 40, NumAmbassadorsRequired = 1,
    Flag_EspionageDemon = 1, Flag_City = 1, Flag_Village = 1, Flag_Lair = 1,
    Flag_TargetMortal = 1, Flag_TargetDemon = 1, Flag_CostsBlood = 40, Flag_CostsReputation = 5,
    RequestFunc = "BewitchRequest", DecisionFunc = "BewitchDecision",
    AcceptFunc = "BewitchAccept", RefuseFunc = "BewitchRefuse",
  })
end
