-- The Demon Tutorial: the tutorial's event scripts. The loader runs this file from the transfer folder,
-- then OnLevelLoad; the start of the game calls OnLevelStart, which shows the first page.

function OnLevelLoad()
  print("The Demon Tutorial: the field is set.")
end

function OnLevelStart()
  HOST_TUTORIAL_MESSAGE("[TUT_DEMON_PAGE1_HEADING]", "[TUT_DEMON_PAGE1_TEXT]", "", 1, 1)
end
