-- The demo's succubus action: a demon side's succubus turns a site's people to fear its master.

function RegisterDiplomaticAction()
  Attempt({id = "SuccubusBewitch", resource = 3, price = 40, chance = 60, gain = 2, reward = 10,
           done = "[EA_BEWITCH_DONE]", failed = "[EA_BEWITCH_FAILED]", show = HOST_ESPIONAGE_MESSAGE},
          {Name = "[EA_BEWITCH]", Description = "[EA_BEWITCH_DESC]", Requirements = "[EA_BEWITCH_REQ]",
           Cost = 40, NumAmbassadorsRequired = 1, Flag_EspionageDemon = 1, Flag_City = 1, Flag_Village = 1,
           Flag_Lair = 1, Flag_TargetMortal = 1, Flag_TargetDemon = 1, Flag_CostsBlood = 40,
           Flag_CostsReputation = 5})
end
