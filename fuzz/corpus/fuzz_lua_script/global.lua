-- Global script: runs first at every level load, before the effect, spell and attack folders.

-- An attack choice runs the attack scripts only to pick a target: while it does, the functions
-- that would change the level stand aside, and come back after the choice.
DangerousFunctionNames = {
  "HOST_CREATE_BUILDING", "HOST_CREATE_ARMY", "HOST_DESTROY_OBJECT", "HOST_SET_SIDE",
  "HOST_VICTORY", "HOST_DEFEAT", "HOST_SAVE_INT", "HOST_SAVE_FLOAT",
}
SavedDangerousFunctions = {}

function BackupDangerousFunctions()
  for i = 1, getn(DangerousFunctionNames) do
    local name = DangerousFunctionNames[i]
    if SavedDangerousFunctions[name] == nil then
      SavedDangerousFunctions[name] = rawget(_G, name)
    end
    rawset(_G, name, nil)
  end
end

function RestoreDangerousFunctions()
  for name, saved in pairs(SavedDangerousFunctions) do
    rawset(_G, name, saved)
  end
  SavedDangerousFunctions = {}
end
