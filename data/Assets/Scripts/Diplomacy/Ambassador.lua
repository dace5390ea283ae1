-- The demo's ambassador actions: a gift that wins a neutral site's favour, and an alliance
-- proposed to the player who owns a city.

GOLD = 1
REPUTATION = 2

-- Takes an action's fixed price from the side; false when it cannot pay.
function PayFor(side, resource, price)
  local stock = HOST_GET_RESOURCE(side, resource)
  if stock < price then return nil end
  HOST_SET_RESOURCE(side, resource, stock - price)
  return 1
end

function GiftRequest(amount, site, side)
  if PayFor(side, GOLD, 25) then HOST_DIPLOMATIC_RESPONSE("AmbassadorGift", amount, site, side) end
end
-- A site takes the gift most of the time; a large sum always wins it.
function GiftDecision(amount, site, side)
  if amount >= 50 then return 1 end
  if (HOST_ROLL(100) or 0) < 70 then return 1 end
  return 0
end
function GiftAccept(amount, site, side)
  HOST_SET_RESOURCE(side, REPUTATION, HOST_GET_RESOURCE(side, REPUTATION) + 5)
  HOST_DIPLOMATIC_MESSAGE(site, side, "[DA_GIFT_ACCEPTED]")
end
function GiftRefuse(amount, site, side)
  HOST_DIPLOMATIC_MESSAGE(site, side, "[DA_GIFT_REFUSED]")
end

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
  HOST_REGISTER_DIPLOMATIC_ACTION({
    Id = "AmbassadorGift", Name = "[DA_GIFT]", Description = "[DA_GIFT_DESC]",
    Requirements = "[DA_GIFT_REQ]", Cost = 25, NumAmbassadorsRequired = 1,
    Flag_Diplomacy = 1, Flag_City = 1, Flag_Village = 1, Flag_Lair = 1,
    Flag_TargetMortal = 1, Flag_TargetDemon = 1, Flag_NeutralOnly = 1, Flag_CostsGold = 25,
    RequestFunc = "GiftRequest", DecisionFunc = "GiftDecision",
    AcceptFunc = "GiftAccept", RefuseFunc = "GiftRefuse",
  })
  HOST_REGISTER_DIPLOMATIC_ACTION({
    Id = "AmbassadorAlliance", Name = "[DA_ALLIANCE]", Description = "[DA_ALLIANCE_DESC]",
    Requirements = "[DA_ALLIANCE_REQ]", Cost = 1, NumAmbassadorsRequired = 2,
    Flag_Diplomacy = 1, Flag_City = 1, Flag_TargetMortal = 1, Flag_TargetDemon = 1,
    Flag_NonNeutralOnly = 1, Flag_HumanDecision = 1, Flag_CostsReputation = 10,
    RequestFunc = "AllianceRequest", DecisionFunc = "AllianceDecision",
    AcceptFunc = "AllianceAccept", RefuseFunc = "AllianceRefuse",
  })
end
