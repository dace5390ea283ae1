-- The demo's spy action: a mortal side's spy steals from a site's treasury.

function RegisterDiplomaticAction()
  Attempt({id = "SpySteal", resource = 1, price = 50, chance = 50, gain = 1, reward = 120,
           done = "[EA_STEAL_DONE]", failed = "[EA_STEAL_FAILED]", show = HOST_ESPIONAGE_MESSAGE},
          {Name = "[EA_STEAL]", Description = "[EA_STEAL_DESC]", Requirements = "[EA_STEAL_REQ]",
           Cost = 50, NumAmbassadorsRequired = 1, Flag_Espionage = 1, Flag_City = 1, Flag_Village = 1,
           Flag_TargetMortal = 1, Flag_TargetDemon = 1, Flag_CostsGold = 50})
end
