-- The campaign's own spell: the demo campaign grants it to the player's side by its scripts.

function RegisterSpells()
  HOST_REGISTER_SPELL({
    Name = "Ford Blessing", Text = "Ford Blessing",
    Description = "The river's blessing: the caster's armies move and heal faster for a while.",
    Icon = "SpellIcons.tga", IconX = 4, IconY = 0,
    Level = 1, EffectiveRadius = 10, PowerCost = 40, CoolDown = 60000,
    SpellFlag_Defensive = 1, SpellFlag_Heal = 1, SpellFlag_TargetsUnits = 1,
    OnActivateFunc = "FordBlessing",
  })
  HOST_REGISTER_EFFECT({
    Name = "Ford Blessing",
    EffectFlag_EffectsSide = 1, EffectFlag_EffectsUnits = 1,
    movementspeed_multiplier = 1.2, liferegen_multiplier = 2, manaregen_additive = 1,
    conferred_leadership_multiplier = 1.1, attackrange_additive = 0, attackspeed_multiplier = 1.1,
  })
end

function FordBlessing(caster, x, y, radius)
  StartEffect("Ford Blessing", 30000, {side = HOST_GET_SIDE(caster)})
end
