-- The demo's spells, as the game data's armies name them. Each casts one of the demo's effects
-- (Assets/Scripts/Effects) or strikes at once. A directed spell aimed at the ground, not at an
-- army or a building, says so (SpellFlag_TargetsIndirect): without it a click on open ground
-- finds no target.

function RegisterSpells()
  HOST_REGISTER_SPELL({
    Name = "Mire Bloom", Text = "Mire Bloom",
    Description = "The ground at the target turns to bog: enemy armies in it slow and their armour softens.",
    Icon = "SpellIcons.tga", IconX = 0, IconY = 0,
    Level = 1, Range = 12, EffectiveRadius = 4, PowerCost = 20, CoolDown = 20000,
    SpellFlag_Offensive = 1, SpellFlag_Area = 1, SpellFlag_Directed = 1, SpellFlag_Sourced = 1,
    SpellFlag_TargetsIndirect = 1,
    ResearchCostGold = 100, ResearchTime = 20, CastCostBlood = 0,
    OnActivateFunc = "MireBloom", CanCastFunc = "AnyGround", AnimName = "cast", CastDelay = 600,
  })
  HOST_REGISTER_SPELL({
    Name = "Copper Rain", Text = "Copper Rain",
    Description = "Copper falls like rain on the caster's side: its armies and buildings nearby take a copper skin.",
    Icon = "SpellIcons.tga", IconX = 1, IconY = 0,
    Level = 1, EffectiveRadius = 8, PowerCost = 30, CoolDown = 30000,
    SpellFlag_Defensive = 1, SpellFlag_Area = 1, SpellFlag_TargetsBuildings = 1, SpellFlag_TargetsUnits = 1,
    ResearchCostGold = 150, ResearchCostStone = 50, ResearchTime = 30,
    OnActivateFunc = "CopperRain",
  })
  HOST_REGISTER_SPELL({
    Name = "Thorn Storm", Text = "Thorn Storm",
    Description = "A storm of thorns strikes every army at the target and leaves the caster's blows barbed.",
    Icon = "SpellIcons.tga", IconX = 2, IconY = 0,
    Level = 1, Range = 10, EffectiveRadius = 3, PowerCost = 25, CoolDown = 15000,
    SpellFlag_Offensive = 1, SpellFlag_Directed = 1, SpellFlag_Sourced = 1, SpellFlag_TargetsUnits = 1,
    ResearchCostGold = 120, ResearchTime = 25,
    OnActivateFunc = "ThornStorm", CanCastFunc = "AnyGround", UnitCanCastFunc = "HasPowerToSpare",
    AnimName = "cast", CastDelay = 400,
  })
  HOST_REGISTER_SPELL({
    Name = "Waking Dread", Text = "Waking Dread",
    Description = "Dread spreads from the caster: enemy armies around it lose heart.",
    Icon = "SpellIcons.tga", IconX = 3, IconY = 0,
    Level = 1, EffectiveRadius = 6, PowerCost = 15, CoolDown = 25000,
    SpellFlag_Offensive = 1, SpellFlag_Area = 1, SpellFlag_TargetsIndirect = 1,
    ResearchCostSouls = 40, ResearchTime = 20, CastCostBlood = 10,
    OnActivateFunc = "WakingDread", CastPriority = "DreadPriority",
  })
end

function AnyGround(caster, x, y)
  return 1
end

function HasPowerToSpare(caster, radius)
  return 1
end

function DreadPriority(caster, enemies, allies)
  return enemies or 0
end

function MireBloom(caster, x, y, radius)
  StartEffect("Mire", 20000, {side = HOST_GET_SIDE(caster), target_posX = x, target_posY = y})
end

function CopperRain(caster, x, y, radius)
  StartEffect("Copper Skin", 30000, {side = HOST_GET_SIDE(caster)})
end

function ThornStorm(caster, x, y, radius)
  local struck = HOST_GET_ACTIVE_OBJECTS_WITHIN_RANGE(x, y, radius)
  if struck then HOST_DAMAGE_ALL_IN_LIST(struck, caster, 8) end
  StartEffect("Thorns", 15000, {target_id = caster, effect_multiplier = 1.2})
end

function WakingDread(caster, x, y, radius)
  StartEffect("Dread", 25000, {side = HOST_GET_SIDE(caster), source_id = caster})
end
