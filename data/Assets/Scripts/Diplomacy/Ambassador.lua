-- The demo's ambassador actions: a gift that wins a neutral site's favour, and an alliance
-- proposed to the player who owns a city.

-- The owner's player answers an alliance; a script never accepts one.
function AllianceRequest(amount, site, side)
  HOST_DIPLOMATIC_RESPONSE("AmbassadorAlliance", amount, site, side)
end
function AllianceDecision(amount, site, side)
  return 0
end
function AllianceAccept(amount, site, side)
  HOST_SET_ALLIANCE(side, HOST_GET_SIDE(site))
  HOST_DIPLOMATIC_MESSAGE(site, side, "[DA_ALLIANCE_ACCEPTED]")
end
function AllianceRefuse(amount, site, side)
  HOST_DIPLOMATIC_MESSAGE(site, side, "[DA_ALLIANCE_REFUSED]")
end

function RegisterDiplomaticAction()
  Attempt({id = "AmbassadorGift", resource = 1, price = 25, chance = 70, sure = 50, gain = 2, reward = 5,
           done = "[DA_GIFT_ACCEPTED]", failed = "[DA_GIFT_REFUSED]", show = HOST_DIPLOMATIC_MESSAGE},
          {Name = "[DA_GIFT]", Description = "[DA_GIFT_DESC]", Requirements = "[DA_GIFT_REQ]", Cost = 25,
           NumAmbassadorsRequired = 1, Flag_Diplomacy = 1, Flag_City = 1, Flag_Village = 1, Flag_Lair = 1,
           Flag_TargetMortal = 1, Flag_TargetDemon = 1, Flag_NeutralOnly = 1, Flag_CostsGold = 25})
  HOST_REGISTER_DIPLOMATIC_ACTION({
    Id = "AmbassadorAlliance", Name = "[DA_ALLIANCE]", Description = "[DA_ALLIANCE_DESC]",
    Requirements = "[DA_ALLIANCE_REQ]", Cost = 1, NumAmbassadorsRequired = 2,
    Flag_Diplomacy = 1, Flag_City = 1, Flag_TargetMortal = 1, Flag_TargetDemon = 1,
    Flag_NonNeutralOnly = 1, Flag_HumanDecision = 1, Flag_CostsReputation = 10,
    RequestFunc = "AllianceRequest", DecisionFunc = "AllianceDecision",
    AcceptFunc = "AllianceAccept", RefuseFunc = "AllianceRefuse",
  })
end
