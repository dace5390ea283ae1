-- The missiles' callbacks, named by the missile definitions in Assets\Missiles. A missile arrives
-- as its handle; the struck object as its id.

-- An object struck: the missile's combat against it, with the stats the missile took at launch.
function MissileStrikesTarget(missile, target)
  HOST_DO_MISSILE_COMBAT(missile, target)
end

-- The ground struck: a puff of dust where it fell.
function MissileStrikesGround(missile)
  HOST_DO_MISSILE_EFFECT(missile, "[SMOKE_DAMAGE]", "")
end

-- A boulder's landing shakes the ground and throws up debris.
function BoulderLands(missile)
  HOST_DO_MISSILE_EFFECT(missile, "BuildingExplosion", "")
end

-- An ember set off by another spell bursts where it is, and sets off the embers around it.
function EmberBursts(missile)
  HOST_DO_MISSILE_EFFECT(missile, "[FIRE_DAMAGE]", "")
  HOST_INDUCE_MISSILES_BY_MISSILE(missile, 2)
end
