-- The demo's effects: what the spells lay on armies and buildings. Each file registers its own
-- effects once, right after it loads.

function RegisterEffects()
  -- A bog that slows and softens every army of the caster's enemies standing in it.
  HOST_REGISTER_EFFECT({
    Name = "Mire",
    EffectFlag_EffectsEnemies = 1, EffectFlag_EffectsUnits = 1,
    movementspeed_multiplier = 0.6, armor_additive = -2,
    inflict_on_range = 1, infliction_range = 4,
    particle_id = HOST_LOOKUP_PARTICLE_SYSTEM_ID_FROM_NAME("Mist"),
  })
  -- Copper armour for the caster's own armies and buildings, and its allies'.
  HOST_REGISTER_EFFECT({
    Name = "Copper Skin",
    EffectFlag_EffectsSide = 1, EffectFlag_EffectsAllies = 1,
    EffectFlag_EffectsUnits = 1, EffectFlag_EffectsBuildings = 1,
    armor_multiplier = 1.5, combat_additive = 1,
    rebound_damage = 1, rebound_damage_multiplier = 0.9, rebound_damage_additive = 2,
  })
  -- Thorns: whoever strikes the bearer may be poisoned, and the bearer's own blows may be.
  HOST_REGISTER_EFFECT({
    Name = "Thorns",
    EffectFlag_EffectsSide = 1, EffectFlag_EffectsUnits = 1,
    attackdamage_multiplier = 1.25,
    inflict_on_attack = 1, inflict_on_defense = 1, infliction_chance = 0.35,
    infliction_function = "ThornsInflict", check_infliction_function = "ThornsCanInflict",
  })
  -- Dread: enemy armies near the caster lose heart, unless they are already broken.
  HOST_REGISTER_EFFECT({
    Name = "Dread",
    EffectFlag_EffectsEnemies = 1, EffectFlag_EffectsUnits = 1,
    leadership_multiplier = 0.5, combat_multiplier = 0.8, movementspeed_final_multiplier = 0.9,
    inflict_on_range = 1, infliction_range = 6,
    check_effect_function = "DreadTakesHold",
    particle_id = HOST_LOOKUP_PARTICLE_SYSTEM_ID_FROM_NAME("Demonize"),
  })
  -- The conditions the info panel marks with icons of their own.
  -- A witch's aura that mends the caster's armies around her.
  HOST_REGISTER_EFFECT({
    Name = "Aura_WitchHealing",
    EffectFlag_EffectsSide = 1, EffectFlag_EffectsUnits = 1,
    liferegen_additive = 2,
    inflict_on_range = 1, infliction_range = 5,
  })
  -- A lord's rallying cry: the caster's armies strike harder.
  HOST_REGISTER_EFFECT({
    Name = "Effect_FRLord3",
    EffectFlag_EffectsSide = 1, EffectFlag_EffectsUnits = 1,
    attackdamage_multiplier = 1.2,
  })
  -- A poisoned rain that eats at the armour of the caster's enemies under it.
  HOST_REGISTER_EFFECT({
    Name = "Effect_PoisonRain",
    EffectFlag_EffectsEnemies = 1, EffectFlag_EffectsUnits = 1,
    armor_additive = -3,
    inflict_on_range = 1, infliction_range = 4,
  })
  -- Serpent fire clinging to an enemy: it slows while it burns.
  HOST_REGISTER_EFFECT({
    Name = "Effect_SerpentFire",
    EffectFlag_EffectsEnemies = 1, EffectFlag_EffectsUnits = 1,
    movementspeed_multiplier = 0.8,
  })
end

function ThornsCanInflict(victim)
  if HOST_IS_UNIT(victim) then return 1 end
  return 0
end

function ThornsInflict(bearer, victim)
  HOST_DAMAGE_ACTIVE_OBJECT(victim, bearer, 3)
end

function DreadTakesHold(army)
  local health = HOST_GET_HEALTH(army)
  if health and health > 0 then return 1 end
  return 0
end

-- An instance of the named effect for `lasting` milliseconds from now; the table's other keys
-- are the instance's own.
function StartEffect(name, lasting, instance)
  instance.effect_id = HOST_LOOKUP_EFFECT_ID_FROM_NAME(name)
  instance.start_time = HOST_GET_GAME_TIME()
  instance.end_time = instance.start_time + lasting
  return HOST_CREATE_EFFECT_INSTANCE(instance)
end
